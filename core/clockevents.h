// The one source of a window's clock events: a set of the computer's
// clock, a wake from sleep, and the time-zone rules read afresh after a
// change of the computer's time zone. The entry makes one and hands it to
// the main window and the tray's item alike; after each event they show
// the count at once and work out their wait for its next change afresh.
#pragma once

#include "clockalarms.h"
#include "timezonewatch.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

class ClockEvents : public QObject
{
    Q_OBJECT

public:
    explicit ClockEvents(QObject *parent = nullptr);

Q_SIGNALS:
    // The wall clock was set or the machine woke, or the time-zone rules
    // were reloaded: a count shown, and a wait for its next change, are
    // out of date.
    void changed();

private:
    void takeClockSet();
    void takeTimeZoneChanges();
    void waitUntilQuiet();
    void reloadTimeZoneWhenQuiet();

    ClockSetAlarm m_clockSet;
    QSocketNotifier m_clockSetNotifier;
    Clock::TimeZoneWatch m_timeZone;
    QSocketNotifier m_timeZoneNotifier;
    // Until a change of the time-zone setting has been quiet.
    QTimer m_quiet;
};
