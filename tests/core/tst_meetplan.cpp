/*
 * Checks a meeting's path from typed text to the lines shown for each city. The text is read into
 * a date, count or wall time, and planning turns that into one UTC moment, using the first city in
 * the list as the frame, so the order of cities matters. The tests then compare the moment, the
 * rows, the shared and copied lines and the text after a step. Tests that change the process's
 * default locale or time zone do so around the planning calls, because those calls depend on it.
 */
#include "clockdifference.h"
#include "localecheck.h"
#include "meetplan.h"
#include "scopedzone.h"
#include "utcmoment.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using Places::Place;

Q_DECLARE_METATYPE(QList<Place>)

namespace {

// Milliseconds since the epoch of a UTC moment, "2027-03-28T18:00Z".
qint64 utc(const QString &isoUtc)
{
    // The seconds are widened to 64 bits before the multiplication, so the product in milliseconds
    // is computed at that width too.
    return qint64(utcMoment(isoUtc)) * 1000;
}

QString utcText(qint64 moment)
{
    // The format ends at whole seconds, so a moment at 18:00:43.2 compares as 18:00:43.
    return QDateTime::fromMSecsSinceEpoch(moment, Qt::UTC).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// A row as the table below writes it: "Mon 2027-03-29 05:00:00 +1 day
// night @-250", with the shift note after a semicolon.
QString rowText(const MeetPlan::Row &row)
{
    // A row with a fault is reduced to its name and the fault's text, and its date, time and count
    // are not read.
    if (row.fault)
        return row.place.name + u": "_s + Meeting::faultText(*row.fault);
    QStringList parts = {row.place.name,
                         QLocale::c().dayName(row.date.dayOfWeek(), QLocale::ShortFormat),
                         row.date.toString(Qt::ISODate), row.time.toString(u"HH:mm:ss"_s)};
    if (row.daysAfterFirst != 0)
        parts.append(MeetPlan::dayText(row.daysAfterFirst));
    // The tables expect this flag at local times from 23:00 through 05:00 and not at 21:00 or
    // 11:00, so they leave the exact limits between those times open.
    if (row.night)
        parts.append(u"night"_s);
    // The count is optional, and a missing one is written out in words so that it can't pass for a
    // real @0.
    parts.append(row.count ? u'@' + QString::number(*row.count) : u"no count"_s);
    QString text = parts.join(u' ');
    if (!row.shiftNote.isEmpty())
        text += u"; "_s + row.shiftNote;
    return text;
}

QList<Place> placesNamed(const QStringList &names)
{
    QList<Place> places;
    // Each name must be known, because the lookup is dereferenced directly. Tests whose tables
    // name Kyiv therefore call zonesHeld first.
    for (const QString &name : names)
        places.append(*Places::named(name));
    return places;
}

// A zone the tests name that an old tz database lacks (Kyiv before 2022).
bool zonesHeld(const QStringList &names)
{
    for (const QString &name : names) {
        if (!Places::named(name))
            return false;
    }
    return true;
}

Place saved(const QString &city, double offsetMinutes)
{
    return {city, u"Europe"_s, {}, offsetMinutes};
}

} // namespace

// The Meet window's plan of a moment: each city's date, time, day, night
// and count, the note of a switch of summer time, the world's shared count
// and the line to copy. The expected times are the tz database's, as
// Python's zoneinfo gives them.
class TestMeetPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The weekday in the copy line is the user's; these read it in English.
    // The counts are read back with a comma as the decimal separator too.
    void initTestCase()
    {
        // This runs before the default locale is replaced, while the one the process started with
        // is still in force.
        checkTheGivenLocale();
        QLocale::setDefault(QLocale::c());
    }
    void plansTheMoment_data();
    void plansTheMoment();
    void copiesOneLine_data();
    void copiesOneLine();
    void countsOnBielMeanTime_data();
    void countsOnBielMeanTime();
    void stepsInTheFirstCitysFrame_data();
    void stepsInTheFirstCitysFrame();
    void countsTheSavedLocationByTheComputersClock();
    void agreesWithTheTerminalsMoment();
    void nextMomentLiesAhead_data();
    void nextMomentLiesAhead();
    void readsNamedDays_data();
    void readsNamedDays();
    void readsTheUsersDayNames();
    void saysEachClocksDifference();
};

