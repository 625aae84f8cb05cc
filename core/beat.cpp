#include "beat.h"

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
    const double q = n / 86400.0;
    return Numbers::roundEven16(q);
}

} // namespace Beat
