// How far the clock at the location stands ahead of its standard time, in
// seconds, through one local day. On most days the shift is the same all
// day; on the two days of a summer-time switch it changes within the day,
// so the calculator asks for the shift at the time it converts.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

struct DayShifts
{
    // The same shift all day: none where the zone keeps no summer time. A
    // number of seconds converts to this, so that a caller that knows one
    // shift only can pass it as it is.
    DayShifts(int allDay = 0)
        : atWallTime([allDay](double) { return allDay; }),
          atUtcTime([allDay](std::int64_t) { return allDay; })
    {
    }
    DayShifts(std::function<int(double)> wall, std::function<int(std::int64_t)> utc)
        : atWallTime(std::move(wall)), atUtcTime(std::move(utc))
    {
    }

    // The shift in force when the clock shows a time of the day, in seconds
    // from its midnight; the time may hold a fraction, or lie before or past
    // the day, as the user types it.
    std::function<int(double wallSeconds)> atWallTime;
    // The shift in force at a moment, in seconds from the UTC midnight of
    // the day's date.
    std::function<int(std::int64_t utcSeconds)> atUtcTime;
};