// In these rows a city's count runs from UTC midnight of that city's own date, so one moment can
// be @750 in Berlin and @-250 in Sydney, where the next date has begun. Row counts are rounded to
// whole beats, with halves going to the even one, while the shared count keeps hundredths.
void TestMeetPlan::plansTheMoment_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("shared");
    QTest::addColumn<QStringList>("rows");

    // Texts with a date of their own don't depend on the current time, so those rows can share one
    // arbitrary value. The row without a date passes its own.
    const qint64 anyNow = utc(u"2026-12-26T02:00Z"_s);
    // 18:00 UTC: Berlin on summer time since 01:00 UTC, New York on EDT,
    // Sydney still on AEDT until April, Kyiv on EEST.
    QTest::newRow("a count in Berlin, the day after in Sydney, a zone city")
        << u"2027-03-28@750"_s << QStringList{u"Berlin"_s, u"New York"_s, u"Sydney"_s, u"Kyiv"_s}
        << anyNow << u"2027-03-28 18:00:00"_s << u"2027-03-28@750 · 18:00 UTC"_s
        << QStringList{u"Berlin Sun 2027-03-28 20:00:00 @750"_s,
                       u"New York Sun 2027-03-28 14:00:00 @750"_s,
                       u"Sydney Mon 2027-03-29 05:00:00 +1 day night @-250"_s,
                       u"Kyiv Sun 2027-03-28 21:00:00 @750"_s};
    // The wall time is read on the first city's clock: 05:00 in Sydney, at UTC+11, is 18:00 UTC
    // the day before. Day marks are relative to that first row too, which is why the others show
    // -1 day here.
    QTest::newRow("a wall time in Sydney, the day before elsewhere")
        << u"2027-03-29 05:00"_s << QStringList{u"Sydney"_s, u"Berlin"_s, u"New York"_s} << anyNow
        << u"2027-03-28 18:00:00"_s << u"2027-03-28@750 · 18:00 UTC"_s
        << QStringList{u"Sydney Mon 2027-03-29 05:00:00 night @-250"_s,
                       u"Berlin Sun 2027-03-28 20:00:00 -1 day @750"_s,
                       u"New York Sun 2027-03-28 14:00:00 -1 day @750"_s};
    // The city is asked for by its zone name but shown as plain Kyiv.
    QTest::newRow("a count read in a zone city's frame")
        << u"2027-03-28@750"_s << QStringList{u"Europe/Kyiv"_s, u"Berlin"_s} << anyNow
        << u"2027-03-28 18:00:00"_s << u"2027-03-28@750 · 18:00 UTC"_s
        << QStringList{u"Kyiv Sun 2027-03-28 21:00:00 @750"_s,
                       u"Berlin Sun 2027-03-28 20:00:00 @750"_s};
    // Kolkata is no city of the table (Bombay is): a zone half an hour off
    // the hour, 23:30 by IST.
    QTest::newRow("a zone half an hour off the hour, at night")
        << u"2027-03-28T20:00"_s << QStringList{u"Berlin"_s, u"Kolkata"_s, u"Kathmandu"_s} << anyNow
        << u"2027-03-28 18:00:00"_s << u"2027-03-28@750 · 18:00 UTC"_s
        << QStringList{u"Berlin Sun 2027-03-28 20:00:00 @750"_s,
                       u"Kolkata Sun 2027-03-28 23:30:00 night @750"_s,
                       u"Kathmandu Sun 2027-03-28 23:45:00 night @750"_s};
    // 00:30 at UTC+14 is 10:30 UTC on the 28th, 437.5 beats into that day. Kiritimati's date is a
    // day later, giving 437.5 - 1000 = -562.5, shown as -562. Pago Pago's is a day earlier, giving
    // 1437.5, shown as 1438.
    QTest::newRow("two days apart, on either side of the date line")
        << u"2027-03-29 00:30"_s << QStringList{u"Kiritimati"_s, u"Pago Pago"_s} << anyNow
        << u"2027-03-28 10:30:00"_s << u"2027-03-28@437.50 · 10:30 UTC"_s
        << QStringList{u"Kiritimati Mon 2027-03-29 00:30:00 night @-562"_s,
                       u"Pago Pago Sat 2027-03-27 23:30:00 -2 days night @1438"_s};
    // Here the current time matters: 10:00 UTC is noon on 28 March in Berlin, so the count is
    // taken on that date.
    QTest::newRow("a count without a date, on the first city's day now")
        << u"@750"_s << QStringList{u"Berlin"_s, u"Sydney"_s} << utc(u"2027-03-28T10:00Z"_s)
        << u"2027-03-28 18:00:00"_s << u"2027-03-28@750 · 18:00 UTC"_s
        << QStringList{u"Berlin Sun 2027-03-28 20:00:00 @750"_s,
                       u"Sydney Mon 2027-03-29 05:00:00 +1 day night @-250"_s};
    // Berlin's clock goes from 02:00 to 03:00 on 28 March 2027: 02:30 is
    // read on the shift before, 01:30 UTC, which the clock shows as 03:30.
    QTest::newRow("an hour summer time skips")
        << u"2027-03-28 02:30"_s << QStringList{u"Berlin"_s, u"London"_s} << anyNow
        << u"2027-03-28 01:30:00"_s << u"2027-03-28@062.50 · 01:30 UTC"_s
        << QStringList{
               u"Berlin Sun 2027-03-28 03:30:00 night @62; clocks go forward at 02:00; 02:30 does not exist, 03:30 is meant"_s,
               u"London Sun 2027-03-28 02:30:00 night @62"_s};
    // On 31 October 2027 it shows 02:00 to 03:00 twice: the first, on CEST.
    QTest::newRow("an hour shown twice in autumn")
        << u"2027-10-31 02:30"_s << QStringList{u"Berlin"_s, u"New York"_s} << anyNow
        << u"2027-10-31 00:30:00"_s << u"2027-10-31@020.83 · 00:30 UTC"_s
        << QStringList{
               u"Berlin Sun 2027-10-31 02:30:00 night @21; 02:30 happens twice; the first is meant"_s,
               u"New York Sat 2027-10-30 20:30:00 -1 day @1021"_s};
    // The note repeats the time as typed, seconds included. The extra 15 seconds add 0.17 of a
    // beat to the shared count.
    QTest::newRow("an hour shown twice, with seconds typed")
        << u"2027-10-31 02:30:15"_s << QStringList{u"Berlin"_s} << anyNow
        << u"2027-10-31 00:30:15"_s << u"2027-10-31@021.01 · 00:30 UTC"_s
        << QStringList{
               u"Berlin Sun 2027-10-31 02:30:15 night @21; 02:30:15 happens twice; the first is meant"_s};
    // Sydney's clock goes back on 4 April 2027 at 03:00 AEDT.
    QTest::newRow("an hour shown twice in the southern autumn")
        << u"2027-04-04 02:30"_s << QStringList{u"Sydney"_s, u"Berlin"_s} << anyNow
        << u"2027-04-03 15:30:00"_s << u"2027-04-03@645.83 · 15:30 UTC"_s
        << QStringList{
               u"Sydney Sun 2027-04-04 02:30:00 night @-354; 02:30 happens twice; the first is meant"_s,
               u"Berlin Sat 2027-04-03 17:30:00 -1 day @646"_s};
    // This is the same moment as the skipped 02:30 above, 01:30 UTC, yet it carries no note. The
    // note depends on the time that was typed, not on the moment it leads to.
    QTest::newRow("the hour after a switch has no note")
        << u"2027-03-28 03:30"_s << QStringList{u"Berlin"_s} << anyNow << u"2027-03-28 01:30:00"_s
        << u"2027-03-28@062.50 · 01:30 UTC"_s
        << QStringList{u"Berlin Sun 2027-03-28 03:30:00 night @62"_s};
    // Half a beat is 43.2 seconds. The shared line keeps it as 750.50, while the row rounds the
    // tie to the even 750.
    QTest::newRow("hundredths of a count")
        << u"2027-03-28@750.5"_s << QStringList{u"Berlin"_s} << anyNow << u"2027-03-28 18:00:43"_s
        << u"2027-03-28@750.50 · 18:00 UTC"_s
        << QStringList{u"Berlin Sun 2027-03-28 20:00:43 @750"_s};
    // 86,399 seconds are 999.988 beats. Rounding carries the row to @1000, still on the same date,
    // rather than to @0 of the next.
    QTest::newRow("the last second of a UTC day")
        << u"2027-03-28 23:59:59"_s << QStringList{u"UTC/GMT"_s} << anyNow
        << u"2027-03-28 23:59:59"_s << u"2027-03-28@999.99 · 23:59 UTC"_s
        << QStringList{u"UTC/GMT Sun 2027-03-28 23:59:59 night @1000"_s};
    // A city whose local date would pass the year 9999 gets a fault in its own row, and the other
    // rows are still planned. New York's date is a day behind the UTC date, so its count is 166.67
    // + 1000, shown as 1167.
    QTest::newRow("a date no line can show")
        << u"9999-12-31 23:00"_s << QStringList{u"New York"_s, u"Sydney"_s} << anyNow
        << u"10000-01-01 04:00:00"_s << u"10000-01-01@166.67 · 04:00 UTC"_s
        << QStringList{u"New York Fri 9999-12-31 23:00:00 night @1167"_s,
                       u"Sydney: the moment falls after 9999-12-31"_s};
}

