/*
 * Tests the conversions between a clock time and a count of beats, 1000 to the day and so 86.4
 * seconds each. Each test takes its rows from the slot of the same name ending in _data, reads the
 * offset with Numbers::readNumber and gets back Fields or an empty result. A count is the clock
 * time less the offset in minutes and the summer shift in seconds, divided by 86.4 and rounded;
 * the way back adds them again. The shift is left out, given as a number, or taken from
 * Clock::shiftsOn, which needs Berlin's zone set first.
 */
#include "calculation.h"
#include "clock.h"
#include "localecheck.h"
#include "locations.h"
#include "numbers.h"
#include "scopedzone.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using Calculation::Fields;

// Lets a data column hold Fields and QFETCH take them out again, by way of Qt's meta-type system.
// The macro has to stand at global scope.
Q_DECLARE_METATYPE(Fields)

namespace {

// A half written the way the user's locale writes it.
QString localHalf()
{
    // Gives "0,5" under a locale with a decimal comma and "0.5" under one with a point; a fixed
    // spelling would tie the rows to one kind of locale.
    return u"0"_s + QLocale::system().decimalPoint() + u"5"_s;
}

// Berlin's clocks go forward at 02:00 and back at 03:00.
const QDate intoSummer(2026, 3, 29);
// Both switches come at 01:00 UTC. On the first day Berlin's clocks skip 02:30, on the second they
// show it twice.
const QDate outOfSummer(2026, 10, 25);

} // namespace

class TestCalculation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once ahead of the other slots, so the locale is checked before
    // localHalf writes its first row.
    void initTestCase() { checkTheGivenLocale(); }
    void timeToBeats_data();
    void timeToBeats();
    void timeToBeatsChangesNothingOnFailure_data();
    void timeToBeatsChangesNothingOnFailure();
    void beatsToTime_data();
    void beatsToTime();
    void beatsToTimeChangesNothingOnFailure_data();
    void beatsToTimeChangesNothingOnFailure();
    void convertsTheWallClockTimeInSummer_data();
    void convertsTheWallClockTimeInSummer();
    void beatsToTimeAndBackGivesTheCount_data();
    void beatsToTimeAndBackGivesTheCount();
    void timeToBeatsOnTheDayOfASwitch_data();
    void timeToBeatsOnTheDayOfASwitch();
    void beatsToTimeOnTheDayOfASwitch_data();
    void beatsToTimeOnTheDayOfASwitch();
};

