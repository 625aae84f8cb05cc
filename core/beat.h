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