void TestMeetPlan::plansTheMoment()
{
    QFETCH(QString, when);
    QFETCH(QStringList, cities);
    QFETCH(qint64, now);
    QFETCH(QString, moment);
    QFETCH(QString, shared);
    QFETCH(QStringList, rows);

    // The skip has to come before placesNamed, which needs each city to be found.
    if (!zonesHeld(cities))
        QSKIP("a zone of the row is not in this computer's tz database");
    // Each text in the table must be readable, because the result is dereferenced without a check.
    const MeetPlan::Plan plan =
        MeetPlan::planFor(*Meeting::readWhen(when), placesNamed(cities), now);
    QCOMPARE(utcText(plan.moment), moment);
    QCOMPARE(MeetPlan::sharedText(plan), shared);
    QStringList shown;
    for (const MeetPlan::Row &row : plan.rows)
        shown.append(rowText(row));
    QCOMPARE(shown, rows);
}

// The copied line gives weekday, hour and minute for each city and leaves out its date, seconds
// and count. A day mark in brackets is the only sign of another date besides the weekday.
void TestMeetPlan::copiesOneLine_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<QString>("line");

    QTest::newRow("the day after marked")
        << u"2027-03-28@750"_s << QStringList{u"Berlin"_s, u"New York"_s, u"Sydney"_s}
        << u"2027-03-28@750 (18:00 UTC): Berlin Sun 20:00 · New York Sun 14:00 · Sydney Mon "
           "05:00 (+1 day)"_s;
    QTest::newRow("the day before marked, a zone city")
        << u"2027-03-29 05:00"_s << QStringList{u"Sydney"_s, u"Kyiv"_s}
        << u"2027-03-28@750 (18:00 UTC): Sydney Mon 05:00 · Kyiv Sun 21:00 (-1 day)"_s;
    QTest::newRow("one city") << u"2027-03-28@750.5"_s << QStringList{u"Berlin"_s}
                              << u"2027-03-28@750.50 (18:00 UTC): Berlin Sun 20:00"_s;
    // A city with a fault stays in the line, with the reason in brackets where its time would
    // stand, so the reader can see that it was asked for.
    QTest::newRow("a city whose line cannot be shown")
        << u"9999-12-31 23:00"_s << QStringList{u"New York"_s, u"Sydney"_s}
        << u"10000-01-01@166.67 (04:00 UTC): New York Fri 23:00 · Sydney (the moment falls "
           "after 9999-12-31)"_s;
}