// The count expected is (clock seconds - offset * 60) / 86.4, rounded. Berlin at two: 50400 - 3600
// = 46800, which is 541.67 beats and gives 542. The count is not brought into 0 to 999: midnight
// in Berlin gives -42, and 20:00 six hours west of UTC gives 93600 / 86.4 = 1083.
void TestCalculation::timeToBeats_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<Fields>("before");
    QTest::addColumn<Fields>("after");

    // The rows that reset the time expect this 777 again, which shows that no count was written
    // over it.
    const QString old = u"777"_s; // the beats field before the click
    auto row = [&](const char *name, const QString &offset, const QString &h, const QString &m,
                   const QString &s, const Fields &after) {
        QTest::newRow(name) << offset << Fields{h, m, s, old} << after;
    };
    row("Berlin at two", u"60"_s, u"14"_s, u"00"_s, u"00"_s, {u"14"_s, u"00"_s, u"00"_s, u"542"_s});
    row("seconds round", u"60"_s, u"14"_s, u"00"_s, u"29"_s, {u"14"_s, u"00"_s, u"29"_s, u"542"_s});
    row("negative count keeps its sign", u"60"_s, u"00"_s, u"00"_s, u"00"_s,
        {u"00"_s, u"00"_s, u"00"_s, u"-42"_s});
    row("east of UTC early", u"540"_s, u"08"_s, u"00"_s, u"00"_s,
        {u"08"_s, u"00"_s, u"00"_s, u"-42"_s});
    row("four digits", u"-360"_s, u"20"_s, u"00"_s, u"00"_s,
        {u"20"_s, u"00"_s, u"00"_s, u"1083"_s});
    // 216 seconds are exactly 2.5 beats, and the tie goes to the even 2; rounding halves up would
    // give 3.
    row("exact half to even", u"0"_s, u"00"_s, u"03"_s, u"36"_s,
        {u"00"_s, u"03"_s, u"36"_s, u"2"_s});
    // Midnight less 765 minutes is -45900 seconds, or -531.25 beats. In the next row the day's
    // last second, ten hours west, gives (86399 + 36000) / 86.4 = 1416.65.
    row("lowest", u"765"_s, u"00"_s, u"00"_s, u"00"_s, {u"00"_s, u"00"_s, u"00"_s, u"-531"_s});
    row("highest", u"-600"_s, u"23"_s, u"59"_s, u"59"_s, {u"23"_s, u"59"_s, u"59"_s, u"1417"_s});
    // A minus counts back from midnight: -1:00 less the hour of offset is -7200 seconds, or -83.33
    // beats. In the same way 12 hours and -5 minutes further down are 11:55, or 496.53 beats.
    row("negative hour", u"60"_s, u"-1"_s, u"00"_s, u"00"_s, {u"-1"_s, u"00"_s, u"00"_s, u"-83"_s});
    row("half an hour", u"0"_s, localHalf(), u"00"_s, u"00"_s,
        {localHalf(), u"00"_s, u"00"_s, u"21"_s});
    row("negative minutes", u"0"_s, u"12"_s, u"-5"_s, u"00"_s,
        {u"12"_s, u"-5"_s, u"00"_s, u"497"_s});
    // Hours of 24 or more decide the result before anything else can fail: the "ab", the empty
    // seconds and the next row's offset "abc" would not be readable as numbers, yet the time is
    // set to zero and the result is not empty.
    row("hours 24 reset the time", u"60"_s, u"24"_s, u"ab"_s, u""_s,
        {u"00"_s, u"00"_s, u"00"_s, old});
    row("hours 99 with a bad offset", u"abc"_s, u"99"_s, u"00"_s, u"00"_s,
        {u"00"_s, u"00"_s, u"00"_s, old});
    // Minutes of 60 keep the hours and reset the rest, and the "xx" after them is no failure.
    // Seconds of 75 reset the valid 30 minutes as well.
    row("minutes 60", u"60"_s, u"12"_s, u"60"_s, u"xx"_s, {u"12"_s, u"00"_s, u"00"_s, old});
    row("seconds 75", u"60"_s, u"12"_s, u"30"_s, u"75"_s, {u"12"_s, u"00"_s, u"00"_s, old});
}

void TestCalculation::timeToBeats()
{
    QFETCH(QString, offset);
    QFETCH(Fields, before);
    QFETCH(Fields, after);
    const auto result = Calculation::timeToBeats(before, Numbers::readNumber(offset));
    // QVERIFY leaves the test if the result is empty, so the lines below can take the fields out
    // of it. They compare one field at a time, and a failure names the one that differs.
    QVERIFY(result);
    QCOMPARE(result->hours, after.hours);
    QCOMPARE(result->minutes, after.minutes);
    QCOMPARE(result->seconds, after.seconds);
    QCOMPARE(result->beats, after.beats);
}

// Each row but the last spoils a single input and keeps the others readable, so the failure can
// come from that input alone.
void TestCalculation::timeToBeatsChangesNothingOnFailure_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<Fields>("fields");

    QTest::newRow("empty hours") << u"60"_s << Fields{u""_s, u"00"_s, u"00"_s, u"000"_s};
    QTest::newRow("letters for hours") << u"60"_s << Fields{u"ab"_s, u"00"_s, u"00"_s, u"000"_s};
    QTest::newRow("letters for minutes") << u"60"_s << Fields{u"12"_s, u"x"_s, u"00"_s, u"000"_s};
    QTest::newRow("empty seconds") << u"60"_s << Fields{u"12"_s, u"00"_s, u""_s, u"000"_s};
    QTest::newRow("empty offset") << u""_s << Fields{u"12"_s, u"00"_s, u"00"_s, u"000"_s};
    QTest::newRow("letters for offset") << u"abc"_s << Fields{u"12"_s, u"00"_s, u"00"_s, u"000"_s};
    // (86399 + 45746 * 60) / 86.4 = 32768.04 rounds to 32768, one more than a signed 16-bit number
    // holds. All the inputs are readable; it is the count that fails.
    QTest::newRow("count beyond 16 bits")
        << u"-45746"_s << Fields{u"23"_s, u"59"_s, u"59"_s, u"000"_s};
}

