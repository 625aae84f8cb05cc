// The hours a city works, by its own wall clock: 09:00 to 17:00 unless the
// user sets others for its row, and hours across midnight (22:00 to 06:00)
// as a night shift keeps them.
#pragma once

#include "cityclock.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QTime>

#include <cstdint>
#include <optional>

namespace WorkingHours {

struct Hours
{
    // Minutes from midnight; an end at or before the start is on the next
    // day, and 24:00 (1440) ends a day that starts at midnight.
    int startMinutes = 9 * 60;
    int endMinutes = 17 * 60;

    friend bool operator==(const Hours &, const Hours &) = default;
};

inline constexpr Hours standardHours{};

// "9-17", "09:00-17:00", "8:30-16:30", "22-6", "0-24": a start and an end,
// each an hour or an hour and minutes; nothing for any other text, an hour
// past 24, or a start equal to its end.
std::optional<Hours> readHours(QStringView text);

// "09:00-17:00", as readHours takes it back.
QString hoursText(const Hours &hours);

// Whether a wall time lies inside the hours, their end outside.
bool isInside(const Hours &hours, QTime time);

// A stretch of time, in milliseconds since the epoch, its end outside.
struct Interval
{
    std::int64_t start = 0;
    std::int64_t end = 0;

    friend bool operator==(const Interval &, const Interval &) = default;
};

// The stretches from `from` to `to` in which the clock there shows a time
// inside the hours, in order, each clipped to the range, touching ones as
// one. A start or an end that a switch to summer time skips falls at the
// switch, where the clock first shows a later time.
QList<Interval> insideIntervals(const CityClock &clock, const Hours &hours, std::int64_t from,
                                std::int64_t to);

} // namespace WorkingHours
