// The count's basis: the clock whose midnight the beats are counted from.
//
// Tempelo has always counted from UTC, where @750 is 18:00 UTC, and still
// does unless the user chooses otherwise. Most watches, web clocks and
// status-bar widgets count from Biel Mean Time, UTC+1 all year round, where
// @750 is 17:00 UTC: both are Internet Time, and two people who count on
// different bases read the same moment an hour, 41.67 beats, apart.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace CountBasis {

enum class Basis { Utc, BielMeanTime };

// How far Biel Mean Time stands ahead of UTC; it has no summer time.
inline constexpr int bielLeadMinutes = 60;

// The offset a window's count is taken with on a basis. On Biel Mean Time
// a count is UTC's count of the moment an hour later, which is UTC's count
// at an offset an hour lower: the same beat formula, 41.67 beats more, and
// a date's count read back into a moment by the same frame.
double countingOffset(double offsetMinutes, Basis basis);

// The moment, in milliseconds since the epoch, whose UTC count is a
// moment's count on the basis.
std::int64_t countedMoment(std::int64_t moment, Basis basis);

// The count the whole world shares at a moment, on the basis: 0 to 999,
// as Beat::worldCount gives it for UTC.
int sharedCount(std::int64_t moment, Basis basis);
// The same in hundredths of a beat, 0 to 99999.
int sharedCentibeats(std::int64_t moment, Basis basis);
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
