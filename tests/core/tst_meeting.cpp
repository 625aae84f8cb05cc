/*
 * Checks how a meeting's moment is read from text and turned into a point in time by a city's
 * clock. readWhen() gives the written date, if there is one, with a count in hundredths of a beat
 * or a wall time; readWhenOrFault() gives the reason when the text cannot be read. momentOn()
 * takes that result, a date, and a frame of clock and offset to milliseconds since 1970, and
 * lineFault() and waitFault() judge the moment. Offsets are in minutes, and a clock's readings
 * take seconds, hence the divisions by 1000.
 */
#include "cityclock.h"
#include "localecheck.h"
#include "locations.h"
#include "meeting.h"
#include "numbers.h"

#include <QDateTime>
#include <QTest>

#include <optional>
#include <variant>

using namespace Qt::StringLiterals;
using Meeting::MomentFault;
using Meeting::When;
using Meeting::WhenFault;

// A test column must be of a type known to Qt's meta-type system, so the optionals used as columns
// are declared here.
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<MomentFault>)

// How a meeting's moment is read, and the moments a city's own clock gives
// for it; the expected moments are the tz database's by Python's zoneinfo.
class TestMeeting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test; some rows further down depend on the system locale's
    // decimal separator.
    void initTestCase() { checkTheGivenLocale(); }
    void readsTheForms_data();
    void readsTheForms();
    void refusesAnythingElse_data();
    void refusesAnythingElse();
    void namesWhatIsWrong_data();
    void namesWhatIsWrong();
    void countsCarriedIntoAnotherYear_data();
    void countsCarriedIntoAnotherYear();
    void everyNewYearCarriesAsTheWindowCounts();
    void refusesMomentsNoLineOrWaitCanTake_data();
    void refusesMomentsNoLineOrWaitCanTake();
    void momentsInACitysFrame_data();
    void momentsInACitysFrame();
    void readingsOfACitysClock_data();
    void readingsOfACitysClock();
    void tellsAZoneThatIsNotInstalled_data();
    void tellsAZoneThatIsNotInstalled();
};

// In the last two columns -1 stands for "not given". A count is in hundredths, so 541.67 is 54167,
// and a wall time is in milliseconds since midnight, so 14:00:30 is 14 * 3600000 + 30000 =
// 50430000. A row for @-0.01 would not work here: its count is -1 as well and would look like
// none.
void TestMeeting::readsTheForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QDate>>("date");
    QTest::addColumn<qint64>("centibeats");
    QTest::addColumn<qint64>("wallMilliseconds");

    // Empty, for a text without a written date. The rows with a weekday or tomorrow expect it too:
    // a day's name does not come back as a date.
    const std::optional<QDate> today;
    const std::optional<QDate> march28 = QDate(2027, 3, 28);
    QTest::newRow("a count") << u"@750"_s << today << qint64(75000) << qint64(-1);
    QTest::newRow("below 0") << u"@-392"_s << today << qint64(-39200) << qint64(-1);
    QTest::newRow("above 999") << u"@1100"_s << today << qint64(110000) << qint64(-1);
    QTest::newRow("hundredths") << u"@541.67"_s << today << qint64(54167) << qint64(-1);
    QTest::newRow("tenths") << u"@0.5"_s << today << qint64(50) << qint64(-1);
    QTest::newRow("a dated count") << u"2027-03-28@750"_s << march28 << qint64(75000) << qint64(-1);
    QTest::newRow("hours and minutes") << u"14:00"_s << today << qint64(-1) << qint64(50400000);
    QTest::newRow("and seconds") << u"23:59:59"_s << today << qint64(-1) << qint64(86399000);
    QTest::newRow("a date and a space")
        << u"2027-03-28 00:00"_s << march28 << qint64(-1) << qint64(0);
    QTest::newRow("a date and a T")
        << u"2027-03-28T14:00:30"_s << march28 << qint64(-1) << qint64(50430000);
    QTest::newRow("a date, a space and a count")
        << u"2027-03-28 @750"_s << march28 << qint64(75000) << qint64(-1);
    QTest::newRow("a date, a T and a count")
        << u"2027-03-28T@750"_s << march28 << qint64(75000) << qint64(-1);
    QTest::newRow("a weekday and a count")
        << u"sunday@750"_s << today << qint64(75000) << qint64(-1);
    QTest::newRow("tomorrow and a time")
        << u"tomorrow 14:00"_s << today << qint64(-1) << qint64(50400000);
    QTest::newRow("the last hundredth of a named day")
        << u"Mon@999.99"_s << today << qint64(99999) << qint64(-1);
    QTest::newRow("the farthest count") << u"@-32767"_s << today << qint64(-3276700) << qint64(-1);
    QTest::newRow("a leap day") << u"2028-02-29@10"_s << std::optional(QDate(2028, 2, 29))
                                << qint64(1000) << qint64(-1);
    // The user's own decimal separator is taken as well as a point.
    if (QLocale::system().decimalPoint() == u","_s)
        QTest::newRow("a decimal comma") << u"@541,67"_s << today << qint64(54167) << qint64(-1);
}

