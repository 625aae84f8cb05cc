/*
 * Checks that the beat count worked out from the C library's local clock agrees with the count
 * worked out from UTC for the same moment. A row sets TZ and has the zone reloaded, turns an ISO
 * text into a moment and reads the clock there; the count from that reading is held against a
 * fixed number and against UTC. The zone is state of the whole process, so init saves it and
 * cleanup puts it back around each row. The switch test walks second by second through the hour
 * around a change of summer time.
 */
#include "beat.h"
#include "clock.h"

#include <QDateTime>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The trailing Z in the rows' texts makes Qt read them as UTC, so the moment does not depend on
// the TZ a test has set.
std::time_t utcMoment(const QString &isoUtc)
{
    const QDateTime moment = QDateTime::fromString(isoUtc, Qt::ISODate);
    Q_ASSERT(moment.isValid());
    return std::time_t(moment.toSecsSinceEpoch());
}

// The count at a moment, as the window computes it from the clock's
// reading under the zone the C library holds.
std::optional<std::int16_t> countAt(std::time_t moment, double zone)
{
    // zone is the standard offset in minutes and the reading brings the summer shift in seconds;
    // both come off the clock time. Berlin's 14:00 in July less 3600 s and 60 min is 12:00, count
    // 500.
    const Clock::Reading reading = Clock::readingAt(moment);
    const QTime time = reading.timeOfDay;
    return Beat::beatCount(time.hour(), time.minute(), time.second(), zone,
                           reading.summerShiftSeconds);
}

// The count the whole world shares at that moment: the one of UTC.
std::optional<std::int16_t> utcCountAt(std::time_t moment)
{
    // With zone 0 and no shift passed, the local clock plays no part: 13:00 UTC is 780 of 1440
    // minutes, 541.67 thousandths of the day, count 542.
    std::tm utc{};
    gmtime_r(&moment, &utc);
    return Beat::beatCount(utc.tm_hour, utc.tm_min, utc.tm_sec, 0);
}

} // namespace

class TestClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void countsFromTheLocationsStandardTime_data();
    void countsFromTheLocationsStandardTime();
    void runsOnWithoutAStepAcrossTheSwitch_data();
    void runsOnWithoutAStepAcrossTheSwitch();
    void nowIsTheClocks();

private:
    void useZone(const char *zone);

    QByteArray m_savedZone;
    bool m_hadZone = false;
};

void TestClock::init()
{
    // qgetenv gives an empty text both for an unset TZ and for an empty one, and the C library
    // treats the two differently, so the flag is kept apart.
    m_hadZone = qEnvironmentVariableIsSet("TZ");
    m_savedZone = qgetenv("TZ");
}

void TestClock::cleanup()
{
    if (m_hadZone)
        qputenv("TZ", m_savedZone);
    else
        qunsetenv("TZ");
    // The C library may go on with the zone it last loaded, so a changed TZ needs this call.
    Clock::reloadZone();
}

void TestClock::useZone(const char *zone)
{
    qputenv("TZ", zone);
    Clock::reloadZone();
}

