// The count's basis the whole program works with in a run: restored from
// the settings at the start, set for the run by the command line, and
// chosen by the user in a menu. The windows and the tray hear of a change
// through basisChanged and read the basis from here at each tick; nothing
// else reads or writes the saved basis.
#pragma once

#include "countbasis.h"

#include <QObject>

class CurrentBasis : public QObject
{
    Q_OBJECT

public:
    explicit CurrentBasis(QObject *parent = nullptr);

    // Restores the saved basis: UTC where none is saved, where the store
    // holds any other text, or where it cannot be read.
    void restore();

    // A basis for this run only, as --basis names it; nothing is saved.
    void choose(CountBasis::Basis basis);

    // The user's choice: the basis for this run, then saved. False when
    // the save failed; the basis holds for this run all the same.
    bool confirm(CountBasis::Basis basis);

    CountBasis::Basis basis() const { return m_basis; }

    // The offset a window's count is taken with on this basis.
    double countingOffset(double offsetMinutes) const
    {
        return CountBasis::countingOffset(offsetMinutes, m_basis);
    }

Q_SIGNALS:
    // The basis is another than before.
    void basisChanged();

private:
    CountBasis::Basis m_basis = CountBasis::Basis::Utc;
};