void TestMeeting::readsTheForms()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QDate>, date);
    QFETCH(qint64, centibeats);
    QFETCH(qint64, wallMilliseconds);

    const auto when = Meeting::readWhen(text);
    QVERIFY(when);
    QCOMPARE(when->date, date);
    // A row with a wall time has -1 here and so expects no count at all. The other way round, a
    // row with a count leaves the wall time unchecked.
    QCOMPARE(when->centibeats.value_or(-1), centibeats);
    if (wallMilliseconds >= 0)
        QCOMPARE(when->wallMilliseconds, wallMilliseconds);
}

void TestMeeting::refusesAnythingElse_data()
{
    QTest::addColumn<QString>("text");
    // Near misses of the accepted forms. 32768 is one past the farthest count, 24:00 is not taken
    // for midnight, hours and minutes need two digits each, spaces at either end are not trimmed,
    // and the last text has digits outside ASCII.
    for (const auto &text : {u""_s,
                             u"@"_s,
                             u"@1e3"_s,
                             u"@750.125"_s,
                             u"@750."_s,
                             u"@.5"_s,
                             u"@+750"_s,
                             u"@ 750"_s,
                             u"@32768"_s,
                             u"@123456"_s,
                             u"750"_s,
                             u"25:00"_s,
                             u"24:00"_s,
                             u"12:60"_s,
                             u"12:00:60"_s,
                             u"7:30"_s,
                             u"14:0"_s,
                             u"14:00:0"_s,
                             u"2pm"_s,
                             u"2027-02-30@10"_s,
                             u"2027-13-01@10"_s,
                             u"2027-3-28@750"_s,
                             u"27-03-28@750"_s,
                             u"2027-03-28"_s,
                             u"2027-03-28@"_s,
                             u"2027-03-28  14:00"_s,
                             u"2027/03/28@750"_s,
                             u"@750 "_s,
                             u" @750"_s,
                             u"@٧٥٠"_s}) {
        // The text is its own row's name; the empty one gets a word, so that a failure's report
        // can show which row it was.
        QTest::newRow(qPrintable(text.isEmpty() ? u"empty"_s : text)) << text;
    }
    // The counterpart of the last row in readsTheForms_data(): a comma is read where the system
    // locale has it as its decimal separator and refused elsewhere, so a given machine runs one of
    // the two rows.
    if (QLocale::system().decimalPoint() != u","_s)
        QTest::newRow("a comma where the locale has a point") << u"@541,67"_s;
}

void TestMeeting::refusesAnythingElse()
{
    QFETCH(QString, text);
    QVERIFY(!Meeting::readWhen(text));
}

