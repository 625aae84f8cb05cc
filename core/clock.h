// The computer's clock and its time-zone rules, as the count needs them.
//
// The table's offsets are standard-time offsets. In summer the computer's
// clock stands an hour ahead of the location's standard time, so the count
// takes that shift off the clock's time of day before the location's offset:
// then every city shows the same count at the same moment all year.
#pragma once

#include "countbasis.h"
#include "dayshifts.h"

#include <QDate>
#include <QTime>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

namespace Clock {

// What the computer's clock shows at one moment.
struct Reading
{
    // The wall clock's time of day, hours in 24-hour form.
    QTime timeOfDay;
    // How far the wall clock stands ahead of the time zone's standard
    // time, in seconds: an hour in summer, nothing in winter or where there
    // is no summer time, less than nothing where the clock is put back for
    // a part of the year. The standard time is the time zone's smaller
    // offset from UTC of 1 January and 1 July: some time zones (Irish time
    // among them) call their winter time the daylight-saving one, so the
    // time zone's own flag cannot tell it.
    int summerShiftSeconds = 0;
    // The date the wall clock shows.
    QDate date{};
    // The time zone's rules for the shift through a date. A clock without
    // them, as a test gives, keeps the shift of its reading all day.
    DayShifts (*rules)(QDate) = nullptr;

    // The shift through the day of the reading, by which the calculator
    // converts a time of that day.
    DayShifts shiftsOfDay() const;

    // The beat count the reading gives at a location's offset in minutes
    // east of UTC, on a basis: the summer-time shift comes off with the
    // offset. The windows, the tray and the terminal modes all count by it,
    // so none differs from another.
    std::optional<std::int16_t> beatCount(double offsetMinutes, CountBasis::Basis basis) const;
};

// Where the windows read the clock; tests give one of their own.
using Source = std::function<Reading()>;

// The clock at a moment, by the time-zone rules the C library holds now.
Reading readingAt(std::time_t moment);
// The clock now.
Reading now();

// A clock's reading at a moment: the computer's clock, or another one.
using ReadingAt = std::function<Reading(std::time_t)>;

// Where the tray's item reads the wall clock's moment now; tests give one
// of their own.
using Now = std::function<std::chrono::system_clock::time_point()>;

// The whole second of the wall clock a moment falls in, as the clock's
// readings take it.
inline std::time_t secondOf(std::chrono::system_clock::time_point moment)
{
    return std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(moment));
}

// A moment of the wall clock in milliseconds since 1970, as the terminal's
// lines and a meeting's moments count it.
inline std::int64_t millisecondsOf(std::chrono::system_clock::time_point moment)
{
    return std::chrono::floor<std::chrono::milliseconds>(moment.time_since_epoch()).count();
}

// A count lasts 86.4 seconds and a bit; nothing but a zone's rules changing
// its standard offset makes it last longer.
inline constexpr std::time_t longestCountWait = 1000;

// The first whole second after this one at which the count at the offset
// differs from the one given, this second's, which the caller has just
// taken; at most longestCountWait ahead. The count changes when the
// rounded thousandths of a day do and at the clock's midnight, where it
// drops by 1000; at a switch of summer time the clock and its shift move
// together and the count stays.
std::time_t nextChange(std::time_t second, std::optional<std::int16_t> count, double offsetMinutes,
                       CountBasis::Basis basis, const ReadingAt &readAt = readingAt);

// The shift through a date, by the time-zone rules the C library holds
// now: at a wall-clock time that the switch to summer time skips, the
// shift before the switch; at one that the switch back shows twice, the
// shift of the first. Each answer takes a few calls of localtime_r: for a
// click of the calculator, not for every tick.
DayShifts shiftsOn(QDate date);

// Makes the C library take the computer's time-zone setting afresh, as it
// is now, whatever the file's times say; TZ stays as the user set it. A
// setting that names anything but a file (a FIFO in /etc/localtime's place
// would hang the library's read) is taken for UTC until a file is back.
void reloadTimeZone();

} // namespace Clock
