// A moment of the wall clock on an event loop: a WallClockAlarm and the
// notifier that wakes the loop when it turns readable, in one. The tray's
// item, the reminders' watch and the chime each sleep on one until their
// next moment; it counts through a sleep of the machine, so a moment that
// passed meanwhile fires at once on waking. A clock set is not its news:
// ClockEvents tells of that, for its owner to set it afresh.
#pragma once

#include "clockalarms.h"

#include <QObject>
#include <QSocketNotifier>

#include <chrono>
#include <cstdint>

class WallClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit WallClockTimer(QObject *parent = nullptr);

    // Where the kernel gives no timer, it never fires.
    bool isValid() const { return m_alarm.isValid(); }
    // Fires once at the moment, in milliseconds since 1970, as far ahead as
    // the wall clock, read at now, stands before it (WallClockAlarm::setFor:
    // at once for one that has passed, after a day at most for one farther
    // ahead); a moment set before replaces the one set earlier.
    void setFor(std::int64_t moment, std::chrono::system_clock::time_point now);
    // The same for a moment the clock's own type holds.
    void setFor(std::chrono::system_clock::time_point moment,
                std::chrono::system_clock::time_point now);
    // Fires no more until it is set again.
    void cancel();

Q_SIGNALS:
    void fired();

private:
    void take();

    WallClockAlarm m_alarm;
    QSocketNotifier m_notifier;
};