// Each row gives the reason and the whole sentence said, so a change of wording fails here too.
// The sentence quotes the part that is wrong rather than the whole text: 2027-03-28 24:00:00 is
// answered with 24 alone.
void TestMeeting::namesWhatIsWrong_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<WhenFault::Reason>("reason");
    QTest::addColumn<QString>("said");

    using R = WhenFault::Reason;
    QTest::newRow("an hour past 23")
        << u"25:00"_s << R::NoSuchHour << u"25 is no hour; hours go from 0 to 23"_s;
    QTest::newRow("midnight as 24")
        << u"2027-03-28 24:00:00"_s << R::NoSuchHour << u"24 is no hour; hours go from 0 to 23"_s;
    QTest::newRow("a minute past 59")
        << u"12:60"_s << R::NoSuchMinute << u"60 is no minute; minutes go from 0 to 59"_s;
    QTest::newRow("a second past 59")
        << u"12:00:60"_s << R::NoSuchSecond << u"60 is no second; seconds go from 0 to 59"_s;
    QTest::newRow("a day February lacks")
        << u"2027-02-30@100"_s << R::NoSuchDay << u"February 2027 has no 30th"_s;
    QTest::newRow("a leap day of a common year")
        << u"2027-02-29 14:00"_s << R::NoSuchDay << u"February 2027 has no 29th"_s;
    QTest::newRow("the 31st of a short month")
        << u"2027-04-31T08:00"_s << R::NoSuchDay << u"April 2027 has no 31st"_s;
    QTest::newRow("day 00") << u"2027-03-00@10"_s << R::NoSuchDay
                            << u"00 is no day; days go from 01 to 31"_s;
    QTest::newRow("a thirteenth month")
        << u"2027-13-01@10"_s << R::NoSuchMonth << u"13 is no month; months go from 01 to 12"_s;
    QTest::newRow("year 0") << u"0000-01-01@10"_s << R::NoSuchYear
                            << u"0000 is no year; years go from 0001 to 9999"_s;
    QTest::newRow("a year past 9999") << u"10000-01-01@100"_s << R::NoSuchYear
                                      << u"10000 is no year; years go from 0001 to 9999"_s;
    QTest::newRow("a year of six digits, a wall time")
        << u"123456-01-01 14:00"_s << R::NoSuchYear
        << u"123456 is no year; years go from 0001 to 9999"_s;
    // Far more digits than any integer type holds. The count must still be told as out of range,
    // not as a text that was not understood, and the sentence stays short by quoting its start and
    // an ellipsis.
    QTest::newRow("a count of 300 digits, its start quoted")
        << u'@' + QString(300, u'9') << R::CountOutOfRange
        << u"@99999999999999999999\u2026 is beyond a window's count; counts go from @-32767 to @32767"_s;
    QTest::newRow("a bare count") << u"750"_s << R::BareCount
                                  << u"a count needs an @ before it: @750"_s;
    QTest::newRow("a bare count below 0")
        << u"-392.5"_s << R::BareCount << u"a count needs an @ before it: @-392.5"_s;
    // The proposed form joins the date and the count, without the space that was written between
    // them.
    QTest::newRow("a bare count after a date")
        << u"2027-03-28 750"_s << R::BareCount << u"a count needs an @ before it: 2027-03-28@750"_s;
    QTest::newRow("a count past 32767")
        << u"@32768"_s << R::CountOutOfRange
        << u"@32768 is beyond a window's count; counts go from @-32767 to @32767"_s;
    // The bound is 32767.00, not the whole beat up to 32768.
    QTest::newRow("a hundredth past 32767")
        << u"@32767.01"_s << R::CountOutOfRange
        << u"@32767.01 is beyond a window's count; counts go from @-32767 to @32767"_s;
    QTest::newRow("six digits below 0")
        << u"2027-03-28@-123456"_s << R::CountOutOfRange
        << u"@-123456 is beyond a window's count; counts go from @-32767 to @32767"_s;
    QTest::newRow("thousandths")
        << u"@750.125"_s << R::TooManyDecimals
        << u"@750.125 has more than two decimals; a count goes to hundredths of a beat"_s;
    // @9999 alone is within a window's count. A day's name narrows the range to that one day, 0 to
    // 999.99, and going past it has a reason of its own.
    QTest::newRow("a weekday's count past its day")
        << u"friday@9999"_s << R::CountBeyondDay
        << u"@9999 is beyond the day's count; with a day's name, counts go from @0 to "
           "@999.99"_s;
    QTest::newRow("a weekday's count below 0")
        << u"fri@-1"_s << R::CountBeyondDay
        << u"@-1 is beyond the day's count; with a day's name, counts go from @0 to @999.99"_s;
    QTest::newRow("a word that names no day")
        << u"someday@750"_s << R::NoSuchDayName
        << u"someday is no day; a day is a weekday (sunday, sun), today or tomorrow"_s;
    QTest::newRow("a day and nothing after it")
        << u"tomorrow"_s << R::DayWithoutTime
        << u"tomorrow needs a moment after it: tomorrow@750 or tomorrow 14:00"_s;
    // A name and a date together are refused even though they agree: 28 March 2027 is a Sunday.
    QTest::newRow("a day's name with a date too")
        << u"sunday 2027-03-28@750"_s << R::NotUnderstood << u"not understood"_s;
    QTest::newRow("a day's name with a wrong time")
        << u"mon 25:00"_s << R::NoSuchHour << u"25 is no hour; hours go from 0 to 23"_s;
    for (const auto &text :
         {u""_s, u"@"_s, u"@1e3"_s, u"@750."_s, u"@.5"_s, u"7:30"_s, u"2pm"_s, u"2027-03-28"_s,
          u"2027/03/28@750"_s, u"@٧٥٠"_s, u"1e3"_s, u"2027-03-28  14:00"_s})
        QTest::newRow(qPrintable(u"not understood: "_s + text))
            << text << R::NotUnderstood << u"not understood"_s;
}

