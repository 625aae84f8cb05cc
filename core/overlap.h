// The hours that suit everyone: the spans in which every city of a meeting
// is inside its working hours, searched over the next days, and where none
// comes, the span that suits the most. The Meet window's F3 and the
// terminal's --overlap read the same spans.
#pragma once

#include "countbasis.h"
#include "daylengths.h"
#include "places.h"
#include "workinghours.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace Overlap {

// How far ahead, and behind for the previous span, a search looks.
inline constexpr int searchDays = 7;
inline constexpr std::int64_t searchLength =
    std::int64_t(searchDays) * DayLengths::millisecondsPerDay;

// A city of the meeting with the hours it works.
struct Member
{
    Places::Place place;
    WorkingHours::Hours hours;
};

struct Span
{
    // Milliseconds since the epoch, the end outside.
    std::int64_t start = 0;
    std::int64_t end = 0;
    // The members inside their hours throughout, by their index, in order:
    // all of them where the span suits everyone.
    QList<int> inside;

    friend bool operator==(const Span &, const Span &) = default;
};

// The spans from `from` to `to` in which every member is inside its hours,
// in order, clipped to the range. None without members.
QList<Span> everyoneSpans(const QList<Member> &members, std::int64_t from, std::int64_t to);

// The span from `from` to `to` with the most members inside; of those as
// many, the longest, and of those the first. None without members, or where
// no member works at all within the range.
std::optional<Span> bestSpan(const QList<Member> &members, std::int64_t from, std::int64_t to);

// The start of the next span that suits everyone after a moment, within
// searchDays; the start of the last one before it, within as many days
// behind. A span under way at the moment has begun already: the next is
// the one after it.
std::optional<std::int64_t> nextStart(const QList<Member> &members, std::int64_t moment);
std::optional<std::int64_t> previousStart(const QList<Member> &members, std::int64_t moment);

// The span that suits everyone that holds a moment; none where a member is
// outside its hours then.
std::optional<Span> spanAt(const QList<Member> &members, std::int64_t moment);

// One line for a span, as --overlap writes it: "2027-03-29@541.67 to
// 2027-03-29@625 · 13:00 to 15:00 UTC · Berlin 15:00 to 17:00 · New York
// 09:00 to 11:00", a city's end with its date where it falls on another day
// than its start ("Tokyo 23:00 to Tue 01:00"), and the count's date at the
// end only where it differs from the start's.
QString spanLine(const Span &span, const QList<Member> &members, CountBasis::Basis basis);

// Where no span suits everyone: "no span within 7 days suits everyone; the
// most, 2 of 3 (Berlin, Tokyo): " and the best span's line; without even
// that, "no span within 7 days suits everyone, and no city works in it".
QString noSpanLine(const std::optional<Span> &best, const QList<Member> &members,
                   CountBasis::Basis basis);

// "suits everyone until @625 · 15:00 UTC", beneath the moment in the Meet
// window, for the span that holds it.
QString untilText(const Span &span, CountBasis::Basis basis);

} // namespace Overlap