void TestMeetPlan::copiesOneLine()
{
    QFETCH(QString, when);
    QFETCH(QStringList, cities);
    QFETCH(QString, line);

    if (!zonesHeld(cities))
        QSKIP("a zone of the row is not in this computer's tz database");
    // The current time can be 0 because each text in this table has its own date.
    const auto plan = MeetPlan::planFor(*Meeting::readWhen(when), placesNamed(cities), 0);
    QCOMPARE(MeetPlan::copyLine(plan), line);
}

// On Biel Mean Time @750 is 17:00 UTC: every count, the shared one's date
// and a step are on that basis, the UTC time is UTC's, and the lines name
// the basis.
void TestMeetPlan::countsOnBielMeanTime_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stepped");

    // Biel Mean Time is UTC+1 all year, so 18:00 there is 17:00 UTC and 19:00 in Berlin, which is
    // on summer time. The stepped text leaves out the BMT mark, unlike the copied line.
    QTest::newRow("a count, an hour before UTC's @750")
        << u"2027-03-28@750"_s << QStringList{u"Berlin"_s, u"New York"_s}
        << u"2027-03-28 17:00:00"_s
        << QStringList{u"Berlin Sun 2027-03-28 19:00:00 @750"_s,
                       u"New York Sun 2027-03-28 13:00:00 @750"_s}
        << u"2027-03-28@750 BMT (17:00 UTC): Berlin Sun 19:00 · New York Sun 13:00"_s
        << u"2027-03-28@751"_s;
    // @751 begins at 64886.4 s of Biel's day: the rows count it from that
    // millisecond, not from the whole second before, which is @750's.
    QTest::newRow("a count that begins within a second")
        << u"2027-03-28@751"_s << QStringList{u"Berlin"_s, u"New York"_s}
        << u"2027-03-28 17:01:26"_s
        << QStringList{u"Berlin Sun 2027-03-28 19:01:26 @751"_s,
                       u"New York Sun 2027-03-28 13:01:26 @751"_s}
        << u"2027-03-28@751 BMT (17:01 UTC): Berlin Sun 19:01 · New York Sun 13:01"_s
        << u"2027-03-28@752"_s;
    // 23:30 UTC is already 00:30 of the next day in Biel, and London's
    // window counts from @000 again, on Biel's date.
    QTest::newRow("the hour between the two midnights")
        << u"2027-03-27 23:30"_s << QStringList{u"London"_s} << u"2027-03-27 23:30:00"_s
        << QStringList{u"London Sat 2027-03-27 23:30:00 night @20"_s}
        << u"2027-03-28@020.83 BMT (23:30 UTC): London Sat 23:30"_s << u"2027-03-28@21.83"_s;
}