// Failure is told by the empty result alone: it holds no Fields that could replace the ones passed
// in.
void TestCalculation::timeToBeatsChangesNothingOnFailure()
{
    QFETCH(QString, offset);
    QFETCH(Fields, fields);
    QVERIFY(!Calculation::timeToBeats(fields, Numbers::readNumber(offset)));
}

// The time expected is beats * 86.4 + offset * 60 seconds, brought into one day and rounded to a
// whole second. Berlin at 500: 43200 + 3600 = 46800, which is 13:00:00.
void TestCalculation::beatsToTime_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("beats");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");

    QTest::newRow("Berlin 500") << u"60"_s << u"500"_s << u"13"_s << u"00"_s << u"00"_s;
    QTest::newRow("exactly ten") << u"60"_s << u"375"_s << u"10"_s << u"00"_s << u"00"_s;
    // 18 hours and 9 make 27, so a day is taken off. Hours brought back this way stand without a
    // leading zero, "3" here and "0" and "9" further down, while the "01" of the next row, which
    // needed no day taken off, is padded.
    QTest::newRow("past midnight") << u"540"_s << u"750"_s << u"3"_s << u"00"_s << u"00"_s;
    QTest::newRow("west") << u"-300"_s << u"250"_s << u"01"_s << u"00"_s << u"00"_s;
    QTest::newRow("as the dialog opens") << u"60"_s << u"000"_s << u"01"_s << u"00"_s << u"00"_s;
    // 542 * 86.4 + 3600 = 50428.8 seconds is 14:00:28.8. The 29 seconds arise because 14:00 is
    // really 541.67 beats: a time does not come back exactly from a rounded count.
    QTest::newRow("back from 542") << u"60"_s << u"542"_s << u"14"_s << u"00"_s << u"29"_s;
    QTest::newRow("quarter hour offset") << u"765"_s << u"0"_s << u"12"_s << u"45"_s << u"00"_s;
    QTest::newRow("just past midnight") << u"60"_s << u"999"_s << u"0"_s << u"58"_s << u"34"_s;
    QTest::newRow("one beat") << u"0"_s << u"1"_s << u"00"_s << u"01"_s << u"26"_s;
    // The sum is exactly 4464 seconds. Should binary fractions leave it a hair below, cutting off
    // instead of rounding would show 23.
    QTest::newRow("not a second early") << u"60"_s << u"10"_s << u"01"_s << u"14"_s << u"24"_s;
    QTest::newRow("not a second early west")
        << u"-600"_s << u"419"_s << u"00"_s << u"03"_s << u"22"_s;
    QTest::newRow("no stray digit in the seconds")
        << u"-600"_s << u"450"_s << u"00"_s << u"48"_s << u"00"_s;
    QTest::newRow("no residue") << u"0"_s << u"100"_s << u"02"_s << u"24"_s << u"00"_s;
    // -36000 seconds lie before midnight, so a day is added and 50400 is 14:00. The negative count
    // in the next row leaves -28.8 seconds, and so 23:59:31.
    QTest::newRow("the day before") << u"-600"_s << u"0"_s << u"14"_s << u"00"_s << u"00"_s;
    QTest::newRow("negative count") << u"60"_s << u"-42"_s << u"23"_s << u"59"_s << u"31"_s;
    // 120000 + 86313.6 seconds hold two whole days, and both have to go: taking off one would
    // leave 33 hours.
    QTest::newRow("two days on") << u"2000"_s << u"999"_s << u"9"_s << u"18"_s << u"34"_s;
    QTest::newRow("half a beat") << u"0"_s << localHalf() << u"00"_s << u"00"_s << u"43"_s;
    QTest::newRow("half a minute's offset")
        << localHalf() << u"0"_s << u"00"_s << u"00"_s << u"30"_s;
}

