/*
 * Compares the note about a computer set to one time zone while a city of another is chosen with
 * the exact text expected. A row gives the computer's zone, a city, a UTC moment and the note; the
 * test looks up the city's zone and table offset in Locations and passes them all to
 * ComputerZone::mismatchNote. Because the moment is handed in, the result does not hang on the day
 * the test runs. A last test joins such a note to a tooltip through withNote.
 */
#include "computerzone.h"
#include "locations.h"
#include "numbers.h"
#include "utcmoment.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestComputerZone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saysWhereTheClockIsOnAnotherZone_data();
    void saysWhereTheClockIsOnAnotherZone();
    void noteGoesBeneathTheTooltip();
};

// The two figures in a note come from different offsets. The hours are the gap between the clocks
// at the given moment, summer time included, while the beats follow the gap in standard time: 60
// minutes * 1000 / 1440 = 41.67, said as 42.
void TestComputerZone::saysWhereTheClockIsOnAnotherZone_data()
{
    QTest::addColumn<QByteArray>("computer");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("note"); // empty: nothing is said

    const QString winter = u"2027-01-15T12:00:00Z"_s;
    const QString summer = u"2027-07-15T12:00:00Z"_s;
    const QString toDo = u": choose a city of this computer's time zone in Setup"_s;
    QTest::newRow("a machine left on UTC, Berlin chosen")
        << "UTC"_ba << u"Berlin"_s << winter
        << u"This computer's clock is on UTC; Berlin is an hour ahead, so the count is 42 beats "
           "off"_s +
               toDo;
    QTest::newRow("Etc/UTC is named UTC; in summer Berlin is two hours ahead, the count still 42 "
                  "beats off")
        << "Etc/UTC"_ba << u"Berlin"_s << summer
        << u"This computer's clock is on UTC; Berlin is 2 hours ahead, so the count is 42 beats "
           "off"_s +
               toDo;
    QTest::newRow("a laptop carried to New York with Berlin chosen")
        << "America/New_York"_ba << u"Berlin"_s << winter
        << u"This computer's clock is on America/New_York; Berlin is 6 hours ahead, so the count "
           "is 250 beats off"_s +
               toDo;
    QTest::newRow("a city west of the computer's zone")
        << "Asia/Tokyo"_ba << u"London"_s << winter
        << u"This computer's clock is on Asia/Tokyo; London is 9 hours behind, so the count is "
           "375 beats off"_s +
               toDo;
    // 15 minutes are 10.4 beats, rounded to 10. A gap under an hour is told in minutes alone.
    QTest::newRow("a quarter of an hour")
        << "Asia/Kolkata"_ba << u"Katmandu"_s << winter
        << u"This computer's clock is on Asia/Kolkata; Katmandu is 15 minutes ahead, so the "
           "count is 10 beats off"_s +
               toDo;
    // Adelaide is on summer time in January, so its clock is 10:30 ahead, but the beats come from
    // its standard 9:30: 570 * 1000 / 1440 = 395.8, so 396.
    QTest::newRow("hours and minutes")
        << "UTC"_ba << u"Adelaide"_s << winter
        << u"This computer's clock is on UTC; Adelaide is 10 hours and 30 minutes ahead, so the "
           "count is 396 beats off"_s +
               toDo;
    QTest::newRow("the same time now, another standard time")
        << "Africa/Lagos"_ba << u"London"_s << summer
        << u"This computer's clock is on Africa/Lagos; London's clock shows the same time now, "
           "but the count is 42 beats off"_s +
               toDo;
    // Both clocks stand an hour ahead of UTC in January and the standard offsets agree, so there
    // is no gap to name. The note is still due because Berlin's clock will move in summer and the
    // one in Lagos will not.
    QTest::newRow("the same standard time, another summer time")
        << "Africa/Lagos"_ba << u"Berlin"_s << winter
        << u"This computer's clock is on Africa/Lagos, whose summer time is not Berlin's"_s + toDo;
    QTest::newRow("the city's own zone")
        << "Europe/Berlin"_ba << u"Berlin"_s << winter << QString();
    // Zones are matched by their offsets through the year, not by their names, so a differing id
    // alone brings no note.
    QTest::newRow("another zone with the same offsets all year")
        << "Europe/Paris"_ba << u"Berlin"_s << summer << QString();
    QTest::newRow("UTC for the city of UTC") << "Etc/UTC"_ba << u"UTC/GMT"_s << winter << QString();
    QTest::newRow("the same offsets all year without summer time")
        << "Asia/Seoul"_ba << u"Tokyo"_s << summer << QString();
}

void TestComputerZone::saysWhereTheClockIsOnAnotherZone()
{
    QFETCH(QByteArray, computer);
    QFETCH(QString, city);
    QFETCH(QString, moment);
    QFETCH(QString, note);

    const QTimeZone computerZone(computer);
    QVERIFY(computerZone.isValid());
    const auto row = Locations::cityRow(city);
    QVERIFY(row);
    const auto said =
        ComputerZone::mismatchNote(computerZone, QTimeZone(row->timeZone), row->city,
                                   *Numbers::readNumber(row->offset), utcMoment(moment));
    // No note and an empty expected text compare as equal here, which is how the rows without a
    // mismatch pass.
    QCOMPARE(said.value_or(QString()), note);
}

void TestComputerZone::noteGoesBeneathTheTooltip()
{
    QCOMPARE(ComputerZone::withNote(u"Berlin, Europe: 13:00"_s, std::nullopt),
             u"Berlin, Europe: 13:00"_s);
    QCOMPARE(ComputerZone::withNote(u"Berlin, Europe: 13:00"_s, u"This computer's clock"_s),
             u"Berlin, Europe: 13:00\nThis computer's clock"_s);
    // With no tooltip to stand beneath, the note comes without a leading line break.
    QCOMPARE(ComputerZone::withNote(QString(), u"This computer's clock"_s),
             u"This computer's clock"_s);
}

QTEST_GUILESS_MAIN(TestComputerZone)
#include "tst_computerzone.moc"
