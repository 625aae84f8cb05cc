/*
 * Tests the clock's readings and summer shifts under time zones set through the TZ environment
 * variable. A test that needs a zone sets TZ and calls Clock::reloadTimeZone before it asks for a
 * reading, because the variable and the C library's rules belong to the whole process; init and
 * cleanup save and restore them around each row. A reading gives the time of day, the date and the
 * shift from standard time, while Clock::shiftsOn gives the shifts of one day, asked for by wall
 * time or by UTC time. The results are held against tables, against UTC and against the clock
 * itself, run minute by minute.
 */
#include "beat.h"
#include "clock.h"
#include "utcmoment.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The count at a moment, as the window computes it from the clock's
// reading under the time zone the C library holds.
std::optional<std::int16_t> countAt(std::time_t moment, double offset)
{
    // The reading depends on the zone loaded last, so useTimeZone has to come first. The offset is
    // in minutes and the shift in seconds, and both are taken off the time: Berlin's 14:00 in July
    // less 60 minutes and 3600 seconds is 12:00, count 500.
    const Clock::Reading reading = Clock::readingAt(moment);
    const QTime time = reading.timeOfDay;
    return Beat::beatCount(time.hour(), time.minute(), time.second(), offset,
                           reading.summerShiftSeconds);
}

// The count the whole world shares at that moment: the one of UTC.
std::optional<std::int16_t> utcCountAt(std::time_t moment)
{
    std::tm utc{};
    // gmtime_r works in UTC whatever TZ says, so this count does not depend on the zone or the
    // shift under test.
    gmtime_r(&moment, &utc);
    return Beat::beatCount(utc.tm_hour, utc.tm_min, utc.tm_sec, 0);
}

} // namespace

// Qt Test calls init before and cleanup after each row, also when the row has failed, so the zone
// one row sets does not reach the next.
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
    void shiftAtATimeTypedForTheDay_data();
    void shiftAtATimeTypedForTheDay();
    void shiftAtEachTimeIsTheOneTheClockShowsFirst_data();
    void shiftAtEachTimeIsTheOneTheClockShowsFirst();
    void shiftAtTheMomentOfACount_data();
    void shiftAtTheMomentOfACount();
    void theReadingsDayIsTheClicks_data();
    void theReadingsDayIsTheClicks();
    void reloadLeavesTheTimeZoneSettingAsItWas_data();
    void reloadLeavesTheTimeZoneSettingAsItWas();
    void reloadTakesEveryChangeOfTheFile_data();
    void reloadTakesEveryChangeOfTheFile();
    void nowIsTheClocks();

private:
    void useTimeZone(const char *zone);

    QByteArray m_savedZone;
    // Tells an unset TZ from an empty one, which the saved text alone would not: the C library
    // takes the system's zone for the first and UTC for the second.
    bool m_hadZone = false;
};

void TestClock::init()
{
    m_hadZone = qEnvironmentVariableIsSet("TZ");
    m_savedZone = qgetenv("TZ");
}

void TestClock::cleanup()
{
    if (m_hadZone)
        qputenv("TZ", m_savedZone);
    else
        qunsetenv("TZ");
    // The C library holds on to the rules it has read, so the restored variable takes effect with
    // this reload.
    Clock::reloadTimeZone();
}

// The order matters: the reload reads TZ, so the variable has to be set first.
void TestClock::useTimeZone(const char *zone)
{
    qputenv("TZ", zone);
    Clock::reloadTimeZone();
}

// In each row the count is the time shown less the offset and the shift. Sydney in December: 15:08
// less 600 minutes and 3600 seconds is 04:08, and 14880 / 86.4 = 172.2 gives 172. In Casablanca
// the negative shift cancels the 60 minutes, so 12:00 stays 12:00 and gives 500.
void TestClock::countsFromTheLocationsStandardTime_data()
{
    QTest::addColumn<QByteArray>("systemZone");
    QTest::addColumn<QString>("momentUtc");
    QTest::addColumn<double>("offset");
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
    QFETCH(double, offset);
    QFETCH(QTime, clockShows);
    QFETCH(int, shift);
    QFETCH(int, count);

    useTimeZone(systemZone.constData());
    const std::time_t moment = utcMoment(momentUtc);
    const Clock::Reading reading = Clock::readingAt(moment);
    QCOMPARE(reading.timeOfDay, clockShows);
    QCOMPARE(reading.summerShiftSeconds, shift);
    QCOMPARE(countAt(moment, offset), std::int16_t(count));
    // A city of the computer's own time zone shows the count of the whole world.
    QCOMPARE(countAt(moment, offset), utcCountAt(moment));
}