void TestCalculation::beatsToTime()
{
    QFETCH(QString, offset);
    QFETCH(QString, beats);
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    // The letters in the time fields are no numbers; that a result comes all the same shows that
    // this direction needs just the beats and the offset.
    const auto result =
        Calculation::beatsToTime({u"aa"_s, u"bb"_s, u"cc"_s, beats}, Numbers::readNumber(offset));
    QVERIFY(result);
    QCOMPARE(result->hours, hours);
    QCOMPARE(result->minutes, minutes);
    QCOMPARE(result->seconds, seconds);
    // The beats come back as the text that was typed, the locale's half and the minus included.
    QCOMPARE(result->beats, beats);
}

void TestCalculation::beatsToTimeChangesNothingOnFailure_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("beats");

    QTest::newRow("empty beats") << u"60"_s << u""_s;
    QTest::newRow("letters for beats") << u"60"_s << u"abc"_s;
    // Many number parsers take 1e3 as a thousand; as a count it is refused.
    QTest::newRow("exponent") << u"60"_s << u"1e3"_s;
    QTest::newRow("empty offset") << u""_s << u"500"_s;
    QTest::newRow("letters for offset") << u"x"_s << u"500"_s;
    // 99999999 * 86.4 is about 8.64e9 seconds, past the 2147483647 of a signed 32-bit number.
    QTest::newRow("seconds beyond 32 bits") << u"60"_s << u"99999999"_s;
    // 1e20 minutes are 6e21 seconds, too many even for 64 bits. Turning such a double into an
    // integer is undefined in C++, so it has to be caught before that.
    QTest::newRow("offset beyond whole seconds") << u"100000000000000000000"_s << u"500"_s;
}

void TestCalculation::beatsToTimeChangesNothingOnFailure()
{
    QFETCH(QString, offset);
    QFETCH(QString, beats);
    QVERIFY(
        !Calculation::beatsToTime({u"12"_s, u"00"_s, u"00"_s, beats}, Numbers::readNumber(offset)));
}

// Sydney's 15:00 less ten hours of offset and one of shift is 04:00 UTC, 14400 / 86.4 = 166.67, so
// 167. Back again, 167 * 86.4 = 14428.8 seconds and eleven hours are 15:00:29.
void TestCalculation::convertsTheWallClockTimeInSummer_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<int>("shift");
    QTest::addColumn<Fields>("time");
    QTest::addColumn<QString>("beats");
    QTest::addColumn<Fields>("timeOfBeats");

    auto row = [](const char *name, const QString &offset, int shift, const Fields &time,
                  const QString &beats, const Fields &timeOfBeats) {
        QTest::newRow(name) << offset << shift << time << beats << timeOfBeats;
    };
    // Each row: a time the location's clock shows and its count; then that
    // count and the time it gives back, in whole seconds.
    row("Sydney in December", u"600"_s, 3600, {u"15"_s, u"00"_s, u"00"_s, {}}, u"167"_s,
        {u"15"_s, u"00"_s, u"29"_s, u"167"_s});
    row("Berlin in July", u"60"_s, 3600, {u"14"_s, u"00"_s, u"00"_s, {}}, u"500"_s,
        {u"14"_s, u"00"_s, u"00"_s, u"500"_s});
    // The negative shift cancels the offset: 12:00 less 3600 seconds and plus 3600 is still 12:00,
    // count 500.
    row("clock put back for a month", u"60"_s, -3600, {u"12"_s, u"00"_s, u"00"_s, {}}, u"500"_s,
        {u"12"_s, u"00"_s, u"00"_s, u"500"_s});
    // Just after midnight in summer the count is lower than in winter; the
    // time of such a count lies before the location's midnight.
    row("summer midnight far east", u"765"_s, 3600, {u"00"_s, u"00"_s, u"00"_s, {}}, u"-573"_s,
        {u"23"_s, u"59"_s, u"53"_s, u"-573"_s});
    // 10:58:34 is 86 seconds short of the eleven hours to take off, and -86 / 86.4 rounds to -1.
    row("below zero before eleven", u"600"_s, 3600, {u"10"_s, u"58"_s, u"34"_s, {}}, u"-1"_s,
        {u"10"_s, u"58"_s, u"34"_s, u"-1"_s});
}