// The row counts in this table show the beat that has begun instead of the nearest one: London's
// 20.83 is shown as @20, where the UTC table rounds 20.83 to @21.
void TestMeetPlan::countsOnBielMeanTime()
{
    QFETCH(QString, when);
    QFETCH(QStringList, cities);
    QFETCH(QString, moment);
    QFETCH(QStringList, rows);
    QFETCH(QString, line);
    QFETCH(QString, stepped);

    // The basis is the last argument. Calls elsewhere in these tests leave it out and get counts
    // on UTC.
    const auto plan = MeetPlan::planFor(*Meeting::readWhen(when), placesNamed(cities), 0,
                                        CountBasis::Basis::BielMeanTime);
    QCOMPARE(utcText(plan.moment), moment);
    QStringList shown;
    for (const MeetPlan::Row &row : plan.rows)
        shown.append(rowText(row));
    QCOMPARE(shown, rows);
    QCOMPARE(MeetPlan::copyLine(plan), line);
    // The copied line's part before the bracket, such as "2027-03-28@750 BMT", must open the
    // shared text as well, so the two lines can't disagree on date, count or basis.
    QVERIFY(MeetPlan::sharedText(plan).startsWith(line.section(u" ("_s, 0, 0) + u" · "_s));
    // The step writes its count without leading zeros: the shared line's 020.83 becomes 21.83
    // after one beat.
    QCOMPARE(MeetPlan::steppedText(plan, 1, 0), stepped);
}

void TestMeetPlan::stepsInTheFirstCitysFrame_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("city");
    QTest::addColumn<int>("beats");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("stepped");

    QTest::newRow("a beat later") << u"2027-03-28@750"_s << u"Berlin"_s << 1 << 0
                                  << u"2027-03-28@751"_s;
    QTest::newRow("a beat earlier")
        << u"2027-03-28@750"_s << u"Berlin"_s << -1 << 0 << u"2027-03-28@749"_s;
    // A day's step is exactly 24 hours, not the same wall time again. 18:00 UTC is 19:00 in Berlin
    // on the 27th and 20:00 on the 28th, while the count stays at 750.
    QTest::newRow("a day later, over the switch to summer time")
        << u"2027-03-27@750"_s << u"Berlin"_s << 0 << 1 << u"2027-03-28@750"_s;
    QTest::newRow("a day earlier")
        << u"2027-03-28@750"_s << u"Berlin"_s << 0 << -1 << u"2027-03-27@750"_s;
    // Stepping from a wall time gives a count: 20:00 in Berlin is 18:00 UTC, @750, and one beat
    // more is @751.
    QTest::newRow("from a wall time")
        << u"2027-03-28 20:00"_s << u"Berlin"_s << 1 << 0 << u"2027-03-28@751"_s;
    QTest::newRow("hundredths kept")
        << u"2027-03-28@750.5"_s << u"Berlin"_s << 1 << 0 << u"2027-03-28@751.50"_s;
    // The result stays in Sydney's frame, with Sydney's date and a negative count. It is not
    // turned into @751 of the UTC date.
    QTest::newRow("below zero in Sydney")
        << u"2027-03-29@-250"_s << u"Sydney"_s << 1 << 0 << u"2027-03-29@-249"_s;
    // 959 beats after Berlin's UTC+1 midnight is 01:00:57.6 on its clock
    // the next day, on summer time: @-41 there.
    QTest::newRow("past the clock's midnight")
        << u"2027-03-28@958"_s << u"Berlin"_s << 1 << 0 << u"2027-03-29@-41"_s;
    QTest::newRow("a zone city") << u"2027-03-28@750"_s << u"Kyiv"_s << 0 << 1
                                 << u"2027-03-29@750"_s;
}