void TestMeeting::namesWhatIsWrong()
{
    QFETCH(QString, text);
    QFETCH(WhenFault::Reason, reason);
    QFETCH(QString, said);

    // The result holds either a moment or a fault, and get_if() gives null for a moment, so a text
    // that was read after all stops the test at the next line. readWhen() is asked last, as both
    // readers must refuse the same texts.
    const auto read = Meeting::readWhenOrFault(text);
    const auto *fault = std::get_if<WhenFault>(&read);
    QVERIFY(fault);
    QCOMPARE(fault->reason, reason);
    QCOMPARE(Meeting::faultText(*fault), said);
    QVERIFY(!Meeting::readWhen(text));
}

// The expected moments and what the window shows at them are Python's
// zoneinfo reading of the tz database, worked out once: the moment whose
// window, on the day it falls on, shows the count less a thousand for each
// day carried.
void TestMeeting::countsCarriedIntoAnotherYear_data()
{
    // The count follows the city's standard time of the year, less the offset given. Moscow's
    // standard is 3 hours in 2011 and 4 in 2012, so with 180 minutes the count equals UTC in 2011
    // and runs an hour ahead of it in 2012. In the first row, 31 December@1100 is 100 on 1
    // January, 2:24 into the day; less that hour it is 01:24 UTC. Taking 2011's standard for it
    // would give 02:24.
    QTest::addColumn<QByteArray>("timeZone");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("momentUtc");
    QTest::addColumn<QDate>("shownDate");
    QTest::addColumn<int>("shownCount");

    QTest::newRow("Moscow past 999 into 2012, an hour more standard")
        << "Europe/Moscow"_ba << 180.0 << u"2011-12-31@1100"_s << u"2012-01-01T01:24:00Z"_s
        << QDate(2012, 1, 1) << 100;
    QTest::newRow("Moscow past 999 into 2015, an hour less standard")
        << "Europe/Moscow"_ba << 180.0 << u"2014-12-31@1020"_s << u"2015-01-01T00:28:48Z"_s
        << QDate(2015, 1, 1) << 20;
    QTest::newRow("Moscow below 0 back into 2014")
        << "Europe/Moscow"_ba << 180.0 << u"2015-01-01@-200"_s << u"2014-12-31T18:12:00Z"_s
        << QDate(2014, 12, 31) << 800;
    // 950 is 22:48, and Istanbul's midnight is already at 21:00 UTC. The moment therefore falls in
    // 2017, whose standard is an hour more: the count shown is 950 - 1000 = -50, and 22:48 less
    // the hour is 21:48 UTC.
    QTest::newRow("Istanbul under 1000 carried by the offset into 2017")
        << "Europe/Istanbul"_ba << 120.0 << u"2016-12-31@950"_s << u"2016-12-31T21:48:00Z"_s
        << QDate(2017, 1, 1) << -50;
    // The same count comes twice that night, an hour apart: as 900 of the 31st at 20:36 UTC, and
    // as -100 of the 1st at 21:36 UTC. The written date decides between this row and the next.
    QTest::newRow("Moscow shown twice at New Year 2015: on the 31st")
        << "Europe/Moscow"_ba << 180.0 << u"2014-12-31@900"_s << u"2014-12-31T20:36:00Z"_s
        << QDate(2014, 12, 31) << 900;
    QTest::newRow("Moscow shown twice at New Year 2015: on the 1st")
        << "Europe/Moscow"_ba << 180.0 << u"2015-01-01@-100"_s << u"2014-12-31T21:36:00Z"_s
        << QDate(2015, 1, 1) << -100;
    // New Year 2012 skips Moscow's counts 833 to 875 of 31 December: they
    // are read with that date's standard offset.
    QTest::newRow("Moscow skipped at New Year 2012: the date's standard")
        << "Europe/Moscow"_ba << 180.0 << u"2011-12-31@850"_s << u"2011-12-31T20:24:00Z"_s
        << QDate(2012, 1, 1) << -108;
    // The plain case beside the others: with no change of standard, 1100 is 2:24 into the next
    // day, in UTC as well.
    QTest::newRow("Berlin, the same standard both years")
        << "Europe/Berlin"_ba << 60.0 << u"2026-12-31@1100"_s << u"2027-01-01T02:24:00Z"_s
        << QDate(2027, 1, 1) << 100;
}