void TestCalculation::convertsTheWallClockTimeInSummer()
{
    QFETCH(QString, offset);
    QFETCH(int, shift);
    QFETCH(Fields, time);
    QFETCH(QString, beats);
    QFETCH(Fields, timeOfBeats);

    const auto count = Calculation::timeToBeats(time, Numbers::readNumber(offset), shift);
    QVERIFY(count);
    QCOMPARE(count->beats, beats);
    // Starts from the row's count and from letters in the time fields, so nothing of the first
    // conversion can help the second.
    const auto back = Calculation::beatsToTime({u"aa"_s, u"bb"_s, u"cc"_s, beats},
                                               Numbers::readNumber(offset), shift);
    QVERIFY(back);
    QCOMPARE(*back, timeOfBeats);
}

void TestCalculation::beatsToTimeAndBackGivesTheCount_data()
{
    QTest::addColumn<int>("shift");
    QTest::newRow("standard time") << 0;
    QTest::newRow("summer time") << 3600;
    QTest::newRow("clock put back") << -3600;
}

// The time shown is at most half a second off, about 0.006 of a beat, so converting it back rounds
// to the count it came from.
void TestCalculation::beatsToTimeAndBackGivesTheCount()
{
    QFETCH(int, shift);
    // Every count the field admits, at every offset the table holds: the
    // time shown converts back to the same count, or to the count a day
    // away where the time crossed the location's midnight.
    QSet<QString> offsets;
    for (const QString &continent : Locations::continentNames()) {
        // The list gets a name of its own because a range for over the content of a temporary
        // optional would go on after the temporary is gone.
        const QStringList cities = *Locations::cityList(continent);
        for (const QString &city : cities)
            offsets.insert(Locations::cityRow(city)->offset);
    }
    // Cities share offsets, and the set keeps each text once. The check also stops the loops below
    // from passing on an empty set; a new offset in the table changes the number.
    QCOMPARE(offsets.size(), 29);
    for (const QString &offset : std::as_const(offsets)) {
        for (int count = 0; count <= 999; ++count) {
            const QString text = Numbers::numberText(count);
            const auto time =
                Calculation::beatsToTime({{}, {}, {}, text}, Numbers::readNumber(offset), shift);
            QVERIFY(time);
            const auto back = Calculation::timeToBeats(*time, Numbers::readNumber(offset), shift);
            QVERIFY(back);
            const int again = back->beats.toInt();
            // A thousand beats are a day. With offset 60 and no shift, 999 shows 0:58:34 and comes
            // back as -1; with offset -600, 0 shows 14:00:00 and comes back as 1000.
            if (again != count && again != count - 1000 && again != count + 1000) {
                QFAIL(qPrintable(u"%1 at %2 gives %3:%4:%5 and back %6"_s.arg(
                    text, offset, time->hours, time->minutes, time->seconds, back->beats)));
            }
        }
    }
}

void TestCalculation::timeToBeatsOnTheDayOfASwitch_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<Fields>("time");
    QTest::addColumn<QString>("beats");

    auto row = [](const char *name, QDate date, const QString &h, const QString &m,
                  const QString &s, const QString &beats) {
        QTest::newRow(name) << date << Fields{h, m, s, {}} << beats;
    };
    // 14:00 that afternoon is 12:00 UTC, whether the click falls before the
    // switch or after it.
    row("spring, the afternoon on summer time", intoSummer, u"14"_s, u"00"_s, u"00"_s, u"500"_s);
    row("spring, before the switch", intoSummer, u"01"_s, u"30"_s, u"00"_s, u"21"_s);
    // With the 0 from before the switch, 02:30 is 5400 seconds after UTC's midnight, 62.5 beats,
    // and the tie goes to the even 62. The summer shift would give 21.
    row("spring, skipped: the shift before", intoSummer, u"02"_s, u"30"_s, u"00"_s, u"62"_s);
    row("spring, just after the switch", intoSummer, u"03"_s, u"00"_s, u"00"_s, u"42"_s);
    row("spring, half an hour", intoSummer, localHalf(), u"00"_s, u"00"_s, u"-21"_s);
    // The first 02:30 is on summer time, 00:30 UTC, and gives 21; the second, an hour later, would
    // give 62.
    row("autumn, twice: the first", outOfSummer, u"02"_s, u"30"_s, u"00"_s, u"21"_s);
    row("autumn, just after the switch", outOfSummer, u"03"_s, u"00"_s, u"00"_s, u"83"_s);
    row("autumn, the afternoon on winter time", outOfSummer, u"14"_s, u"00"_s, u"00"_s, u"542"_s);
    // This is 23:00 on the evening before, still on summer time: -3600 less two hours is -10800
    // seconds, exactly -125 beats. The winter shift would give -83.
    row("autumn, an hour before midnight", outOfSummer, u"-1"_s, u"00"_s, u"00"_s, u"-125"_s);
    row("a winter day", QDate(2026, 1, 15), u"14"_s, u"00"_s, u"00"_s, u"542"_s);
    row("a summer day", QDate(2026, 7, 15), u"14"_s, u"00"_s, u"00"_s, u"500"_s);
}

