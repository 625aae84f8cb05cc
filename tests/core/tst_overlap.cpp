/*
 * Checks the search for spans of time in which several cities are within their working hours at
 * once, from reading the hours to the line that describes a span. Short texts such as "Tokyo 22-6"
 * are turned into members, the overlap functions are run on them over a range of UTC milliseconds,
 * and the spans found are turned back into text for comparison. A span starts on its first moment
 * and ends on the first moment outside it. The hours are local, so the same pair of cities can
 * have spans of different length on either side of a clock change. The expected values cover spans
 * that suit everyone, the best one where none does, stepping from span to span, and both count
 * bases.
 */
#include "overlap.h"
#include "places.h"
#include "utcmoment.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using Overlap::Member;
using WorkingHours::Hours;

namespace {

// The overlap functions take milliseconds, while utcMoment gives seconds. The value is widened to
// 64 bits before it is multiplied.
qint64 utc(const QString &isoUtc)
{
    return qint64(utcMoment(isoUtc)) * 1000;
}

// The year and the seconds are left out to keep the tables short, so two moments a year apart
// would give the same text.
QString utcText(qint64 moment)
{
    return QDateTime::fromMSecsSinceEpoch(moment, Qt::UTC).toString(u"MM-ddTHH:mm"_s);
}

// "Berlin" at the standard hours, "Tokyo 22-6" at its own.
QList<Member> membersOf(const QStringList &written)
{
    QList<Member> members;
    for (const QString &each : written) {
        // The last space may belong to the name: in "New York" the tail "York" does not read as
        // hours, so the whole text is the city. In "New York 22-6" the tail does, and the name is
        // what stands before it.
        const qsizetype space = each.lastIndexOf(u' ');
        const auto hours =
            space < 0 ? std::nullopt : WorkingHours::readHours(each.sliced(space + 1));
        const QString name = hours ? each.first(space) : each;
        // The name must be one that Places::named knows, as the result is dereferenced without a
        // check.
        members.append({*Places::named(name), hours.value_or(WorkingHours::standardHours)});
    }
    return members;
}

// "03-29T13:00 03-29T15:00", one span a line.
QStringList spansText(const QList<Overlap::Span> &spans)
{
    QStringList texts;
    for (const Overlap::Span &span : spans)
        texts.append(utcText(span.start) + u' ' + utcText(span.end));
    return texts;
}

} // namespace

class TestOverlap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsHours_data();
    void readsHours();
    void findsTheSpansThatSuitEveryone_data();
    void findsTheSpansThatSuitEveryone();
    void namesTheBestSpanWhereNoneSuitsEveryone();
    void stepsToTheNextAndPreviousSpan_data();
    void stepsToTheNextAndPreviousSpan();
    void writesASpanInOneLine_data();
    void writesASpanInOneLine();
};

void TestOverlap::readsHours_data()
{
    QTest::addColumn<QString>("text");
    // Hours are compared in their written-out form; an empty text means the input must be refused.
    QTest::addColumn<QString>("read");

    QTest::newRow("hours alone") << u"9-17"_s << u"09:00-17:00"_s;
    QTest::newRow("with minutes") << u"08:30-16:45"_s << u"08:30-16:45"_s;
    // An end earlier than the start lies on the next day, so this lasts eight hours.
    QTest::newRow("across midnight") << u"22-6"_s << u"22:00-06:00"_s;
    // 24 is accepted as an end, for a day that runs to its last moment, but not as a start: "24-8"
    // is among the refused texts.
    QTest::newRow("the whole day") << u"0-24"_s << u"00:00-24:00"_s;
    QTest::newRow("to midnight") << u"18-24"_s << u"18:00-24:00"_s;
    QTest::newRow("to midnight as 0") << u"18-0"_s << u"18:00-00:00"_s;
    QTest::newRow("spaces around the dash") << u"9 - 17"_s << u"09:00-17:00"_s;
    // Refused are an end equal to the start, an hour or minute out of range, minutes of one digit,
    // a missing side and an hour of three digits.
    for (const QString &text : {u""_s, u"9"_s, u"9-9"_s, u"25-3"_s, u"9:60-17"_s, u"9:5-17"_s,
                                u"nine-five"_s, u"24-8"_s, u"-17"_s, u"9-"_s, u"123-4"_s})
        QTest::newRow(qPrintable(u"refused: "_s + text)) << text << QString();
}

