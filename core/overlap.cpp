/*
 * Finds the spans in which the members' working hours coincide and writes them as lines of text.
 * The members' hours become intervals in epoch milliseconds, one list per member, which are then
 * either intersected to find where everybody is inside or swept boundary by boundary to find where
 * the most are. The searches for the next start, the previous start and the span holding a moment
 * are that same intersection over different ranges. No state is kept between calls, so a span's
 * member indexes only mean something with the list the search was given.
 */
#include "overlap.h"

#include "daylengths.h"
#include "meetplan.h"
#include "numbers.h"
#include "timetext.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace Overlap {

namespace {

using WorkingHours::Interval;

// The lists stand in the members' order, an empty one included, since bestSpan reports positions
// in this result as member indexes.
QList<QList<Interval>> insideOfEach(const QList<Member> &members, std::int64_t from,
                                    std::int64_t to)
{
    QList<QList<Interval>> inside;
    inside.reserve(members.size());
    for (const Member &member : members)
        inside.append(
            WorkingHours::insideIntervals(Places::clockOf(member.place), member.hours, from, to));
    return inside;
}

// Walks both lists once, side by side, so each must be in order of time and free of overlaps
// within itself. [0, 10) and [20, 30) against [5, 25) give [5, 10) and [20, 25).
QList<Interval> common(const QList<Interval> &a, const QList<Interval> &b)
{
    QList<Interval> both;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const std::int64_t start = std::max(a[i].start, b[j].start);
        const std::int64_t end = std::min(a[i].end, b[j].end);
        // Ends lie outside their intervals, so two that merely touch share nothing.
        if (start < end)
            both.append({start, end});
        // The interval that ends first can meet nothing later in the other list, so only it is
        // passed. On equal ends b moves on, and a follows a round later without adding anything.
        if (a[i].end < b[j].end)
            ++i;
        else
            ++j;
    }
    return both;
}

QList<int> everyone(qsizetype count)
{
    QList<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

QString minutesText(std::int64_t moment, const CityClock &clock)
{
    // Rounding down keeps a moment before the epoch in its own second: -1 ms belongs to second -1,
    // where plain division would give 0.
    return TimeText::minutes(
        clock.readingAt(std::time_t(Numbers::floorDivide(moment, 1000))).timeOfDay);
}

// "@625", "2027-03-30@041.67": the shared count, with its date where asked.
QString countText(std::int64_t moment, CountBasis::Basis basis, bool withDate)
{
    // The shared count needs no places, so an empty list is enough.
    const QString shared = MeetPlan::sharedText(MeetPlan::planAt(moment, {}, basis));
    // Cutting at the first separator drops the UTC time but keeps a basis named after the count,
    // as in "2027-03-28@750 BMT".
    const QString count = shared.section(u" · "_s, 0, 0);
    return withDate ? count : count.sliced(count.indexOf(u'@'));
}

QString utcMinutes(std::int64_t moment)
{
    return minutesText(moment, CityClock("UTC"));
}

// "Berlin 15:00 to 17:00", "Tokyo 23:00 to Tue 01:00".
QString cityText(const Member &member, const Span &span)
{
    const CityClock clock = Places::clockOf(member.place);
    const auto readingOf = [&](std::int64_t moment) {
        return clock.readingAt(std::time_t(Numbers::floorDivide(moment, 1000)));
    };
    const Clock::Reading start = readingOf(span.start);
    const Clock::Reading end = readingOf(span.end);
    // The dates compared are the city's own, so one span can name a weekday for one city and none
    // for another.
    const QString endText = end.date != start.date
                                ? TimeText::weekdayAndMinutes(end.date, end.timeOfDay)
                                : TimeText::minutes(end.timeOfDay);
    const QString name = member.place.name.isEmpty() ? u"here"_s : member.place.name;
    return name + u' ' + TimeText::minutes(start.timeOfDay) + u" to "_s + endText;
}

} // namespace

QList<Span> everyoneSpans(const QList<Member> &members, std::int64_t from, std::int64_t to)
{
    QList<Span> spans;
    if (members.isEmpty())
        return spans;
    const QList<QList<Interval>> inside = insideOfEach(members, from, to);
    // Safe to take the first list because an empty member list has returned above. Each further
    // member can only shrink the result, so the loop ends once nothing is left.
    QList<Interval> shared = inside.constFirst();
    for (qsizetype i = 1; i < inside.size() && !shared.isEmpty(); ++i)
        shared = common(shared, inside[i]);
    const QList<int> all = everyone(members.size());
    for (const Interval &interval : std::as_const(shared))
        spans.append({interval.start, interval.end, all});
    return spans;
}