void TestClock::runsOnWithoutAStepAcrossTheSwitch_data()
{
    QTest::addColumn<QString>("switchUtc");
    QTest::newRow("into summer time") << u"2026-03-29T01:00:00Z"_s;
    QTest::newRow("out of summer time") << u"2026-10-25T01:00:00Z"_s;
}

// Goes second by second from 00:30 to 01:30 UTC, while the count climbs from 21 to 62. A shift
// that changed too early or too late would make it jump by about 42, the beats of an hour. UTC's
// midnight, where the count falls back to 0, lies outside the stretch.
void TestClock::runsOnWithoutAStepAcrossTheSwitch()
{
    QFETCH(QString, switchUtc);
    useTimeZone("Europe/Berlin");
    const std::time_t switchMoment = utcMoment(switchUtc);
    auto previous = countAt(switchMoment - 1800, 60);
    QVERIFY(previous);
    for (std::time_t moment = switchMoment - 1799; moment <= switchMoment + 1800; ++moment) {
        const auto count = countAt(moment, 60);
        QVERIFY(count);
        // A beat lasts 86.4 seconds, so from one second to the next the count stays as it is or
        // goes up by one.
        if (*count - *previous > 1 || *count < *previous)
            QFAIL(qPrintable(u"%1 then %2 at %3"_s.arg(*previous).arg(*count).arg(moment)));
        // A count that ran on smoothly but an hour off would pass the check above and fails here.
        if (count != utcCountAt(moment))
            QFAIL(qPrintable(u"%1 at %2 is not the world's count"_s.arg(*count).arg(moment)));
        previous = count;
    }
}

