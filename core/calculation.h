// The calculator's two conversions, from the texts of its four fields and
// the location's offset in minutes to the texts the fields show afterwards.
// A conversion that cannot be made gives nothing, and the fields stay as
// they are: an offset whose text is no number comes as none, and every
// conversion that needs it gives nothing.
#pragma once

#include "countbasis.h"
#include "dayshifts.h"

#include <QString>

#include <optional>

namespace Calculation {

struct Fields
{
    QString hours;
    QString minutes;
    QString seconds;
    QString beats;

    friend bool operator==(const Fields &, const Fields &) = default;
};

// Both work on the wall-clock time at the location, as the user reads it
// off any clock there: in summer that stands ahead of the location's
// standard time by the summer-time shift. The shift is the one in force at
// the time converted, so that on the day of a switch a time after it
// converts as the clocks will show it then.

// A time of day at the location (hours in 24-hour form) to its beat count
// on a basis. Hours above 23 reset the whole time to "00"; minutes or
// seconds above 59 reset the minutes and seconds. The beats field shows the
// count as the main window does, sign included. The shift is the one at
// that wall-clock time.
std::optional<Fields> timeToBeats(const Fields &fields, std::optional<double> offsetMinutes,
                                  const DayShifts &shifts = {},
                                  CountBasis::Basis basis = CountBasis::Basis::Utc);

// A beat count on a basis to the time of day at the location, in whole
// seconds: hours, minutes and seconds of two digits, except that hours past
// the location's midnight are brought back into the day without a leading
// zero. The count stands for seconds from the basis's midnight of the day's
// date; the shift is the one at that moment. On UTC that is the second
// nearest the count; on Biel Mean Time, where a count is the beat begun,
// the first whole second of that beat, which turns back into the same
// count.
std::optional<Fields> beatsToTime(const Fields &fields, std::optional<double> offsetMinutes,
                                  const DayShifts &shifts = {},
                                  CountBasis::Basis basis = CountBasis::Basis::Utc);

} // namespace Calculation