void TestMeetPlan::stepsInTheFirstCitysFrame()
{
    QFETCH(QString, when);
    QFETCH(QString, city);
    QFETCH(int, beats);
    QFETCH(int, days);
    QFETCH(QString, stepped);

    if (!zonesHeld({city}))
        QSKIP("the zone is not in this computer's tz database");
    const QList<Place> places = placesNamed({city});
    const auto plan = MeetPlan::planFor(*Meeting::readWhen(when), places, 0);
    const QString text = MeetPlan::steppedText(plan, beats, days);
    QCOMPARE(text, stepped);
    // The field reads the text back as the moment stepped to.
    const auto again = MeetPlan::planFor(*Meeting::readWhen(text), places, 0);
    // A beat is 86.4 seconds, or 86,400 milliseconds. Days are widened to 64 bits first, since 25
    // days in milliseconds already exceed a 32-bit integer. The comparison is exact because each
    // starting moment falls on a hundredth of a beat, which the text can hold.
    QCOMPARE(again.moment, plan.moment + beats * 86'400 + qint64(days) * 86'400'000);
}

void TestMeetPlan::countsTheSavedLocationByTheComputersClock()
{
    // The main window counts the saved location by the computer's clock,
    // whatever zone the table gives its city.
    const ScopedZone sydney("Australia/Sydney");
    // The three possible sources give different answers for 05:00 on 29 March: the computer's
    // Sydney clock, at UTC+11, gives 18:00 UTC, the stored 600 minutes would give 19:00, and the
    // table's Berlin would give 03:00. The expected moment therefore shows which one was used.
    const Place home = saved(u"Berlin"_s, 600);
    const auto plan = MeetPlan::planFor(*Meeting::readWhen(u"2027-03-29 05:00"_s), {home}, 0);
    QCOMPARE(utcText(plan.moment), u"2027-03-28 18:00:00"_s);
    QCOMPARE(rowText(plan.rows.constFirst()), u"Berlin Mon 2027-03-29 05:00:00 night @-250"_s);
}

void TestMeetPlan::agreesWithTheTerminalsMoment()
{
    // Without a date the moment is on the first city's date now, as --at
    // reads it: just after Sydney's midnight, a day ahead of the UTC date.
    const QList<Place> places = placesNamed({u"Sydney"_s});
    const qint64 now = utc(u"2027-03-28T13:30Z"_s);
    const auto plan = MeetPlan::planFor(*Meeting::readWhen(u"@0"_s), places, now);
    // Both calls must get the same current time and the same first city, because the text has no
    // date. In Sydney it is 00:30 on the 29th, so @0 is midnight UTC of that date, 11:00 local
    // time.
    QCOMPARE(plan.moment, Meeting::momentOf(*Meeting::readWhen(u"@0"_s), places[0], now));
    QCOMPARE(rowText(plan.rows.constFirst()), u"Sydney Mon 2027-03-29 11:00:00 @0"_s);
}

// For a text without a date, the search starts at the first city's present date and moves on day
// by day until the moment lies after the current time. Large negative counts make it go far, since
// each one points days before its own date.
void TestMeetPlan::nextMomentLiesAhead_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("city");
    QTest::addColumn<CountBasis::Basis>("basis");
    QTest::addColumn<QString>("nowUtc");
    QTest::addColumn<QString>("next");

    const auto utcBasis = CountBasis::Basis::Utc;
    const auto biel = CountBasis::Basis::BielMeanTime;
    const QString christmasEve = u"2026-12-24T11:00Z"_s;
    QTest::newRow("today's, still to come")
        << u"@750"_s << u"Berlin"_s << utcBasis << christmasEve << u"2026-12-24 18:00:00"_s;
    QTest::newRow("tomorrow's, today's passed")
        << u"@750"_s << u"Berlin"_s << utcBasis << u"2026-12-24T19:00Z"_s
        << u"2026-12-25 18:00:00"_s;
    // @-5000 of 30 December is its midnight less five days.
    QTest::newRow("five days back of its day")
        << u"@-5000"_s << u"Berlin"_s << utcBasis << christmasEve << u"2026-12-25 00:00:00"_s;
    // The count reaches back 32.767 days, so the first date that works is 27 January, 34 days on
    // from 24 December. A search that stopped sooner would find nothing ahead.
    QTest::newRow("the farthest count back")
        << u"@-32767"_s << u"Berlin"_s << utcBasis << christmasEve << u"2026-12-25 05:35:31"_s;
    // Today's date is tried first and its result is taken, although @5000 of 20 December would
    // come sooner, on the 25th.
    QTest::newRow("a count carried days ahead: today's")
        << u"@5000"_s << u"Berlin"_s << utcBasis << christmasEve << u"2026-12-29 00:00:00"_s;
    QTest::newRow("the farthest count ahead: today's")
        << u"@32767"_s << u"Berlin"_s << utcBasis << christmasEve << u"2027-01-25 18:24:28"_s;
    // On Biel Mean Time a count is UTC's an hour earlier.
    QTest::newRow("five days back on Biel Mean Time")
        << u"@-5000"_s << u"Berlin"_s << biel << christmasEve << u"2026-12-24 23:00:00"_s;
    // It is already 00:30 on the 28th in Berlin. @-1000 of that date has passed, so the 29th is
    // used, and its moment is only half an hour away.
    QTest::newRow("over the switch to summer time")
        << u"@-1000"_s << u"Berlin"_s << utcBasis << u"2027-03-27T23:30Z"_s
        << u"2027-03-28 00:00:00"_s;
    QTest::newRow("over the southern switch back, on Biel Mean Time")
        << u"@-2000"_s << u"Sydney"_s << biel << u"2027-04-03T12:00Z"_s << u"2027-04-03 23:00:00"_s;
    // It is 23:00 on 3 April in Sydney, so 09:00 means the next morning. By then the clock has
    // gone back to UTC+10, which makes it 23:00 UTC; the offset in force now would give 22:00.
    QTest::newRow("a wall time, its day's passed")
        << u"09:00"_s << u"Sydney"_s << utcBasis << u"2027-04-03T12:00Z"_s
        << u"2027-04-03 23:00:00"_s;
    QTest::newRow("a date given, passed, stays") << u"2026-12-20@-5000"_s << u"Berlin"_s << utcBasis
                                                 << christmasEve << u"2026-12-15 00:00:00"_s;
}