// wallSeconds is the time as the clock is read, not the time elapsed since midnight: 14:00 is
// 50400 even on a day of 23 hours. A time the clock shows twice has the shift of its first
// showing, and a time it skips has the shift from before the switch.
void TestClock::shiftAtATimeTypedForTheDay_data()
{
    QTest::addColumn<QByteArray>("systemZone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("wallSeconds");
    QTest::addColumn<int>("shift");

    const QDate intoSummer(2026, 3, 29);
    const QDate outOfSummer(2026, 10, 25);
    // Hours past 23 are not brought back into the day: at(26, 0) is 93600, which is 02:00 on the
    // day after.
    const auto at = [](int hours, int minutes) { return hours * 3600.0 + minutes * 60.0; };
    QTest::newRow("Berlin, spring, before the switch")
        << "Europe/Berlin"_ba << intoSummer << at(1, 30) << 0;
    QTest::newRow("Berlin, spring, skipped: the shift before")
        << "Europe/Berlin"_ba << intoSummer << at(2, 30) << 0;
    // The clock goes from 01:59:59 straight to 03:00:00, so 03:00 exactly is the first time with
    // the new shift.
    QTest::newRow("Berlin, spring, the switch's first minute")
        << "Europe/Berlin"_ba << intoSummer << at(3, 0) << 3600;
    QTest::newRow("Berlin, spring, afternoon")
        << "Europe/Berlin"_ba << intoSummer << at(14, 0) << 3600;
    QTest::newRow("Berlin, autumn, before the switch")
        << "Europe/Berlin"_ba << outOfSummer << at(1, 30) << 3600;
    QTest::newRow("Berlin, autumn, twice: the first")
        << "Europe/Berlin"_ba << outOfSummer << at(2, 30) << 3600;
    QTest::newRow("Berlin, autumn, after the switch")
        << "Europe/Berlin"_ba << outOfSummer << at(3, 0) << 0;
    QTest::newRow("Berlin, autumn, afternoon")
        << "Europe/Berlin"_ba << outOfSummer << at(14, 0) << 0;
    QTest::newRow("Berlin, a summer day")
        << "Europe/Berlin"_ba << QDate(2026, 7, 15) << at(2, 30) << 3600;
    QTest::newRow("Berlin, a winter day")
        << "Europe/Berlin"_ba << QDate(2026, 1, 15) << at(14, 0) << 0;
    // The user may type a half or a minus: the time lies within the day
    // or before it, and still has a shift.
    QTest::newRow("Berlin, spring, half an hour")
        << "Europe/Berlin"_ba << intoSummer << 0.5 * 3600 << 0;
    QTest::newRow("Berlin, spring, a fraction of a second after three")
        << "Europe/Berlin"_ba << intoSummer << at(3, 0) + 0.25 << 3600;
    // -3600 is 23:00 on 24 October, before the switch, so the day's later winter shift does not
    // apply.
    QTest::newRow("Berlin, autumn, an hour before midnight")
        << "Europe/Berlin"_ba << outOfSummer << -3600.0 << 3600;
    QTest::newRow("Berlin, spring, past the day")
        << "Europe/Berlin"_ba << intoSummer << at(26, 0) << 3600;
    QTest::newRow("Berlin, hours of minus a million")
        << "Europe/Berlin"_ba << intoSummer << -3.6e9 << 3600;
    // Havana switches at midnight: the day begins in the gap, or twice.
    QTest::newRow("Havana, spring, skipped midnight")
        << "America/Havana"_ba << QDate(2026, 3, 8) << at(0, 30) << 0;
    // The clock goes from midnight straight to 01:00 on this day, so the 00:30 above lies in the
    // gap and keeps 0, while 01:30 is on summer time.
    QTest::newRow("Havana, spring, after the switch")
        << "America/Havana"_ba << QDate(2026, 3, 8) << at(1, 30) << 3600;
    QTest::newRow("Havana, autumn, twice after midnight: the first")
        << "America/Havana"_ba << QDate(2026, 11, 1) << at(0, 30) << 3600;
    QTest::newRow("Sydney, autumn, twice: the first")
        << "Australia/Sydney"_ba << QDate(2026, 4, 5) << at(2, 30) << 3600;
    QTest::newRow("Sydney, spring, skipped: the shift before")
        << "Australia/Sydney"_ba << QDate(2026, 10, 4) << at(2, 30) << 0;
    // Morocco puts the clock back for Ramadan, and forward after it.
    QTest::newRow("Casablanca, into Ramadan, twice: the first")
        << "Africa/Casablanca"_ba << QDate(2026, 2, 15) << at(2, 30) << 0;
    // The shift before this switch is the -3600 of Ramadan, so a skipped time does not simply get
    // 0.
    QTest::newRow("Casablanca, out of Ramadan, skipped: the shift before")
        << "Africa/Casablanca"_ba << QDate(2026, 3, 22) << at(2, 30) << -3600;
    QTest::newRow("UTC") << "UTC"_ba << intoSummer << at(2, 30) << 0;
}

void TestClock::shiftAtATimeTypedForTheDay()
{
    QFETCH(QByteArray, systemZone);
    QFETCH(QDate, date);
    QFETCH(double, wallSeconds);
    QFETCH(int, shift);

    useTimeZone(systemZone.constData());
    // shiftsOn works under the zone loaded at that moment, so the line above has to come first.
    QCOMPARE(Clock::shiftsOn(date).atWallTime(wallSeconds), shift);
}

void TestClock::shiftAtEachTimeIsTheOneTheClockShowsFirst_data()
{
    QTest::addColumn<QByteArray>("systemZone");
    QTest::addColumn<QDate>("date");
    QTest::newRow("Berlin, into summer time") << "Europe/Berlin"_ba << QDate(2026, 3, 29);
    QTest::newRow("Berlin, out of summer time") << "Europe/Berlin"_ba << QDate(2026, 10, 25);
    QTest::newRow("Havana, into summer time") << "America/Havana"_ba << QDate(2026, 3, 8);
    QTest::newRow("Havana, out of summer time") << "America/Havana"_ba << QDate(2026, 11, 1);
    QTest::newRow("Sydney, out of summer time") << "Australia/Sydney"_ba << QDate(2026, 4, 5);
    QTest::newRow("Casablanca, into Ramadan") << "Africa/Casablanca"_ba << QDate(2026, 2, 15);
}

// Finds the answer a second way: it lets the clock run through the days around the date, notes the
// shift at each minute shown, and then asks shiftsOn for those same minutes.
void TestClock::shiftAtEachTimeIsTheOneTheClockShowsFirst()
{
    QFETCH(QByteArray, systemZone);
    QFETCH(QDate, date);
    useTimeZone(systemZone.constData());

    // Every minute the clock shows that day, with the shift it shows it on
    // first; a time it never shows is left out.
    const std::time_t utcMidnight = std::time_t(date.startOfDay(Qt::UTC).toSecsSinceEpoch());
    QMap<int, int> firstShift;
    // Two days on either side of UTC's midnight hold the whole local day, since a zone's clock is
    // less than a day from UTC. The moments go upward, so a time is first met at its earlier
    // showing, and the test with contains keeps a repeated hour from replacing that entry.
    for (std::time_t moment = utcMidnight - 2 * 86400; moment < utcMidnight + 2 * 86400;
         moment += 60) {
        const Clock::Reading reading = Clock::readingAt(moment);
        if (reading.date == date && !firstShift.contains(reading.timeOfDay.msecsSinceStartOfDay()))
            firstShift.insert(reading.timeOfDay.msecsSinceStartOfDay(), reading.summerShiftSeconds);
    }
    // A day that skips an hour shows 1380 different minutes; one that repeats an hour shows 1440,
    // as the map holds each just once. Without this check an empty map would let the loop below
    // pass.
    QVERIFY(firstShift.size() >= 23 * 60);
    const DayShifts shifts = Clock::shiftsOn(date);
    for (auto it = firstShift.cbegin(); it != firstShift.cend(); ++it) {
        // The keys are milliseconds since midnight and atWallTime takes seconds.
        const int shift = shifts.atWallTime(it.key() / 1000.0);
        if (shift != it.value())
            QFAIL(qPrintable(u"%1 at %2, the clock shows %3"_s.arg(shift)
                                 .arg(QTime::fromMSecsSinceStartOfDay(it.key()).toString())
                                 .arg(it.value())));
    }
}

// utcSeconds counts from UTC's midnight of the date, not from Berlin's, so 43200 is 12:00 UTC. A
// moment in UTC comes once, so there is no skipped or repeated time to settle here.
void TestClock::shiftAtTheMomentOfACount_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("utcSeconds");
    QTest::addColumn<int>("shift");

    // Berlin's clocks go forward at 01:00 UTC and back at 01:00 UTC.
    const QDate intoSummer(2026, 3, 29);
    const QDate outOfSummer(2026, 10, 25);
    QTest::newRow("spring, UTC midnight") << intoSummer << qint64(0) << 0;
    QTest::newRow("spring, the second before the switch") << intoSummer << qint64(3599) << 0;
    // The second of the switch itself has the new shift: 3599 still gives 0.
    QTest::newRow("spring, the switch") << intoSummer << qint64(3600) << 3600;
    QTest::newRow("spring, UTC noon") << intoSummer << qint64(43200) << 3600;
    QTest::newRow("autumn, the second before the switch") << outOfSummer << qint64(3599) << 3600;
    QTest::newRow("autumn, UTC noon") << outOfSummer << qint64(43200) << 0;
    // A negative count reaches back before UTC's midnight: -3600 is 23:00 UTC on 24 October, two
    // hours before the clocks go back.
    QTest::newRow("autumn, a negative count, the evening before")
        << outOfSummer << qint64(-3600) << 3600;
    QTest::newRow("a winter day") << QDate(2026, 1, 15) << qint64(43200) << 0;
}