void TestClock::countsFromTheLocationsStandardTime_data()
{
    QTest::addColumn<QByteArray>("systemZone");
    QTest::addColumn<QString>("momentUtc");
    QTest::addColumn<double>("zone");
    QTest::addColumn<QTime>("clockShows");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("count");

    QTest::newRow("Berlin in January")
        << "Europe/Berlin"_ba << u"2026-01-15T13:00:00Z"_s << 60.0 << QTime(14, 0) << 0 << 542;
    QTest::newRow("Berlin in July")
        << "Europe/Berlin"_ba << u"2026-07-15T12:00:00Z"_s << 60.0 << QTime(14, 0) << 3600 << 500;
    // Irish winter time is the zone's "daylight-saving" one; its clock
    // stands at the standard time all the same.
    QTest::newRow("Dublin in January")
        << "Europe/Dublin"_ba << u"2026-01-15T14:00:00Z"_s << 0.0 << QTime(14, 0) << 0 << 583;
    QTest::newRow("Dublin in July")
        << "Europe/Dublin"_ba << u"2026-07-15T13:00:00Z"_s << 0.0 << QTime(14, 0) << 3600 << 542;
    // 15:08 less the summer hour and 600 minutes is 04:08 UTC, 248 of 1440 minutes: 172.2, count
    // 172.
    QTest::newRow("Sydney in December") << "Australia/Sydney"_ba << u"2026-12-22T04:08:00Z"_s
                                        << 600.0 << QTime(15, 8) << 3600 << 172;
    QTest::newRow("Sydney in June")
        << "Australia/Sydney"_ba << u"2026-06-15T04:00:00Z"_s << 600.0 << QTime(14, 0) << 0 << 167;
    QTest::newRow("New York in July") << "America/New_York"_ba << u"2026-07-15T18:00:00Z"_s
                                      << -300.0 << QTime(14, 0) << 3600 << 750;
    QTest::newRow("Kolkata, no summer time")
        << "Asia/Kolkata"_ba << u"2026-07-15T08:30:00Z"_s << 330.0 << QTime(14, 0) << 0 << 354;
    // Morocco puts its clock back for Ramadan: a shift below nothing.
    QTest::newRow("Casablanca in Ramadan") << "Africa/Casablanca"_ba << u"2026-03-01T12:00:00Z"_s
                                           << 60.0 << QTime(12, 0) << -3600 << 500;
    // With no rule for summer time at all, the clock is taken as it is.
    QTest::newRow("UTC") << "UTC"_ba << u"2026-07-15T12:00:00Z"_s << 0.0 << QTime(12, 0) << 0
                         << 500;
}

void TestClock::countsFromTheLocationsStandardTime()
{
    QFETCH(QByteArray, systemZone);
    QFETCH(QString, momentUtc);
    QFETCH(double, zone);
    QFETCH(QTime, clockShows);
    QFETCH(int, shift);
    QFETCH(int, count);

    useZone(systemZone.constData());
    const std::time_t moment = utcMoment(momentUtc);
    const Clock::Reading reading = Clock::readingAt(moment);
    QCOMPARE(reading.timeOfDay, clockShows);
    QCOMPARE(reading.summerShiftSeconds, shift);
    QCOMPARE(countAt(moment, zone), std::int16_t(count));
    // A city of the computer's own zone shows the count of the whole world.
    QCOMPARE(countAt(moment, zone), utcCountAt(moment));
}

void TestClock::runsOnWithoutAStepAcrossTheSwitch_data()
{
    QTest::addColumn<QString>("switchUtc");
    QTest::newRow("into summer time") << u"2026-03-29T01:00:00Z"_s;
    QTest::newRow("out of summer time") << u"2026-10-25T01:00:00Z"_s;
}

void TestClock::runsOnWithoutAStepAcrossTheSwitch()
{
    QFETCH(QString, switchUtc);
    useZone("Europe/Berlin");
    const std::time_t switchMoment = utcMoment(switchUtc);
    auto previous = countAt(switchMoment - 1800, 60);
    QVERIFY(previous);
    // One count lasts 86.4 seconds, so from one second to the next it may stay or rise by one.
    // Leaving out the summer shift would make it jump by about 42, an hour's worth. The range runs
    // from 00:30 to 01:30 UTC, clear of midnight, where the count starts over and would look like
    // a step back.
    for (std::time_t moment = switchMoment - 1799; moment <= switchMoment + 1800; ++moment) {
        const auto count = countAt(moment, 60);
        QVERIFY(count);
        if (*count - *previous > 1 || *count < *previous)
            QFAIL(qPrintable(u"%1 then %2 at %3"_s.arg(*previous).arg(*count).arg(moment)));
        if (count != utcCountAt(moment))
            QFAIL(qPrintable(u"%1 at %2 is not the world's count"_s.arg(*count).arg(moment)));
        previous = count;
    }
}

void TestClock::nowIsTheClocks()
{
    // A reading of 23:59:59 followed by 00:00:00 gives -86399, which is why the far end of the
    // range is accepted too.
    const int apart = Clock::now().timeOfDay.secsTo(QTime::currentTime());
    // At most a second apart, also across midnight.
    QVERIFY2(qAbs(apart) <= 1 || qAbs(apart) >= 86399, qPrintable(QString::number(apart)));
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
