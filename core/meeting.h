// The moment a meeting is set for, as people send it: "@750", "Sunday
// @750", "14:00 on the 28th". A count is read in a city's own frame, as its
// window counts; a wall time is that city's clock on its date.
#pragma once

#include "cityclock.h"

#include <QDate>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace Meeting {

// What a moment's text says, before it is read in a city's frame.
struct When
{
    // The date given; none for today, or for the next such moment.
    std::optional<QDate> date;
    // A count, in hundredths of a beat; none for a wall time.
    std::optional<std::int64_t> centibeats;
    // A wall time, in milliseconds from midnight.
    std::int64_t wallMilliseconds = 0;
};

// Reads "@N", "HH:MM" or "HH:MM:SS", each with an optional date before it
// ("2027-03-28@750", "2027-03-28 14:00", "2027-03-28T14:00"). N has an
// optional minus, digits and up to two decimals after a point (or the
// user's decimal separator), as far as a window counts. Nothing for any
// other text, an hour past 23 or a date no calendar has.
std::optional<When> readWhen(QStringView text);

// A city's frame: its clock and its offset in minutes east of UTC.
struct Frame
{
    const CityClock &clock;
    double offsetMinutes;
};

// The moment, in milliseconds since the epoch, that a When names on a date
// in a city's frame. A count N is the moment whose wall time there is N
// beats plus the offset plus the summer shift after midnight of the date,
// so that a count read off a window on its date gives back that moment.
//
// A count that the offset and the shift carry onto another day of the
// city's clock is read with that day's standard offset, as the window
// counts there: "2011-12-31@1100" in Moscow is @100 on 1 January 2012,
// whose standard offset is an hour more than 2011's. Where a change of the
// standard offset at New Year skips counts, the date's own standard offset
// reads them; where it shows them twice, the showing on the date given.
std::int64_t momentOn(const When &when, QDate date, const Frame &frame);

} // namespace Meeting
