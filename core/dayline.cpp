/*
 * Places instants on a strip one day wide, and finds the instant that belongs to a position on it.
 * stripOf gathers a city's strip, and everything on it gets its x from xOf, so strips made from
 * the same View line up. momentAt goes the other way but rounds to a whole beat, so it does not
 * exactly undo xOf.
 */
#include "dayline.h"

#include "numbers.h"
#include "timetext.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace DayLine {

namespace {

using DayLengths::millisecondsPerBeat;
using DayLengths::millisecondsPerDay;
constexpr std::int64_t millisecondsPerHour = 3'600'000;
// Every zone's hours start on a quarter of a UTC hour.
constexpr std::int64_t quarterHour = millisecondsPerHour / 4;

const WorkingHours::Hours nightHours{22 * 60, 7 * 60};

Clock::Reading readingOf(const CityClock &clock, std::int64_t moment)
{
    return clock.readingAt(std::time_t(Numbers::floorDivide(moment, 1000)));
}

// The wall reading counted as if it were UTC, less the moment. The clock is read in whole seconds,
// so the moment is floored too: at 12:00:00.500 UTC with the wall at 14:00:00, the offset is
// 7,200,000 and not 7,199,500.
std::int64_t offsetAt(const CityClock &clock, std::int64_t moment)
{
    const Clock::Reading reading = readingOf(clock, moment);
    const std::int64_t wall = QDate(1970, 1, 1).daysTo(reading.date) * millisecondsPerDay +
                              reading.timeOfDay.msecsSinceStartOfDay();
    return wall - Numbers::floorDivide(moment, 1000) * 1000;
}

QList<HourMark> hourMarks(const CityClock &clock, const View &view)
{
    QList<HourMark> marks;
    const std::int64_t first = firstShown(view);
    const std::int64_t last = first + shownLength;
    const std::int64_t offset = offsetAt(clock, first);
    const auto markAt = [&](std::int64_t at, std::int64_t wallOffset) {
        const std::int64_t wall = at + wallOffset;
        // Floored, so that a wall time before 1970 still gives an hour from 0 to 23: -3,600,000
        // gives 23.
        const std::int64_t intoDay =
            wall - Numbers::floorDivide(wall, millisecondsPerDay) * millisecondsPerDay;
        marks.append({xOf(view, at), int(intoDay / millisecondsPerHour)});
    };
    if (offsetAt(clock, last) == offset) {
        // One offset throughout: an hour's start every hour.
        std::int64_t at =
            Numbers::floorDivide(first + offset, millisecondsPerHour) * millisecondsPerHour -
            offset;
        // The floor can land before the view. With an offset of 5:30 and a view from 10:10 UTC,
        // the wall shows 15:40; that hour began at 09:30 UTC, so the first mark is at 10:30.
        for (at = at < first ? at + millisecondsPerHour : at; at <= last; at += millisecondsPerHour)
            markAt(at, offset);
        return marks;
    }
    // A switch within the day: each quarter looked at.
    for (std::int64_t at = Numbers::floorDivide(first, quarterHour) * quarterHour; at <= last;
         at += quarterHour) {
        const std::int64_t wallOffset = offsetAt(clock, at);
        // Each quarter is tested with its own offset, so an hour's start that the switch skips
        // gets no mark, and one it repeats gets two.
        if (at >= first && (at + wallOffset) % millisecondsPerHour == 0)
            markAt(at, wallOffset);
    }
    return marks;
}

} // namespace

std::int64_t firstShown(const View &view)
{
    return view.moment - shownLength / 2;
}

double xOf(const View &view, std::int64_t at)
{
    return double(at - firstShown(view)) * view.width / double(shownLength);
}

std::int64_t momentAt(const View &view, double x)
{
    // Without a width, every x means the middle.
    const double fraction = view.width > 0 ? x / view.width : 0.5;
    const auto at = firstShown(view) + std::int64_t(std::llround(fraction * double(shownLength)));
    // A whole beat on the basis's count need not be one in UTC, so the rounding is done on the
    // counted time and the lead taken off afterwards. A counted 130,000 ms becomes 172,800, two
    // beats.
    const std::int64_t lead = CountBasis::countedMoment(at, view.basis) - at;
    const std::int64_t counted = at + lead;
    const std::int64_t whole =
        Numbers::floorDivide(counted + millisecondsPerBeat / 2, millisecondsPerBeat) *
        millisecondsPerBeat;
    return whole - lead;
}

QList<Stretch> stretchesOf(const QList<WorkingHours::Interval> &intervals, const View &view)
{
    QList<Stretch> stretches;
    stretches.reserve(intervals.size());
    for (const WorkingHours::Interval &interval : intervals)
        stretches.append({xOf(view, interval.start), xOf(view, interval.end)});
    return stretches;
}

Strip stripOf(const Places::Place &place, const WorkingHours::Hours &hours, const QString &label,
              const View &view)
{
    const CityClock clock = Places::clockOf(place);
    const std::int64_t first = firstShown(view);
    const std::int64_t last = first + shownLength;
    Strip strip;
    strip.night = stretchesOf(WorkingHours::insideIntervals(clock, nightHours, first, last), view);
    strip.working = stretchesOf(WorkingHours::insideIntervals(clock, hours, first, last), view);
    strip.hours = hourMarks(clock, view);
    // The time spoken is the one at the strip's middle, not at its start.
    const QTime time = readingOf(clock, view.moment).timeOfDay;
    strip.spoken = label + u": working hours "_s + WorkingHours::hoursText(hours) + u"; "_s +
                   TimeText::minutes(time) +
                   (WorkingHours::isInside(hours, time) ? u", inside"_s : u", outside"_s);
    return strip;
}

} // namespace DayLine
