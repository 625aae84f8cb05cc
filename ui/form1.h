// The main window: the current beat count in large digits and in the title,
// renewed every three seconds, with buttons to set the location and to exit.
#pragma once

#include "clock.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class Form2;

class Form1 : public QWidget
{
    Q_OBJECT

public:
    // Where the window takes the time of day from; tests set their own.
    using ClockSource = std::function<Clock::Reading()>;

    explicit Form1(ClockSource clock = &Clock::now, QWidget *parent = nullptr);

    // The computer's clock now, as the count reads it.
    Clock::Reading readClock() const;

    // The zone holder: the zone offset the whole program works with, in
    // minutes east of UTC, as text. It holds "0" until a location is
    // restored at start or confirmed in the setup dialog.
    QString zoneText() const;
    // Confirms a location: from now on every tick shows the count for it,
    // by the system's time-zone setting taken afresh.
    void setZoneText(const QString &zone);

    // The setup dialog, created hidden when it does not exist yet.
    Form2 &setupDialog();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onForm1Load();
    void onTimer1Timer();
    void onCommand1Click();
    void onCommand2Click();

    void displayStep();
    void showCount(const QString &countText);

    ClockSource m_clock;
    Clock::ZoneWatcher m_zoneWatcher;
    QLabel *m_beatDisplay;      // Label1
    QPushButton *m_setupButton; // Command1
    QPushButton *m_exitButton;  // Command2
    QLabel *m_zoneHolder;       // Label2
    QTimer *m_tick;             // Timer1
    QPointer<Form2> m_setupDialog;
    // Until a location is known the display stays blank; from then on it
    // shows the count for every offset, UTC's 0 included.
    bool m_locationKnown = false;
};
