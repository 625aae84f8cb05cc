// How long a day, a beat and a hundredth of a beat last: a day is 1000
// beats, whatever the zone, so a beat is 86.4 seconds and a hundredth of
// one 864 milliseconds.
#pragma once

#include <cstdint>

namespace DayLengths {

inline constexpr std::int64_t secondsPerDay = 86'400;
inline constexpr std::int64_t millisecondsPerDay = secondsPerDay * 1000;
inline constexpr std::int64_t millisecondsPerBeat = millisecondsPerDay / 1000;
inline constexpr std::int64_t millisecondsPerCentibeat = millisecondsPerBeat / 100;
inline constexpr double secondsPerBeat = 86.4;

static_assert(millisecondsPerCentibeat == 864);
static_assert(secondsPerBeat * 1000 == double(millisecondsPerBeat));

} // namespace DayLengths