void TestMeeting::countsCarriedIntoAnotherYear()
{
    QFETCH(QByteArray, timeZone);
    QFETCH(double, offset);
    QFETCH(QString, when);
    QFETCH(QString, momentUtc);
    QFETCH(QDate, shownDate);
    QFETCH(int, shownCount);

    const CityClock clock(timeZone);
    QVERIFY(clock.isValid());
    const auto read = Meeting::readWhen(when);
    QVERIFY(read && read->date);
    const std::int64_t moment = Meeting::momentOn(*read, *read->date, {clock, offset});
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(moment, Qt::UTC),
             QDateTime::fromString(momentUtc, Qt::ISODate));
    // The check goes there and back: the moment is read again by the clock, and the date and count
    // shown must be those of the day it falls on, not of the day that was written.
    const Clock::Reading shown = clock.readingAt(std::time_t(moment / 1000));
    QCOMPARE(shown.date, shownDate);
    QCOMPARE(shown.beatCount(offset, CountBasis::Basis::Utc),
             std::optional<std::int16_t>(shownCount));
}

// Across every New Year of the table's cities from 1970 to 2100 at which
// the standard offset changes, a count carried over it is the one the
// window shows on the day the moment falls on. The change skips the counts
// between the window's last of 31 December and its first of 1 January, or
// shows them twice; the counts taken are fifty beats clear of them.
void TestMeeting::everyNewYearCarriesAsTheWindowCounts()
{
    // Counts the year changes that were tested. Without one the loops would pass with nothing
    // checked, so the last line asks for at least one.
    int changes = 0;
    for (const QString &continent : Locations::continentNames()) {
        const QStringList cities = *Locations::cityList(continent);
        for (const QString &city : cities) {
            const auto row = Locations::cityRow(city);
            const CityClock clock(row->timeZone);
            const double offset = *Numbers::readNumber(row->offset, u".");
            for (int year = 1970; year < 2100; ++year) {
                // The count jumps at New Year where the standard offset differs between the two
                // years; elsewhere the carry is a plain 1000.
                if (clock.standardOffset(year) == clock.standardOffset(year + 1))
                    continue;
                ++changes;
                const QDate lastDay(year, 12, 31);
                const QDate newYear = lastDay.addDays(1);
                // Takes seconds, not the milliseconds of momentOn(). The count is dereferenced
                // unchecked, so each city's own offset must give one.
                const auto countAt = [&](std::int64_t moment) {
                    return int(*clock.readingAt(std::time_t(moment))
                                    .beatCount(offset, CountBasis::Basis::Utc));
                };
                const std::int64_t midnight = clock.momentOfWallTime(newYear, 0) / 1000;
                // The last count is read one second before midnight. The first of 1 January is
                // below 0 or near it, and adding 1000 puts it on the scale of 31 December. For
                // Moscow into 2012, with 180 minutes, the two are 833 and -125 + 1000 = 875.
                const int lastOfTheYear = countAt(midnight - 1);
                const int firstOfTheNext = countAt(midnight) + 1000;
                // Fifty past the larger count, written on 31 December, must fall in the new year;
                // fifty below the smaller, less 1000 for the later date, must fall in the old one.
                // From 833 and 875 come 31 December@925, shown as -75 on 1 January, and 1
                // January@-217, shown as 783 on 31 December. Which of the two is larger depends on
                // whether the change skips counts or repeats them, hence max and min.
                for (const auto &[date, beats] :
                     {std::pair{lastDay, std::max(lastOfTheYear, firstOfTheNext) + 50},
                      std::pair{newYear, std::min(lastOfTheYear, firstOfTheNext) - 1050}}) {
                    // Built directly instead of read from text; the count is in hundredths, so the
                    // beats are multiplied by 100.
                    const When when{date, beats * 100, 0, std::nullopt};
                    const std::int64_t moment = Meeting::momentOn(when, date, {clock, offset});
                    const Clock::Reading shown = clock.readingAt(std::time_t(moment / 1000));
                    // daysTo() is 1 when carried forward and -1 when carried back, so the count
                    // loses or gains 1000: -217 + 1000 = 783. A moment that stays on its written
                    // date fails as well, since nothing was carried then.
                    const auto count = beats - 1000 * date.daysTo(shown.date);
                    QVERIFY2(
                        date.daysTo(shown.date) != 0 &&
                            shown.beatCount(offset, CountBasis::Basis::Utc) ==
                                std::optional<std::int16_t>(count),
                        qPrintable(
                            u"%1 on %2@%3"_s.arg(city, date.toString(Qt::ISODate)).arg(beats)));
                }
            }
        }
    }
    QVERIFY(changes > 0);
}

