/*
 * Reads and writes working hours as minutes from midnight, tells whether a wall time falls inside
 * them, and turns them into stretches of real time on a city's clock. For the stretches, each
 * date's start and end go through firstMomentShowing, which asks the clock for the moment and
 * checks it by reading it back. An end not past the start is on the next day throughout.
 */
#include "workinghours.h"

#include "daylengths.h"
#include "numbers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace WorkingHours {

namespace {

constexpr int minutesPerDay = 24 * 60;
constexpr std::int64_t millisecondsPerMinute = 60'000;
using DayLengths::millisecondsPerDay;

// "9", "09", "9:30", "09:30", "24": minutes from midnight.
std::optional<int> readTime(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    const QStringView hourPart = colon < 0 ? text : text.first(colon);
    const QStringView minutePart = colon < 0 ? QStringView() : text.sliced(colon + 1);
    const auto number = [](QStringView digits) -> std::optional<int> {
        if (digits.isEmpty() || digits.size() > 2 ||
            !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        return digits.toInt();
    };
    const auto hour = number(hourPart);
    const auto minute = colon < 0 ? std::optional(0) : number(minutePart);
    // Minutes need both digits, so "9:5" is refused while "9" and "9:05" pass.
    if (!hour || !minute || (colon >= 0 && minutePart.size() != 2) || *minute > 59)
        return std::nullopt;
    const int minutes = *hour * 60 + *minute;
    // 24:00 gives 1440 and passes; 24:30 gives 1470 and does not.
    if (minutes > minutesPerDay)
        return std::nullopt;
    return minutes;
}

Clock::Reading readingOf(const CityClock &clock, std::int64_t moment)
{
    return clock.readingAt(std::time_t(Numbers::floorDivide(moment, 1000)));
}

// Counted from midnight of the given date whatever date the clock shows: 02:00 a day later is
// 1560, 23:00 a day earlier is -60.
std::int64_t minutesShown(const Clock::Reading &reading, QDate date)
{
    return date.daysTo(reading.date) * minutesPerDay +
           reading.timeOfDay.msecsSinceStartOfDay() / 60'000;
}

// The first moment at which the clock shows a wall time of a date or a
// later one: the moment it shows it, or the switch that skips it.
std::int64_t firstMomentShowing(const CityClock &clock, QDate date, int minutes)
{
    const std::int64_t moment = clock.momentOfWallTime(date, minutes * millisecondsPerMinute);
    // Where a switch skips 02:00 to 03:00, a wanted 02:30 (150) may read back as 03:30 (210) and
    // goes on to the search.
    if (minutesShown(readingOf(clock, moment), date) == minutes)
        return moment;
    // Read on the shift before, the moment shows a later time: the switch
    // lies within the hours it skipped, found to the second.
    std::int64_t early = moment - millisecondsPerDay / 2;
    std::int64_t late = moment;
    // Early is taken to show less than the minutes wanted, late shows at least that many, and each
    // halving keeps it so.
    while (late - early > 1000) {
        const std::int64_t middle = early + (late - early) / 2;
        if (minutesShown(readingOf(clock, middle), date) >= minutes)
            late = middle;
        else
            early = middle;
    }
    return late;
}

} // namespace

std::optional<Hours> readHours(QStringView text)
{
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    const auto start = readTime(text.first(dash).trimmed());
    const auto end = readTime(text.sliced(dash + 1).trimmed());
    // Equal times would count as a whole day in the functions below.
    if (!start || !end || *start == *end || *start == minutesPerDay)
        return std::nullopt;
    return Hours{*start, *end};
}

QString hoursText(const Hours &hours)
{
    const auto timeText = [](int minutes) {
        // An end of 1440 is written "24:00", not "00:00", so it reads back unchanged.
        return QString::number(minutes / 60).rightJustified(2, u'0') + u':' +
               QString::number(minutes % 60).rightJustified(2, u'0');
    };
    return timeText(hours.startMinutes) + u'-' + timeText(hours.endMinutes);
}

bool isInside(const Hours &hours, QTime time)
{
    const int minutes = time.msecsSinceStartOfDay() / 60'000;
    if (hours.endMinutes > hours.startMinutes)
        return minutes >= hours.startMinutes && minutes < hours.endMinutes;
    // For 22:00 to 06:00, 23:00 passes the first test and 05:00 the second, while 06:00 passes
    // neither.
    return minutes >= hours.startMinutes || minutes < hours.endMinutes;
}

QList<Interval> insideIntervals(const CityClock &clock, const Hours &hours, std::int64_t from,
                                std::int64_t to)
{
    QList<Interval> intervals;
    if (to <= from)
        return intervals;
    const bool acrossMidnight = hours.endMinutes <= hours.startMinutes;
    // For 22:00 to 06:00 this is 360 - 1320 + 1440 = 480 minutes.
    const int length = hours.endMinutes - hours.startMinutes + (acrossMidnight ? minutesPerDay : 0);
    // A day's hours across midnight began on the day before the first date.
    const QDate first = readingOf(clock, from).date.addDays(-1);
    const QDate last = readingOf(clock, to).date;
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        const std::int64_t start = firstMomentShowing(clock, date, hours.startMinutes);
        // Still counted from the start's date, so it may pass 1440: 1320 + 480 = 1800 is 06:00 on
        // the next day.
        const std::int64_t end = firstMomentShowing(clock, date, hours.startMinutes + length);
        const Interval clipped{std::max(start, from), std::min(end, to)};
        if (clipped.end <= clipped.start)
            continue;
        // Hours of 0-24 end each day where the next begins, so they grow into one stretch.
        if (!intervals.isEmpty() && intervals.last().end >= clipped.start)
            intervals.last().end = std::max(intervals.last().end, clipped.end);
        else
            intervals.append(clipped);
    }
    return intervals;
}

} // namespace WorkingHours