void TestClock::shiftAtTheMomentOfACount()
{
    QFETCH(QDate, date);
    QFETCH(qint64, utcSeconds);
    QFETCH(int, shift);

    useTimeZone("Europe/Berlin");
    QCOMPARE(Clock::shiftsOn(date).atUtcTime(utcSeconds), shift);
}

void TestClock::theReadingsDayIsTheClicks_data()
{
    QTest::addColumn<QString>("clickUtc");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("shiftAtTheClick");
    QTest::addColumn<int>("shiftThatAfternoon");

    QTest::newRow("01:30 on the day summer time begins")
        << u"2026-03-29T00:30:00Z"_s << QDate(2026, 3, 29) << 0 << 3600;
    // The date has to be the one on Berlin's clock: 23:30 UTC on the 24th is already 01:30 on the
    // 25th there.
    QTest::newRow("01:30 on the day summer time ends")
        << u"2026-10-24T23:30:00Z"_s << QDate(2026, 10, 25) << 3600 << 0;
    QTest::newRow("late on the evening before the switch")
        << u"2026-03-28T22:30:00Z"_s << QDate(2026, 3, 28) << 0 << 0;
}

void TestClock::theReadingsDayIsTheClicks()
{
    QFETCH(QString, clickUtc);
    QFETCH(QDate, date);
    QFETCH(int, shiftAtTheClick);
    QFETCH(int, shiftThatAfternoon);

    useTimeZone("Europe/Berlin");
    const Clock::Reading reading = Clock::readingAt(utcMoment(clickUtc));
    QCOMPARE(reading.date, date);
    QCOMPARE(reading.summerShiftSeconds, shiftAtTheClick);
    // The reading knows its day, so a time typed for the afternoon gets the shift of its own hour
    // and not the one at the click. For a click at 01:30 on 29 March these are 3600 and 0.
    QCOMPARE(reading.shiftsOfDay().atWallTime(14 * 3600.0), shiftThatAfternoon);
}