// The two faults have a column each because the wait also depends on the current time, nowUtc, and
// the line does not. The sentence in said is compared when a wait fault is expected.
void TestMeeting::refusesMomentsNoLineOrWaitCanTake_data()
{
    QTest::addColumn<QByteArray>("timeZone");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("nowUtc");
    QTest::addColumn<std::optional<MomentFault>>("lineFault");
    QTest::addColumn<std::optional<MomentFault>>("waitFault");
    QTest::addColumn<QString>("said");

    const std::optional<MomentFault> none;
    const QString christmas = u"2026-12-25T12:00:00Z"_s;
    QTest::newRow("a meeting tomorrow") << "Europe/Berlin"_ba << 60.0 << u"2026-12-26@750"_s
                                        << christmas << none << none << QString();
    QTest::newRow("the last day, as late as it is written")
        << "Etc/UTC"_ba << 0.0 << u"9999-12-31@999.99"_s << u"9800-01-01T00:00:00Z"_s << none
        << none << QString();
    QTest::newRow("past 9999-12-31")
        << "Europe/Moscow"_ba << 180.0 << u"9999-12-31@1100"_s << christmas
        << std::optional(MomentFault::AfterLastDate) << std::optional(MomentFault::AfterLastDate)
        << u"the moment falls after 9999-12-31"_s;
    // One beat before the first midnight in UTC is enough to leave the first date.
    QTest::newRow("before 0001-01-01")
        << "Etc/UTC"_ba << 0.0 << u"0001-01-01@-1"_s << christmas
        << std::optional(MomentFault::BeforeFirstDate)
        << std::optional(MomentFault::BeforeFirstDate) << u"the moment falls before 0001-01-01"_s;
    // The zone and the date are good here; it is the offset, in minutes, from which no count
    // comes. The next row's offset is beyond every integer type and must end in the same fault.
    QTest::newRow("an offset no count comes from")
        << "Europe/Berlin"_ba << 99999999.0 << u"2026-12-26@750"_s << christmas
        << std::optional(MomentFault::NoCount) << std::optional(MomentFault::NoCount)
        << u"no count comes from the offset at that moment"_s;
    QTest::newRow("an offset beyond any arithmetic")
        << "Europe/Berlin"_ba << -1e300 << u"2026-12-26@750"_s << christmas
        << std::optional(MomentFault::NoCount) << std::optional(MomentFault::NoCount)
        << u"no count comes from the offset at that moment"_s;
    // A signed 64-bit number of nanoseconds spans about 292.3 years. This row and the next lie on
    // either side of that length. Of the two after them, one is a moment too far from 1970 for
    // such a number, past April 2262, and the other a wait of almost ten thousand years. All four
    // must be accepted.
    QTest::newRow("292 years ahead: within a wait")
        << "Etc/UTC"_ba << 0.0 << u"2318-12-25 12:00"_s << christmas << none << none << QString();
    QTest::newRow("293 years ahead: within a wait")
        << "Etc/UTC"_ba << 0.0 << u"2319-12-25 12:00"_s << christmas << none << none << QString();
    QTest::newRow("past nanoseconds since 1970: within a wait")
        << "Europe/Berlin"_ba << 60.0 << u"2263-01-01@500"_s << christmas << none << none
        << QString();
    QTest::newRow("the last day from year 1: within a wait")
        << "Europe/Berlin"_ba << 60.0 << u"9999-12-31@900"_s << u"0001-01-01T12:00:00Z"_s << none
        << none << QString();
}