void TestMeetPlan::nextMomentLiesAhead()
{
    QFETCH(QString, when);
    QFETCH(QString, city);
    QFETCH(CountBasis::Basis, basis);
    QFETCH(QString, nowUtc);
    QFETCH(QString, next);

    const Place first = placesNamed({city}).constFirst();
    const auto read = Meeting::readWhen(when);
    QVERIFY(read);
    const qint64 now = utc(nowUtc);
    const qint64 moment = Meeting::nextMomentOf(*read, first, now, basis);
    QCOMPARE(utcText(moment), next);
    // Only a text without a date promises a moment ahead, and it must be strictly later than now.
    // A date that was typed is kept even when it has passed.
    if (!read->date)
        QVERIFY(moment > now);
}

void TestMeetPlan::readsNamedDays_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("moment");

    // Sunday 28 March 2027, 15:30 in Berlin, already Monday 00:30 in Sydney.
    QTest::newRow("today's weekday, not passed")
        << u"sunday@750"_s << u"Berlin"_s << u"2027-03-28 18:00:00"_s;
    // It is 15:30 on Sunday in Berlin, so 14:00 has passed and the weekday moves on by seven days.
    // The word "today" in a later row does not move.
    QTest::newRow("today's weekday, passed: next week's")
        << u"sun 14:00"_s << u"Berlin"_s << u"2027-04-04 12:00:00"_s;
    QTest::newRow("a weekday in any case")
        << u"WED@500"_s << u"Berlin"_s << u"2027-03-31 12:00:00"_s;
    QTest::newRow("today, passed, stays today")
        << u"today 14:00"_s << u"Berlin"_s << u"2027-03-28 12:00:00"_s;
    QTest::newRow("tomorrow") << u"tomorrow@750"_s << u"Berlin"_s << u"2027-03-29 18:00:00"_s;
    // In Sydney it is already Monday, 00:30, so "mon" means that same day. Judged by UTC's Sunday,
    // the date would come out the same, but "today" in the next row would not.
    QTest::newRow("the first city's weekday, a day ahead of UTC's")
        << u"mon 14:00"_s << u"Sydney"_s << u"2027-03-29 03:00:00"_s;
    QTest::newRow("the first city's today")
        << u"today 18:00"_s << u"Sydney"_s << u"2027-03-29 07:00:00"_s;
}