// sameRulesAs is the TZ setting whose clock the row has to match; a null one stands for TZ unset,
// which isNull tells apart below.
void TestClock::reloadLeavesTheTimeZoneSettingAsItWas_data()
{
    QTest::addColumn<QByteArray>("systemZone");
    QTest::addColumn<QByteArray>("sameRulesAs");
    // The system's zone file, read again at each reload, gives the same
    // clock as no TZ at all.
    QTest::newRow("the system's zone file") << ":/etc/localtime"_ba << QByteArray();
    QTest::newRow("the system's zone file, no colon") << "/etc/localtime"_ba << QByteArray();
    QTest::newRow("a zone of its own") << "Asia/Kolkata"_ba
                                       << "Asia/Kolkata"_ba;
    QTest::newRow("a zone of its own, with a colon") << ":Asia/Kolkata"_ba
                                                     << "Asia/Kolkata"_ba;
}

void TestClock::reloadLeavesTheTimeZoneSettingAsItWas()
{
    QFETCH(QByteArray, systemZone);
    QFETCH(QByteArray, sameRulesAs);

    if (sameRulesAs.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", sameRulesAs);
    Clock::reloadTimeZone();
    const std::time_t moment = utcMoment(u"2026-07-15T12:00:00Z"_s);
    // Taken before TZ changes, so that it holds what the clock shows under the setting to match.
    const Clock::Reading expected = Clock::readingAt(moment);

    useTimeZone(systemZone.constData());
    QCOMPARE(qgetenv("TZ"), systemZone);
    // This reload finds the same TZ text as the one before. The text has to come through both
    // unchanged, colon included, and the clock has to keep the zone's rules.
    Clock::reloadTimeZone();
    QCOMPARE(qgetenv("TZ"), systemZone);
    QCOMPARE(Clock::readingAt(moment).timeOfDay, expected.timeOfDay);
    QCOMPARE(Clock::readingAt(moment).summerShiftSeconds, expected.summerShiftSeconds);
}

// TZ names one path throughout and the file changes within a single second, so neither the setting
// nor a file time in whole seconds shows that the rules are new.
void TestClock::reloadTakesEveryChangeOfTheFile_data()
{
    QTest::addColumn<QByteArray>("colon");
    QTest::addColumn<QStringList>("zones");
    QTest::addColumn<bool>("wholeSecond");
    // Each file is written in place and given a time of change in one and
    // the same second; "FIFO" puts one in the file's place.
    QTest::newRow("rewritten in the same second")
        << ":"_ba << QStringList{u"Europe/Berlin"_s, u"America/New_York"_s} << false;
    QTest::newRow("rewritten at a whole second, as cp -p from the zone database")
        << QByteArray() << QStringList{u"Europe/Berlin"_s, u"America/New_York"_s} << true;
    QTest::newRow("rewritten twice within one second")
        << ":"_ba << QStringList{u"Europe/Berlin"_s, u"America/New_York"_s, u"Asia/Tokyo"_s}
        << false;
    QTest::newRow("a FIFO in its place, then a file again")
        << ":"_ba << QStringList{u"Europe/Berlin"_s, u"FIFO"_s, u"America/New_York"_s} << false;
}

void TestClock::reloadTakesEveryChangeOfTheFile()
{
    QFETCH(QByteArray, colon);
    QFETCH(QStringList, zones);
    QFETCH(bool, wholeSecond);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"localtime"_s);
    const QByteArray tz = colon + QFile::encodeName(path);
    // Set once and not again in the loop, so each later change has to be noticed through the file
    // alone.
    qputenv("TZ", tz);
    const std::time_t moment = utcMoment(u"2026-07-15T12:00:00Z"_s);
    // Read once, so that the file times of all steps fall in this same second however long the
    // test takes.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    for (qsizetype step = 0; step < zones.size(); ++step) {
        const QString &zone = zones[step];
        QFile file(path);
        if (zone == u"FIFO"_s) {
            // mkfifo fails where something stands at the path already, so the file goes first.
            // Opening a FIFO that has no writer makes a plain read wait, and a reload that did so
            // would hang the test.
            QVERIFY(file.remove());
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // The FIFO has to go, because opening it to write would wait for a reader. At step 0,
            // value(-1) gives an empty string and is no access out of range.
            if (zones.value(step - 1) == u"FIFO"_s)
                QVERIFY(file.remove());
            QFile rules(u"/usr/share/zoneinfo/"_s + zone);
            QVERIFY(rules.open(QIODevice::ReadOnly));
            // WriteOnly empties the file and fills it in place, so the path keeps the same file
            // instead of getting a new one.
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(rules.readAll()), rules.size());
            file.close();
            // The steps get 100, 200 and 300 milliseconds, which differ just below the second;
            // with wholeSecond they all get the very same time.
            const qint64 milliseconds = wholeSecond ? 0 : 100 * (step + 1);
            // setFileTime needs an open file, and ReadWrite opens it without emptying it. The
            // written data went out with the close above, so no late write moves the time on
            // again.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(second * 1000 + milliseconds),
                                     QFileDevice::FileModificationTime));
            file.close();
        }
        Clock::reloadTimeZone();
        // QTimeZone finds the rules by the zone's name and not through TZ, so what is expected
        // does not depend on the file under test. A FIFO holds no rules, and the clock has to
        // stand at UTC then.
        const QTimeZone expected =
            zone == u"FIFO"_s ? QTimeZone::utc() : QTimeZone(zone.toLatin1());
        QCOMPARE(Clock::readingAt(moment).timeOfDay,
                 QDateTime::fromSecsSinceEpoch(moment, expected).time());
        // The setting has to be the given one after each step with a file, also when the step
        // before was the FIFO. At the FIFO itself it is not checked.
        if (zone != u"FIFO"_s)
            QCOMPARE(qgetenv("TZ"), tz);
    }
}

void TestClock::nowIsTheClocks()
{
    // secsTo does not cross midnight: from 23:59:59 to 00:00:00 it gives -86399, which is why a
    // distance of 86399 passes as one second.
    const int apart = Clock::now().timeOfDay.secsTo(QTime::currentTime());
    // At most a second apart, also across midnight.
    QVERIFY2(qAbs(apart) <= 1 || qAbs(apart) >= 86399, qPrintable(QString::number(apart)));
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
