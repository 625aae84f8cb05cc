#include "beat.h"

#include "daylengths.h"
#include "numbers.h"

namespace Beat {

std::optional<std::int16_t> beatCount(double hours, double minutes, double seconds,
                                      double offsetMinutes, double summerShiftSeconds)
{
    // One double operation per step, in this order: the offset comes
    // off the minutes, and the division by the seconds of a day comes last,
    // so whole-number inputs are exact up to that one rounding. Taking off
    // no shift changes nothing, to the last bit. Nothing brings the result
    // back into a day: just after midnight in summer the count is lower
    // than it ever is in winter.
    const double a = hours * 3600.0;
    const double b = (minutes - offsetMinutes) * 60.0;
    const double t = ((a + b) + seconds) - summerShiftSeconds;
    const double n = t * 1000.0;
    const double q = n / double(DayLengths::secondsPerDay);
    return Numbers::roundEven16(q);
}

} // namespace Beat

namespace Beat {

namespace {

std::int64_t wrapped(std::int64_t value, std::int64_t into)
{
    return value - Numbers::floorDivide(value, into) * into;
}

using DayLengths::millisecondsPerCentibeat;

} // namespace

int worldCount(std::int64_t moment)
{
    const std::int64_t second = Numbers::floorDivide(moment, 1000);
    return int(
        wrapped(Numbers::roundedQuotient(second * 1000, DayLengths::millisecondsPerBeat), 1000));
}

int worldCentibeats(std::int64_t moment)
{
    return int(wrapped(Numbers::roundedQuotient(moment, millisecondsPerCentibeat), 100000));
}

std::int64_t nextCentibeatChange(std::int64_t moment)
{
    // The hundredths go up half-way between two of them; a half goes to the
    // even one.
    const std::int64_t now = Numbers::roundedQuotient(moment, millisecondsPerCentibeat);
    const std::int64_t halfway = now * millisecondsPerCentibeat + millisecondsPerCentibeat / 2;
    return now % 2 != 0 ? halfway : halfway + 1;
}

} // namespace Beat
