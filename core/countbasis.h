// The count's basis: the clock whose midnight the beats are counted from.
//
// Tempelo has always counted from UTC, where @750 is 18:00 UTC, and still
// does unless the user chooses otherwise. Most watches, web clocks and
// status-bar widgets count from Biel Mean Time, UTC+1 all year round, where
// @750 is 17:00 UTC: both are Internet Time, and two people who count on
// different bases read the same moment an hour, 41.67 beats, apart.
//
// The two bases also count differently. UTC's count is Tempelo's own: the
// nearest beat, in the location's day, not wrapped, so that Berlin's window
// shows -42 just after its midnight and New York's 1083 in its evening.
// Biel Mean Time's count is the one every watch and every other program
// shows: the beat begun, 000 to 999, the same in every city at the same
// moment; @805 lasts until @806 begins, and @000 begins at Biel's midnight.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace CountBasis {

enum class Basis { Utc, BielMeanTime };

// How far Biel Mean Time stands ahead of UTC; it has no summer time.
inline constexpr int bielLeadMinutes = 60;

// The offset a count is read back into a moment with on a basis. On Biel
// Mean Time a count stands for the moment an hour before the one UTC's
// count of the same number does, which is UTC's reading at an offset an
// hour lower.
double countingOffset(double offsetMinutes, Basis basis);

// The count a wall clock's time of day gives at a location whose offset is
// that many minutes east of UTC, with the clock's summer shift, in seconds,
// taken off as Beat::beatCount takes it: UTC's count, or the beat begun on
// Biel Mean Time, as the top of this file tells. Fails where UTC's count
// leaves the 16-bit range or the time is no number.
std::optional<std::int16_t> countOfDay(double hours, double minutes, double seconds,
                                       double offsetMinutes, double summerShiftSeconds,
                                       Basis basis);
// The same for a wall time to the millisecond, as a meeting's moment has
// it: on Biel Mean Time the beat begun at the millisecond, so that @751,
// which begins at 19:01:26.4 in Biel, is @751 there and not @750; on UTC
// the count of the whole second, as the windows count.
std::optional<std::int16_t> countOfDayAt(double hours, double minutes, double seconds,
                                         int milliseconds, double offsetMinutes,
                                         double summerShiftSeconds, Basis basis);

// A count in hundredths of a beat, from milliseconds since the midnight of
// a day at the counting offset (which may lie before that midnight or a
// day past it): on UTC the nearest hundredth, not wrapped; on Biel Mean
// Time the hundredth begun, 0 to 99999, and the days it is carried by
// (-1, 0 or more) so that a date's count names the same moment.
// At the first and last moments a line is written for, the hundredth
// within them (Up at the first, Down at the last) in place of the usual
// one.
enum class Rounding { Usual, Up, Down };
struct DayCentibeats
{
    std::int64_t centibeats = 0;
    std::int64_t daysCarried = 0;
};
DayCentibeats centibeatsOfDay(std::int64_t countedMilliseconds, Basis basis,
                              Rounding rounding = Rounding::Usual);

// The moment, in milliseconds since the epoch, whose UTC count is a
// moment's count on the basis.
std::int64_t countedMoment(std::int64_t moment, Basis basis);

// The count the whole world shares at a moment, on the basis: 0 to 999,
// as Beat::worldCount gives it for UTC, and the beat begun at the moment's
// whole second on Biel Mean Time, as the windows read the clock.
int sharedCount(std::int64_t moment, Basis basis);
// The same in hundredths of a beat, 0 to 99999: on Biel Mean Time the
// hundredths begun, so that @805.99 stays until @806 begins.
int sharedCentibeats(std::int64_t moment, Basis basis);
// The whole count a count in hundredths stands for: the nearest on UTC, the
// beat begun on Biel Mean Time (@791.66 is @792 on one, @791 on the other).
int wholeCount(int centibeats, Basis basis);
// The first millisecond after a moment at which those hundredths change.
std::int64_t nextSharedCentibeatChange(std::int64_t moment, Basis basis);

// The basis a count is not on, for a tooltip that gives both.
Basis otherBasis(Basis basis);

// The basis as the settings store keeps it: "UTC" or "BMT".
QString storedText(Basis basis);
// A stored text read back: "BMT" is Biel Mean Time, and everything else
// UTC, a missing text and a hand edit alike, so that a store written by an
// older version counts as it always did.
Basis fromStored(QStringView text);

// The command line's word for a basis, "utc" or "bmt"; nothing for any
// other word.
std::optional<Basis> fromWord(QStringView word);

// The basis's name as the user reads it: "UTC", "Biel Mean Time".
QString name(Basis basis);

} // namespace CountBasis
