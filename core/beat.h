// Beat arithmetic: a time of day and the location's offset to a beat count.
//
// A beat is a thousandth of a day. The count is taken from the time of day at
// the user's location less the location's offset, so that every city
// shows the same count at the same moment. The count is not wrapped into
// 0..999: early in the day east of UTC it is negative, late in the day west
// of UTC it passes 999.
#pragma once

#include <cstdint>
#include <optional>

namespace Beat {

// The beat count of a time of day (hours in 24-hour form) at a location whose
// offset is that many minutes east of UTC. A clock on summer time
// stands ahead of the location's standard time by the shift, in seconds,
// which comes off like the offset. Fails when the count leaves the
// 16-bit range.
std::optional<std::int16_t> beatCount(double hours, double minutes, double seconds,
                                      double offsetMinutes, double summerShiftSeconds = 0);

} // namespace Beat

namespace Beat {

// The count the whole world shares at a moment, in milliseconds since the
// epoch: the beats of the UTC day at its whole second, halves to the even
// neighbour, brought into 0 to 999. For a city whose offset is its zone's,
// it is the count its window shows, less a thousand past 999 and plus one
// below 0.
int worldCount(std::int64_t moment);

// The same in hundredths of a beat, from the millisecond, 0 to 99999.
int worldCentibeats(std::int64_t moment);

// The first millisecond after a moment at which the hundredths change.
std::int64_t nextCentibeatChange(std::int64_t moment);

} // namespace Beat