std::optional<Span> bestSpan(const QList<Member> &members, std::int64_t from, std::int64_t to)
{
    const QList<QList<Interval>> inside = insideOfEach(members, from, to);
    // Every moment a member comes in or goes out, between which the members
    // inside stay the same.
    QList<std::int64_t> changes = {from, to};
    for (const QList<Interval> &intervals : inside) {
        for (const Interval &interval : intervals)
            changes << interval.start << interval.end;
    }
    std::sort(changes.begin(), changes.end());
    // Two members starting at the same moment would otherwise leave a piece of no length.
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    std::optional<Span> best;
    std::optional<Span> current;
    // Both comparisons are strict, so of spans equal in members and length the earlier one stays.
    const auto weigh = [&](const Span &span) {
        if (!best || span.inside.size() > best->inside.size() ||
            (span.inside.size() == best->inside.size() &&
             span.end - span.start > best->end - best->start))
            best = span;
    };
    // With A in [2, 6) and B in [4, 8) over 0 to 10, the pieces are 0-2 nobody, 2-4 A, 4-6 both,
    // 6-8 B and 8-10 nobody; 4-6 wins.
    for (qsizetype c = 0; c + 1 < changes.size(); ++c) {
        const std::int64_t start = changes[c];
        QList<int> in;
        for (int m = 0; m < int(inside.size()); ++m) {
            const bool within =
                std::any_of(inside[m].begin(), inside[m].end(), [&](const Interval &interval) {
                    // Testing the piece's start is enough, as no interval begins or ends within a
                    // piece.
                    return interval.start <= start && start < interval.end;
                });
            if (within)
                in.append(m);
        }
        // Neighbouring pieces with the same members are one span and must be joined before
        // weighing, or its length would be counted too short. The indexes are gathered in rising
        // order, so comparing the lists compares the sets.
        if (current && current->inside == in) {
            current->end = changes[c + 1];
            continue;
        }
        if (current && !current->inside.isEmpty())
            weigh(*current);
        current = Span{start, changes[c + 1], in};
    }
    // The loop weighs a span only when the next one begins, so the last is still open here. Spans
    // with nobody inside are never weighed, which leaves the result empty when no member works.
    if (current && !current->inside.isEmpty())
        weigh(*current);
    return best;
}

std::optional<std::int64_t> nextStart(const QList<Member> &members, std::int64_t moment)
{
    // A span under way is clipped to start exactly at the moment, so the strict comparison skips
    // it.
    for (const Span &span : everyoneSpans(members, moment, moment + searchLength)) {
        if (span.start > moment)
            return span.start;
    }
    return std::nullopt;
}

std::optional<std::int64_t> previousStart(const QList<Member> &members, std::int64_t moment)
{
    // A day more behind, so that the first span's start is its own, not
    // the range's.
    constexpr std::int64_t day = DayLengths::millisecondsPerDay;
    const std::int64_t from = moment - searchLength - day;
    const QList<Span> spans = everyoneSpans(members, from, moment);
    // Read from the latest backwards. A span under way at the moment counts too, by its own start,
    // while one starting at the range's edge may have been clipped there and is passed over.
    for (auto span = spans.crbegin(); span != spans.crend(); ++span) {
        if (span->start < moment && span->start > from && span->start >= moment - searchLength)
            return span->start;
    }
    return std::nullopt;
}

std::optional<Span> spanAt(const QList<Member> &members, std::int64_t moment)
{
    constexpr std::int64_t day = DayLengths::millisecondsPerDay;
    // The range reaches to both sides so that the span keeps its own start and end; one reaching
    // further than two days either way is cut there.
    for (const Span &span : everyoneSpans(members, moment - 2 * day, moment + 2 * day)) {
        if (span.start <= moment && moment < span.end)
            return span;
    }
    return std::nullopt;
}

QString spanLine(const Span &span, const QList<Member> &members, CountBasis::Basis basis)
{
    const QString startCount = countText(span.start, basis, true);
    const QString endCount = countText(span.end, basis, true);
    // Compares the dates on the count's basis, which can differ from the cities' dates.
    const bool sameDate = startCount.section(u'@', 0, 0) == endCount.section(u'@', 0, 0);
    QStringList parts = {startCount + u" to "_s +
                             (sameDate ? endCount.sliced(endCount.indexOf(u'@')) : endCount),
                         utcMinutes(span.start) + u" to "_s + utcMinutes(span.end) + u" UTC"_s};
    for (const int m : span.inside)
        parts.append(cityText(members[m], span));
    return parts.join(u" · "_s);
}

QString noSpanLine(const std::optional<Span> &best, const QList<Member> &members,
                   CountBasis::Basis basis)
{
    const QString none = u"no span within %1 days suits everyone"_s.arg(searchDays);
    if (!best)
        return none + u", and no city works in it"_s;
    QStringList names;
    for (const int m : best->inside)
        names.append(members[m].place.name);
    // The three values go in with one call, so a percent sign in a city's name is not taken for a
    // placeholder.
    return none +
           u"; the most, %1 of %2 (%3): "_s.arg(QString::number(best->inside.size()),
                                                QString::number(members.size()),
                                                names.join(u", "_s)) +
           spanLine(*best, members, basis);
}

QString untilText(const Span &span, CountBasis::Basis basis)
{
    return u"suits everyone until "_s + countText(span.end, basis, false) + u" · "_s +
           utcMinutes(span.end) + u" UTC"_s;
}

} // namespace Overlap
