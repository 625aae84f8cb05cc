// The two timers every wait for the count sleeps on, in a window's event
// loop (ClockEvents, the tray's item) or in a terminal mode's poll
// (WallClockWait): one for a moment of the wall clock, one that tells of
// the wall clock being set. Both are descriptors that turn readable.
#pragma once

#include "filedescriptor.h"

#include <chrono>
#include <cstdint>

// A timer on the boot-time clock, which goes on counting while the machine
// sleeps: a moment that passed during a sleep fires at once on waking.
// That clock knows nothing of a set of the wall clock; ClockSetAlarm tells
// when a wait is to be worked out afresh.
class WallClockAlarm
{
public:
    WallClockAlarm();

    int descriptor() const { return m_timer.get(); }
    bool isValid() const { return m_timer.isValid(); }
    // Fires a millisecond past the moment, in milliseconds since 1970, as
    // far ahead as the wall clock, read at now, stands before it, so that a
    // timer that runs a hair fast never wakes the program just before the
    // moment; at once for a moment that has passed. Any moment of the years
    // 0001 to 9999 is taken: the distance is counted in milliseconds (a
    // count of nanoseconds since 1970 ends in April 2262), and a wait longer
    // than longestAlarm fires after that long instead, for the caller to
    // find the moment still ahead and set the alarm again.
    void setFor(std::int64_t moment, std::chrono::system_clock::time_point now);
    // The same for a moment the clock's own type holds.
    void setFor(std::chrono::system_clock::time_point moment,
                std::chrono::system_clock::time_point now);

    // A day: short enough that no clock's count of it overflows.
    static constexpr std::chrono::milliseconds longestAlarm = std::chrono::hours(24);
    // Takes the expiry, so that the descriptor rests until the next one.
    void take() const;
    // Disarms it: it fires no more until it is set again, and an expiry
    // not yet taken is dropped with it, as each new setting drops one.
    void cancel();

private:
    FileDescriptor m_timer;
};

// A timer on the real-time clock set far ahead, which never fires on its
// own: the kernel cancels it, turning its descriptor readable, when that
// clock is set and when the machine wakes from sleep.
class ClockSetAlarm
{
public:
    ClockSetAlarm();

    int descriptor() const { return m_timer.get(); }
    bool isValid() const { return m_timer.isValid(); }
    // Takes the cancel and sets the timer anew, to hear of the next one.
    void take() const;

private:
    void watch() const;

    FileDescriptor m_timer;
};