void TestOverlap::readsHours()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    const auto hours = WorkingHours::readHours(text);
    QCOMPARE(hours ? WorkingHours::hoursText(*hours) : QString(), read);
}

void TestOverlap::findsTheSpansThatSuitEveryone_data()
{
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("spans");

    // Worked out with Python's zoneinfo, a minute at a time.
    QTest::newRow("Berlin and New York, both on summer time")
        << QStringList{u"Berlin"_s, u"New York"_s} << u"2027-03-29T00:00:00Z"_s << 7
        << QStringList{u"03-29T13:00 03-29T15:00"_s, u"03-30T13:00 03-30T15:00"_s,
                       u"03-31T13:00 03-31T15:00"_s, u"04-01T13:00 04-01T15:00"_s,
                       u"04-02T13:00 04-02T15:00"_s, u"04-03T13:00 04-03T15:00"_s,
                       u"04-04T13:00 04-04T15:00"_s};
    // New York's 9 to 17 is 13:00 to 21:00 UTC all week. Berlin's is 08:00 to 16:00 UTC until 27
    // March and 07:00 to 15:00 from the 28th, so the shared time shrinks from three hours to two.
    QTest::newRow("the week Europe moves its clocks forward")
        << QStringList{u"Berlin"_s, u"New York"_s} << u"2027-03-25T00:00:00Z"_s << 7
        << QStringList{u"03-25T13:00 03-25T16:00"_s, u"03-26T13:00 03-26T16:00"_s,
                       u"03-27T13:00 03-27T16:00"_s, u"03-28T13:00 03-28T15:00"_s,
                       u"03-29T13:00 03-29T15:00"_s, u"03-30T13:00 03-30T15:00"_s,
                       u"03-31T13:00 03-31T15:00"_s};
    // At UTC+5:45 the day of 9 to 17 is 03:15 to 11:15 UTC. Berlin starts at 08:00 UTC, which
    // leaves 08:00 to 11:15; steps of half an hour would miss the end.
    QTest::newRow("Kathmandu's 45 minutes")
        << QStringList{u"Kathmandu"_s, u"Berlin"_s} << u"2027-01-04T00:00:00Z"_s << 1
        << QStringList{u"01-04T08:00 01-04T11:15"_s};
    // Adelaide's end moves from 06:30 to 07:30 UTC when its clocks go back, while the start is set
    // by Kathmandu and stays at 03:15.
    QTest::newRow("Adelaide leaves summer time, Kathmandu beside it")
        << QStringList{u"Adelaide"_s, u"Kathmandu"_s} << u"2027-04-01T00:00:00Z"_s << 7
        << QStringList{u"04-01T03:15 04-01T06:30"_s, u"04-02T03:15 04-02T06:30"_s,
                       u"04-03T03:15 04-03T06:30"_s, u"04-04T03:15 04-04T07:30"_s,
                       u"04-05T03:15 04-05T07:30"_s, u"04-06T03:15 04-06T07:30"_s,
                       u"04-07T03:15 04-07T07:30"_s};
    QTest::newRow("Chatham and Berlin never meet")
        << QStringList{u"Chatham"_s, u"Berlin"_s} << u"2027-01-04T00:00:00Z"_s << 7
        << QStringList();
    QTest::newRow("a night shift across midnight")
        << QStringList{u"Tokyo 22-6"_s, u"Berlin"_s} << u"2027-01-04T00:00:00Z"_s << 1
        << QStringList{u"01-04T13:00 01-04T16:00"_s};
    // The two share 20:00 to 03:00 UTC. A range of one UTC day cuts into two such spans: the tail
    // of the one before, and the head of the next.
    QTest::newRow("across the date line and UTC's midnight, clipped to the range")
        << QStringList{u"Auckland"_s, u"Honolulu"_s} << u"2027-01-04T00:00:00Z"_s << 1
        << QStringList{u"01-04T00:00 01-04T03:00"_s, u"01-04T20:00 01-05T00:00"_s};
    // The night begins at 22:00 on standard time, 03:00 UTC, and ends at 06:00 on summer time,
    // 10:00 UTC. It lasts seven hours, not eight, so the end cannot be found by adding a length to
    // the start.
    QTest::newRow("one city, a night across the switch to summer time")
        << QStringList{u"New York 22-6"_s} << u"2027-03-13T12:00:00Z"_s << 1
        << QStringList{u"03-14T03:00 03-14T10:00"_s};
}