void TestMeeting::refusesMomentsNoLineOrWaitCanTake()
{
    QFETCH(QByteArray, timeZone);
    QFETCH(double, offset);
    QFETCH(QString, when);
    QFETCH(QString, nowUtc);
    QFETCH(std::optional<MomentFault>, lineFault);
    QFETCH(std::optional<MomentFault>, waitFault);
    QFETCH(QString, said);

    const CityClock clock(timeZone);
    QVERIFY(clock.isValid());
    const auto read = Meeting::readWhen(when);
    QVERIFY(read && read->date);
    const Meeting::Frame frame{clock, offset};
    const std::int64_t moment = Meeting::momentOn(*read, *read->date, frame);
    const std::int64_t now = QDateTime::fromString(nowUtc, Qt::ISODate).toMSecsSinceEpoch();
    QCOMPARE(Meeting::lineFault(moment, frame), lineFault);
    QCOMPARE(Meeting::waitFault(moment, now, frame), waitFault);
    if (waitFault)
        QCOMPARE(Meeting::faultText(*waitFault), said);
}

void TestMeeting::momentsInACitysFrame_data()
{
    QTest::addColumn<QByteArray>("timeZone");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("momentUtc");

    QTest::newRow("Berlin, a count")
        << "Europe/Berlin"_ba << 60.0 << u"2027-03-28@750"_s << u"2027-03-28T18:00:00.000Z"_s;
    // -392 beats are -564.48 minutes, which is 9 h 24 min 28.8 s before midnight: 14:35:31.2 of
    // the day before. The 600 minutes given are Sydney's standard offset, so the count is that of
    // UTC, and summer time in December does not move it.
    QTest::newRow("Sydney, below 0")
        << "Australia/Sydney"_ba << 600.0 << u"2026-12-25@-392"_s << u"2026-12-24T14:35:31.200Z"_s;
    // 500 is 12:00 on the count's scale. Dubai is 4 hours ahead of UTC but 3 are given, so the
    // count runs an hour ahead and 12:00 means 11:00 UTC.
    QTest::newRow("Dubai, an hour off its zone")
        << "Asia/Dubai"_ba << 180.0 << u"2027-01-10@500"_s << u"2027-01-10T11:00:00.000Z"_s;
    // The clock goes back from 03:00 to 02:00 at 01:00 UTC. The earlier 02:30 is still summer
    // time, two hours ahead, and so 00:30 UTC.
    QTest::newRow("Berlin, shown twice: the first")
        << "Europe/Berlin"_ba << 60.0 << u"2026-10-25 02:30"_s << u"2026-10-25T00:30:00.000Z"_s;
    // 02:30 is read at the winter offset of one hour and becomes 01:30 UTC, a moment at which
    // Berlin's clock already shows 03:30.
    QTest::newRow("Berlin, skipped: the shift before")
        << "Europe/Berlin"_ba << 60.0 << u"2027-03-28 02:30"_s << u"2027-03-28T01:30:00.000Z"_s;
    // Havana changes at midnight, so the day begins at 01:00 and has no 00:30. Read at the offset
    // before the change, five hours behind, it is 05:30 UTC.
    QTest::newRow("Havana, midnight skipped")
        << "America/Havana"_ba << -300.0 << u"2026-03-08 00:30"_s << u"2026-03-08T05:30:00.000Z"_s;
    QTest::newRow("Havana, after midnight twice: the first")
        << "America/Havana"_ba << -300.0 << u"2026-11-01 00:30"_s << u"2026-11-01T04:30:00.000Z"_s;
    // A zone off the full hour: 23:30:15 less the 12 h 45 min of June is 10:45:15 UTC.
    QTest::newRow("Chatham Island") << "Pacific/Chatham"_ba << 765.0 << u"2026-06-21 23:30:15"_s
                                    << u"2026-06-21T10:45:15.000Z"_s;
}

