// The one wait of the terminal modes: --follow sleeps in it until the next
// change of the count, --until until the meeting's moment. It needs no
// event loop; between two wake-ups nothing of the program runs.
#pragma once

#include "clockalarms.h"
#include "filedescriptor.h"
#include "timezonewatch.h"

#include <chrono>
#include <cstdint>
#include <optional>

#include <signal.h>

class WallClockWait
{
public:
    // What else may end a wait, besides its moment.
    struct Watches
    {
        // The computer's time-zone setting, whose rules the wait reloads
        // once a change has been quiet.
        bool timeZone = false;
        // A descriptor whose other end may go (the writing end of a pipe
        // whose reader may close it); below 0 for none.
        int reader = -1;
    };

    // The end signals given must be blocked in every thread: they arrive
    // through a descriptor of the wait's own.
    explicit WallClockWait(const sigset_t &endSignals);
    WallClockWait(const sigset_t &endSignals, Watches watches);

    // The error number of the first descriptor that could not be had, if
    // any; the wait cannot be used then.
    std::optional<int> setUpFailure() const { return m_setUpFailure; }

    // Why a wait ended. Failed leaves the poll's error in errno.
    enum class Woke { MomentCame, ClockSet, TimeZoneReloaded, EndSignal, ReaderGone, Failed };

    // Sleeps until the wall clock shows the moment, or something else comes
    // first: the clock set or the machine woken (a moment's distance is then
    // to be worked out afresh), the time zone reloaded, an end signal, or
    // the reader gone. A moment that has passed ends the wait at once. The
    // moment is in milliseconds since 1970, any of the years 0001 to 9999.
    Woke wait(std::int64_t moment);
    // The same for a moment the clock's own type holds.
    Woke wait(std::chrono::system_clock::time_point moment);

private:
    WallClockAlarm m_alarm;
    ClockSetAlarm m_clockSet;
    const FileDescriptor m_endSignals;
    std::optional<Clock::TimeZoneWatch> m_timeZone;
    int m_reader;
    std::optional<int> m_setUpFailure;
};
