// The running program's wait for its reminders: it sleeps on a WallClockAlarm
// until the next one's moment, waking for nothing else, and works the wait
// out afresh after a clock set or a wake from sleep (ClockEvents) and when
// told that the store has changed. Each reminder due is handed on once and
// then removed from the store; one whose moment passed while nothing ran,
// or while the machine slept, comes with the beats it was missed by.
#pragma once

#include "clock.h"
#include "clockalarms.h"
#include "reminders.h"

#include <QObject>
#include <QSocketNotifier>

class ClockEvents;

class ReminderWatch : public QObject
{
    Q_OBJECT

public:
    ReminderWatch(const ClockEvents &clockEvents, Clock::Now now, QObject *parent = nullptr);

    // Reads the store afresh, hands on what is due and sets the wait for the
    // next one: at the start, and whenever a reminder has been added.
    void reload();

Q_SIGNALS:
    // A reminder's moment has come; it is already on its way out of the
    // store.
    void fired(const Reminders::Firing &firing);

private:
    void takeAlarm();

    Clock::Now m_now;
    // The store's entries that cannot be read, each named once a run.
    QSet<QString> m_named;
    WallClockAlarm m_alarm;
    QSocketNotifier m_alarmNotifier;
};
