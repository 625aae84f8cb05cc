/*
 * Checks the search for the next second at which the count differs, together with the count itself
 * just before and just after it. Each row sets a time zone, reads the computer's clock at a UTC
 * moment, and hands that count to Clock::nextChange. The moment found is then read back through
 * the same clock, so a right time with a wrong count also fails. A second test passes in a clock
 * that stands still and expects the search to stop at its limit.
 */
#include "clock.h"
#include "scopedzone.h"
#include "utcmoment.h"

#include <QDateTime>
#include <QTest>

#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;

// When the count next changes, under the computer's time-zone rules that
// the test sets: the expected moments are worked out from the tz database
// with Python's zoneinfo, not by the program's own arithmetic.
class TestNextChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheNextChange_data();
    void findsTheNextChange();
    void aClockOfItsOwnIsReadInstead();
};

void TestNextChange::findsTheNextChange_data()
{
    QTest::addColumn<QByteArray>("timeZone");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("fromUtc");
    QTest::addColumn<int>("countThen");
    QTest::addColumn<QString>("changeUtc");
    QTest::addColumn<int>("countAfter");

    // The count is the standard-time day in beats of 86.4 s less the offset: 86399 / 86.4 - 41.67
    // = 958.32, so 958. One second later the local day restarts and 0 - 41.67 gives -42.
    QTest::newRow("Berlin, 23:59:59: midnight drops the count")
        << "Europe/Berlin"_ba << 60.0 << u"2026-12-24T22:59:59Z"_s << 958
        << u"2026-12-24T23:00:00Z"_s << -42;
    // The hour skipped by the local clock must not show in the count. 01:01:12 UTC is 3672 s,
    // exactly 42.5 beats, and still reads 42, so the change comes a second later.
    QTest::newRow("Berlin, across the switch to summer time")
        << "Europe/Berlin"_ba << 60.0 << u"2027-03-28T00:59:59Z"_s << 42
        << u"2027-03-28T01:01:13Z"_s << 43;
    QTest::newRow("Berlin, across the switch back")
        << "Europe/Berlin"_ba << 60.0 << u"2026-10-25T00:59:50Z"_s << 42
        << u"2026-10-25T01:01:13Z"_s << 43;
    QTest::newRow("Berlin, an afternoon") << "Europe/Berlin"_ba << 60.0 << u"2026-12-25T12:00:00Z"_s
                                          << 500 << u"2026-12-25T12:00:44Z"_s << 501;
    QTest::newRow("-210, 23:59:59 in winter")
        << "America/St_Johns"_ba << -210.0 << u"2026-12-25T03:29:59Z"_s << 1146
        << u"2026-12-25T03:30:00Z"_s << 146;
    // Summer time is taken out first: local midnight is 0 - 41.67 + 145.83 = 104.17, so 104, where
    // the winter row gets 146.
    QTest::newRow("-210, 23:59:59 in summer")
        << "America/St_Johns"_ba << -210.0 << u"2026-07-25T02:29:59Z"_s << 1104
        << u"2026-07-25T02:30:00Z"_s << 104;
    QTest::newRow("-210, an afternoon")
        << "America/St_Johns"_ba << -210.0 << u"2026-12-25T12:00:00Z"_s << 500
        << u"2026-12-25T12:00:44Z"_s << 501;
}

void TestNextChange::findsTheNextChange()
{
    QFETCH(QByteArray, timeZone);
    QFETCH(double, offset);
    QFETCH(QString, fromUtc);
    QFETCH(int, countThen);
    QFETCH(QString, changeUtc);
    QFETCH(int, countAfter);

    // Set before the first reading and held in a named local, so the zone covers each reading down
    // to the end of the test.
    const ScopedZone zone(timeZone.constData());
    const std::time_t from = utcMoment(fromUtc);
    const auto count = Clock::readingAt(from).beatCount(offset, CountBasis::Basis::Utc);
    QCOMPARE(count, std::optional<std::int16_t>(countThen));
    const std::time_t change = Clock::nextChange(from, count, offset, CountBasis::Basis::Utc);
    QCOMPARE(QDateTime::fromSecsSinceEpoch(change, Qt::UTC),
             QDateTime::fromSecsSinceEpoch(utcMoment(changeUtc), Qt::UTC));
    QCOMPARE(Clock::readingAt(change).beatCount(offset, CountBasis::Basis::Utc),
             std::optional<std::int16_t>(countAfter));
}

void TestNextChange::aClockOfItsOwnIsReadInstead()
{
    // A clock that stands still never changes the count: the wait is the
    // longest there is, read from that clock and not the computer's.
    const ScopedZone zone("UTC");
    const Clock::Reading noon{QTime(12, 0), 0};
    // One second before UTC midnight the computer's own count is about to drop, so a search that
    // ignored the given clock would end after 1 s instead of running to the limit.
    const std::time_t from = utcMoment(u"2026-12-25T23:59:59Z"_s);
    QCOMPARE(Clock::nextChange(from, noon.beatCount(0, CountBasis::Basis::Utc), 0,
                               CountBasis::Basis::Utc, [&](std::time_t) { return noon; }),
             from + Clock::longestCountWait);
}

QTEST_GUILESS_MAIN(TestNextChange)
#include "tst_nextchange.moc"