void TestOverlap::findsTheSpansThatSuitEveryone()
{
    QFETCH(QStringList, cities);
    QFETCH(QString, from);
    QFETCH(int, days);
    QFETCH(QStringList, spans);
    const qint64 start = utc(from);
    const auto found =
        Overlap::everyoneSpans(membersOf(cities), start, start + qint64(days) * 86'400'000);
    QCOMPARE(spansText(found), spans);
    // The list in a span names those within their hours, so here it must be as long as the list of
    // cities.
    for (const Overlap::Span &span : found)
        QCOMPARE(span.inside.size(), cities.size());
}

void TestOverlap::namesTheBestSpanWhereNoneSuitsEveryone()
{
    const QList<Member> members = membersOf({u"Chatham"_s, u"Berlin"_s, u"Paris"_s});
    const qint64 from = utc(u"2027-01-04T00:00:00Z"_s);
    const auto best = Overlap::bestSpan(members, from, from + Overlap::searchLength);
    QVERIFY(best);
    // Berlin and Paris work 08:00 to 16:00 UTC; Chatham's day begins at 19:15.
    QCOMPARE(utcText(best->start) + u' ' + utcText(best->end), u"01-04T08:00 01-04T16:00"_s);
    // The list holds positions in members, counted from 0: Berlin and Paris, without Chatham at 0.
    // The extra parentheses keep the comma from splitting the macro's arguments.
    QCOMPARE(best->inside, (QList<int>{1, 2}));
    QCOMPARE(Overlap::noSpanLine(best, members, CountBasis::Basis::Utc),
             u"no span within 7 days suits everyone; the most, 2 of 3 (Berlin, Paris): "
             "2027-01-04@333.33 to @666.67 · 08:00 to 16:00 UTC · Berlin 09:00 to 17:00 · "
             "Paris 09:00 to 17:00"_s);
}

void TestOverlap::stepsToTheNextAndPreviousSpan_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("holding");

    QTest::newRow("before the day's span")
        << u"2027-03-29T10:00:00Z"_s << u"03-29T13:00"_s << u"03-28T13:00"_s << QString();
    QTest::newRow("within it: the next day's, and its own start")
        << u"2027-03-29T14:00:00Z"_s << u"03-30T13:00"_s << u"03-29T13:00"_s
        << u"03-29T13:00 03-29T15:00"_s;
    // Both steps leave out the moment itself. Standing on a start, next and previous give the
    // neighbouring days' spans, so repeated steps do not get stuck, though the span does hold its
    // own start.
    QTest::newRow("at its start") << u"2027-03-29T13:00:00Z"_s << u"03-30T13:00"_s
                                  << u"03-28T13:00"_s << u"03-29T13:00 03-29T15:00"_s;
    QTest::newRow("at its end, which is outside")
        << u"2027-03-29T15:00:00Z"_s << u"03-30T13:00"_s << u"03-29T13:00"_s << QString();
}

void TestOverlap::stepsToTheNextAndPreviousSpan()
{
    QFETCH(QString, moment);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    QFETCH(QString, holding);
    const QList<Member> members = membersOf({u"Berlin"_s, u"New York"_s});
    const qint64 at = utc(moment);
    // Both steps are dereferenced unchecked, which relies on Berlin and New York sharing hours
    // within the search on either side of these moments.
    QCOMPARE(utcText(*Overlap::nextStart(members, at)), next);
    QCOMPARE(utcText(*Overlap::previousStart(members, at)), previous);
    const auto span = Overlap::spanAt(members, at);
    QCOMPARE(span ? utcText(span->start) + u' ' + utcText(span->end) : QString(), holding);
    // A pair that never meets gives no start in either direction: the search has an end and
    // reports nothing found.
    QVERIFY(!Overlap::nextStart(membersOf({u"Chatham"_s, u"Berlin"_s}), at));
    QVERIFY(!Overlap::previousStart(membersOf({u"Chatham"_s, u"Berlin"_s}), at));
}