void TestMeeting::momentsInACitysFrame()
{
    QFETCH(QByteArray, timeZone);
    QFETCH(double, offset);
    QFETCH(QString, when);
    QFETCH(QString, momentUtc);

    const CityClock clock(timeZone);
    QVERIFY(clock.isValid());
    const auto read = Meeting::readWhen(when);
    QVERIFY(read && read->date);
    // The expected text is read with its milliseconds, as a count need not end on a full second:
    // Sydney's row ends in .200.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(Meeting::momentOn(*read, *read->date, {clock, offset}),
                                            Qt::UTC),
             QDateTime::fromString(momentUtc, Qt::ISODateWithMs));
}

void TestMeeting::readingsOfACitysClock_data()
{
    QTest::addColumn<QByteArray>("timeZone");
    QTest::addColumn<QString>("momentUtc");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("timeOfDay");
    QTest::addColumn<int>("shift");

    QTest::newRow("Sydney in summer") << "Australia/Sydney"_ba << u"2026-12-24T14:36:06Z"_s
                                      << QDate(2026, 12, 25) << QTime(1, 36, 6) << 3600;
    QTest::newRow("Berlin in winter") << "Europe/Berlin"_ba << u"2026-12-24T14:36:06Z"_s
                                      << QDate(2026, 12, 24) << QTime(15, 36, 6) << 0;
    // The tz database's main form takes Irish summer time as the standard and winter as an hour
    // below it. The reading must nevertheless give winter a shift of 0.
    QTest::newRow("Dublin's winter is its standard time")
        << "Europe/Dublin"_ba << u"2026-01-15T14:00:00Z"_s << QDate(2026, 1, 15) << QTime(14, 0)
        << 0;
    // Morocco's standard time is an hour ahead of UTC and is set back for Ramadan, so the shift is
    // negative.
    QTest::newRow("Casablanca in Ramadan") << "Africa/Casablanca"_ba << u"2026-03-01T12:00:00Z"_s
                                           << QDate(2026, 3, 1) << QTime(12, 0) << -3600;
    QTest::newRow("Honolulu, the day before") << "Pacific/Honolulu"_ba << u"2027-03-29T05:00:00Z"_s
                                              << QDate(2027, 3, 28) << QTime(19, 0) << 0;
}

void TestMeeting::readingsOfACitysClock()
{
    QFETCH(QByteArray, timeZone);
    QFETCH(QString, momentUtc);
    QFETCH(QDate, date);
    QFETCH(QTime, timeOfDay);
    QFETCH(int, shift);

    const auto moment =
        std::time_t(QDateTime::fromString(momentUtc, Qt::ISODate).toSecsSinceEpoch());
    const Clock::Reading reading = CityClock(timeZone).readingAt(moment);
    QCOMPARE(reading.date, date);
    QCOMPARE(reading.timeOfDay, timeOfDay);
    QCOMPARE(reading.summerShiftSeconds, shift);
}

// Qt's tz database reader takes no TZDIR, so a name no database holds
// stands for a zone whose file a stripped tzdata lacks: the two fail alike.
void TestMeeting::tellsAZoneThatIsNotInstalled_data()
{
    QTest::addColumn<QByteArray>("timeZone");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("said");

    QTest::newRow("a zone of the table") << "Europe/Berlin"_ba << true << QString();
    QTest::newRow("UTC") << "UTC"_ba << true << QString();
    QTest::newRow("a name no database holds")
        << "Atlantis/Poseidonis"_ba << false
        << u"the time zone Atlantis/Poseidonis is not installed (install the tzdata package)"_s;
    // An empty name must give no clock at all. Its said is empty, so no sentence is compared for
    // this row.
    QTest::newRow("no name, not the computer's zone") << QByteArray() << false << QString();
}

void TestMeeting::tellsAZoneThatIsNotInstalled()
{
    QFETCH(QByteArray, timeZone);
    QFETCH(bool, installed);
    QFETCH(QString, said);

    const auto clock = CityClock::ofInstalledZone(timeZone);
    QCOMPARE(clock.has_value(), installed);
    // No clock is the right answer where installed is false; where one is given, it must also be
    // valid.
    QVERIFY(!clock || clock->isValid());
    if (!said.isEmpty())
        QCOMPARE(CityClock::missingZoneText(timeZone), said);
}

// The macro makes a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestMeeting)
#include "tst_meeting.moc"