void TestCalculation::timeToBeatsOnTheDayOfASwitch()
{
    QFETCH(QDate, date);
    QFETCH(Fields, time);
    QFETCH(QString, beats);

    // Berlin's rules have to be in force before Clock::shiftsOn is called. The object has a name
    // so that it lasts to the end of the test; a temporary would end with its own statement.
    const ScopedZone berlin("Europe/Berlin");
    const auto result =
        Calculation::timeToBeats(time, Numbers::readNumber(u"60"), Clock::shiftsOn(date));
    QVERIFY(result);
    QCOMPARE(result->beats, beats);
}

// Here the shift follows from the moment the count stands for, counted from UTC's midnight of the
// date. The switch at 01:00 UTC is at 41.67 beats, so 41 falls before it and 42 after.
void TestCalculation::beatsToTimeOnTheDayOfASwitch_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("beats");
    QTest::addColumn<Fields>("time");

    auto row = [](const char *name, QDate date, const QString &beats, const QString &h,
                  const QString &m, const QString &s) {
        QTest::newRow(name) << date << beats << Fields{h, m, s, beats};
    };
    // 500 is 12:00 UTC, when the clocks show 14:00 that afternoon.
    row("spring, the afternoon on summer time", intoSummer, u"500"_s, u"14"_s, u"00"_s, u"00"_s);
    row("spring, midnight UTC", intoSummer, u"0"_s, u"01"_s, u"00"_s, u"00"_s);
    // 41 beats are 3542.4 seconds, shown one hour on as 01:59:02. The next count, 3628.8 seconds,
    // is shown two hours on as 03:00:29.
    row("spring, the last count before the switch", intoSummer, u"41"_s, u"01"_s, u"59"_s, u"02"_s);
    row("spring, the first count after it", intoSummer, u"42"_s, u"03"_s, u"00"_s, u"29"_s);
    row("spring, the evening before", intoSummer, u"-42"_s, u"23"_s, u"59"_s, u"31"_s);
    row("autumn, midnight UTC", outOfSummer, u"0"_s, u"02"_s, u"00"_s, u"00"_s);
    row("autumn, the last count before the switch", outOfSummer, u"41"_s, u"02"_s, u"59"_s,
        u"02"_s);
    // The clock has gone back: 42 shows 02:00:29 although 41 showed 02:59:02, so a higher count
    // has the earlier time.
    row("autumn, the first count after it", outOfSummer, u"42"_s, u"02"_s, u"00"_s, u"29"_s);
    row("autumn, the afternoon on winter time", outOfSummer, u"500"_s, u"13"_s, u"00"_s, u"00"_s);
    row("a winter day", QDate(2026, 1, 15), u"500"_s, u"13"_s, u"00"_s, u"00"_s);
    row("a summer day", QDate(2026, 7, 15), u"500"_s, u"14"_s, u"00"_s, u"00"_s);
}

void TestCalculation::beatsToTimeOnTheDayOfASwitch()
{
    QFETCH(QDate, date);
    QFETCH(QString, beats);
    QFETCH(Fields, time);

    const ScopedZone berlin("Europe/Berlin");
    const auto result = Calculation::beatsToTime({u"aa"_s, u"bb"_s, u"cc"_s, beats},
                                                 Numbers::readNumber(u"60"), Clock::shiftsOn(date));
    QVERIFY(result);
    QCOMPARE(*result, time);
}

// The tests need no window, so this main sets up a QCoreApplication. The include after it brings
// in moc's code, because the class is declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TestCalculation)
#include "tst_calculation.moc"