void TestMeetPlan::readsNamedDays()
{
    QFETCH(QString, when);
    QFETCH(QString, city);
    QFETCH(QString, moment);
    const qint64 now = utc(u"2027-03-28T13:30Z"_s);
    const auto read = Meeting::readWhen(when);
    QVERIFY(read);
    const auto plan = MeetPlan::planFor(*read, placesNamed({city}), now);
    QCOMPARE(utcText(plan.moment), moment);
    // The single-city reading and the plan must resolve a named day alike, given the same city and
    // the same current time.
    QCOMPARE(Meeting::momentOf(*read, plan.rows.constFirst().place, now), plan.moment);
}

void TestMeetPlan::readsTheUsersDayNames()
{
    // The locale has to change before the texts are read, because day names are matched against
    // the user's language. Short forms with and without a dot are tried, and an English name must
    // still be understood.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const qint64 now = utc(u"2027-03-28T13:30Z"_s);
    const QList<Place> berlin = placesNamed({u"Berlin"_s});
    QStringList moments;
    for (const QString &when : {u"Sonntag@750"_s, u"So. 14:00"_s, u"mo@750"_s, u"monday@750"_s})
        moments.append(utcText(MeetPlan::planFor(*Meeting::readWhen(when), berlin, now).moment));
    // The locale is put back before the comparison, since a failing QCOMPARE returns from the
    // function at once and would leave German set for the tests that follow.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(moments, (QStringList{u"2027-03-28 18:00:00"_s, u"2027-04-04 12:00:00"_s,
                                   u"2027-03-29 18:00:00"_s, u"2027-03-29 18:00:00"_s}));
}

void TestMeetPlan::saysEachClocksDifference()
{
    const QStringList cities = {u"Berlin"_s, u"Paris"_s,     u"New York"_s, u"Newfoundland"_s,
                                u"Tokyo"_s,  u"Kathmandu"_s, u"Chatham"_s,  u"Adelaide"_s};
    // The plan is made as if in January, when Tokyo is 8 hours ahead of Berlin, but the moment is
    // in March, after Berlin's switch. The expected +7 h is the difference at the meeting, not
    // now.
    const auto plan = MeetPlan::planFor(*Meeting::readWhen(u"2027-03-28@750"_s),
                                        placesNamed(cities), utc(u"2027-01-01T00:00Z"_s));
    QStringList differences;
    for (const MeetPlan::Row &row : plan.rows)
        differences.append(ClockDifference::differenceText(row, plan.rows.constFirst()));
    // The first city compared with itself also reads "same time". Chatham shows 07:45 on the next
    // date against Berlin's 20:00, so the dates must count as well as the times to reach +11:45.
    QCOMPARE(differences, (QStringList{u"same time"_s, u"same time"_s, u"-6 h"_s, u"-4:30 h"_s,
                                       u"+7 h"_s, u"+3:45 h"_s, u"+11:45 h"_s, u"+8:30 h"_s}));
    const auto winter = MeetPlan::planFor(*Meeting::readWhen(u"2027-01-10@750"_s),
                                          placesNamed({u"Honolulu"_s, u"Newfoundland"_s}),
                                          utc(u"2027-01-01T00:00Z"_s));
    // Honolulu is at UTC-10 and Newfoundland at UTC-3:30 in winter. Comparing the pair both ways
    // checks that the sign belongs to the whole difference, so the half hour isn't rounded in the
    // wrong direction.
    QCOMPARE(ClockDifference::differenceText(winter.rows.constFirst(), winter.rows.constLast()),
             u"-6:30 h"_s);
    QCOMPARE(ClockDifference::differenceText(winter.rows.constLast(), winter.rows.constFirst()),
             u"+6:30 h"_s);
}

// The tests need no window, so they run without a GUI application. The generated include after
// this line is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMeetPlan)
#include "tst_meetplan.moc"
