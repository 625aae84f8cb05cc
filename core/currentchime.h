// Whether the chime of the hundred beats is on, as the whole program works
// with it in a run: restored from the settings at the start and again
// whenever another Tempelo may have changed it, and chosen by the user in
// the tray's menu. The tray's entry and the chime hear of a change through
// chimeChanged; nothing else reads or writes the saved choice.
#pragma once

#include <QObject>

class CurrentChime : public QObject
{
    Q_OBJECT

public:
    explicit CurrentChime(QObject *parent = nullptr);

    // Restores the saved choice: off where none is saved, where the store
    // holds any other text than the one for on, or where it cannot be read.
    void restore();

    // The user's choice, then saved. False when the save failed; the choice
    // is then as it was.
    bool confirm(bool on);

    bool isOn() const { return m_on; }

Q_SIGNALS:
    // The chime is on where it was off, or off where it was on.
    void chimeChanged();

private:
    void choose(bool on);

    bool m_on = false;
};