void TestOverlap::writesASpanInOneLine_data()
{
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("basis");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("until");

    QTest::newRow("Berlin and New York")
        << QStringList{u"Berlin"_s, u"New York"_s} << u"2027-03-29T00:00:00Z"_s
        << int(CountBasis::Basis::Utc)
        << u"2027-03-29@541.67 to @625 · 13:00 to 15:00 UTC · Berlin 15:00 to 17:00 · New York "
           "09:00 to 11:00"_s
        << u"suits everyone until @625 · 15:00 UTC"_s;
    // Biel Mean Time is an hour ahead of UTC, so 13:00 UTC counts as 14:00, or 583.33. The end,
    // 16:00, is 666.666..., cut to 666.66 on this basis, where the UTC rows round 541.666... to
    // 541.67.
    QTest::newRow("on Biel Mean Time")
        << QStringList{u"Berlin"_s, u"New York"_s} << u"2027-03-29T00:00:00Z"_s
        << int(CountBasis::Basis::BielMeanTime)
        << u"2027-03-29@583.33 BMT to @666.66 BMT · 13:00 to 15:00 UTC · Berlin 15:00 to 17:00 · "
           "New York 09:00 to 11:00"_s
        << u"suits everyone until @666.66 BMT · 15:00 UTC"_s;
    // The search starts at 04:00, after the span that runs over midnight has ended, so the first
    // span found is a whole one. Its end falls on the next UTC day and gets a date of its own,
    // which the shorter "until" text leaves out.
    QTest::newRow("past UTC's midnight")
        << QStringList{u"Auckland"_s, u"Honolulu"_s} << u"2027-01-04T04:00:00Z"_s
        << int(CountBasis::Basis::Utc)
        << u"2027-01-04@833.33 to 2027-01-05@125 · 20:00 to 03:00 UTC · Auckland 09:00 to 16:00 "
           "· Honolulu 10:00 to 17:00"_s
        << u"suits everyone until @125 · 03:00 UTC"_s;
    // 01:00 in Tokyo is already the next local day, so a weekday stands before it. Day 2 is
    // Tuesday, 5 January 2027, and its short name comes from the default locale, as the expected
    // text must.
    QTest::newRow("a night shift into the next day")
        << QStringList{u"Berlin"_s, u"Tokyo 22-6"_s} << u"2027-01-04T00:00:00Z"_s
        << int(CountBasis::Basis::Utc)
        << u"2027-01-04@541.67 to @666.67 · 13:00 to 16:00 UTC · Berlin 14:00 to 17:00 · Tokyo "
           "22:00 to %1 01:00"_s.arg(QLocale().dayName(2, QLocale::ShortFormat))
        << u"suits everyone until @666.67 · 16:00 UTC"_s;
}

void TestOverlap::writesASpanInOneLine()
{
    QFETCH(QStringList, cities);
    QFETCH(QString, from);
    QFETCH(int, basis);
    QFETCH(QString, line);
    QFETCH(QString, until);
    const QList<Member> members = membersOf(cities);
    const qint64 start = utc(from);
    const auto spans = Overlap::everyoneSpans(members, start, start + Overlap::searchLength);
    QVERIFY(!spans.isEmpty());
    // The table carries the basis as an int, which is turned back into the enum here.
    const auto on = CountBasis::Basis(basis);
    QCOMPARE(Overlap::spanLine(spans.constFirst(), members, on), line);
    QCOMPARE(Overlap::untilText(spans.constFirst(), on), until);
}

QTEST_GUILESS_MAIN(TestOverlap)
#include "tst_overlap.moc"
