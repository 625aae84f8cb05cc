/*
 * Checks the TimeText functions against fixed strings and against Qt's own reading of the local
 * clock. Qt Test runs each test once per row of its _data function. The first test switches the
 * process-wide default locale for its row, and cleanup puts the system's back before the next one.
 * The second leaves the locale alone and depends on the computer's time zone instead.
 */
#include "localecheck.h"
#include "timetext.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { checkTheGivenLocale(); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }
    void writesTimesAndDaysInTheUsersLanguage_data();
    void writesTimesAndDaysInTheUsersLanguage();
    void writesTheComputersMinutesOfAMoment_data();
    void writesTheComputersMinutesOfAMoment();
};

void TestTimeText::writesTimesAndDaysInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("weekday");
    QTest::addColumn<QString>("longWeekday");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    // Expected to drop the seconds only when they are zero: 20:00:00 gives 20:00, while 09:05:07
    // stays whole.
    QTest::addColumn<QString>("minutesOrSeconds");

    // Times and dates read the same in every language; only the day's
    // name is the user's.
    QTest::newRow("English, a Sunday evening on the minute")
        << u"en_US"_s << QDate(2027, 3, 28) << QTime(20, 0) << u"Sun"_s << u"Sunday"_s
        << u"2027-03-28"_s << u"20:00"_s << u"20:00:00"_s << u"20:00"_s;
    QTest::newRow("German, a Sunday evening on the minute")
        << u"de_DE"_s << QDate(2027, 3, 28) << QTime(20, 0) << u"So."_s << u"Sonntag"_s
        << u"2027-03-28"_s << u"20:00"_s << u"20:00:00"_s << u"20:00"_s;
    QTest::newRow("English, early morning with seconds, zeros kept")
        << u"en_US"_s << QDate(2027, 1, 4) << QTime(9, 5, 7) << u"Mon"_s << u"Monday"_s
        << u"2027-01-04"_s << u"09:05"_s << u"09:05:07"_s << u"09:05:07"_s;
    QTest::newRow("German, early morning with seconds, zeros kept")
        << u"de_DE"_s << QDate(2027, 1, 4) << QTime(9, 5, 7) << u"Mo."_s << u"Montag"_s
        << u"2027-01-04"_s << u"09:05"_s << u"09:05:07"_s << u"09:05:07"_s;
    // Minutes are cut, not rounded: 23:59:59 must give 23:59, never 00:00 of the next day.
    QTest::newRow("German, the last second of a Saturday, no AM or PM")
        << u"de_DE"_s << QDate(2027, 10, 30) << QTime(23, 59, 59) << u"Sa."_s << u"Samstag"_s
        << u"2027-10-30"_s << u"23:59"_s << u"23:59:59"_s << u"23:59:59"_s;
    QTest::newRow("English, midnight, no AM or PM")
        << u"en_US"_s << QDate(2027, 10, 30) << QTime(0, 0) << u"Sat"_s << u"Saturday"_s
        << u"2027-10-30"_s << u"00:00"_s << u"00:00:00"_s << u"00:00"_s;
}

void TestTimeText::writesTimesAndDaysInTheUsersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, weekday);
    QFETCH(QString, longWeekday);
    QFETCH(QString, dateText);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, minutesOrSeconds);

    // The TimeText calls below take no locale argument, so the default must be set before the
    // first of them.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(TimeText::weekday(date), weekday);
    QCOMPARE(TimeText::longWeekday(date), longWeekday);
    QCOMPARE(TimeText::date(date), dateText);
    QCOMPARE(TimeText::minutes(time), minutes);
    QCOMPARE(TimeText::seconds(time), seconds);
    QCOMPARE(TimeText::minutesOrSeconds(time), minutesOrSeconds);
    QCOMPARE(TimeText::weekdayAndMinutes(date, time), weekday + u' ' + minutes);
}

void TestTimeText::writesTheComputersMinutesOfAMoment_data()
{
    QTest::addColumn<qint64>("moment");

    QTest::newRow("a summer evening") << qint64(1'814'119'200'000);
    // 1,800,000,000 seconds is a whole number of minutes, so this lies 59.999 seconds into one;
    // rounding up would show the next minute.
    QTest::newRow("the last millisecond of a minute") << qint64(1'800'000'059'999);
    // One millisecond before 1970 is 23:59:59.999 UTC, but a division that truncates toward zero
    // would land on second 0 and show 00:00.
    QTest::newRow("before the epoch, the second begun") << qint64(-1);
}

void TestTimeText::writesTheComputersMinutesOfAMoment()
{
    QFETCH(qint64, moment);
    // The expectation is worked out in the computer's own zone, with the offset in force at that
    // moment, so the rows need no text and hold in any zone.
    const QTime local = QDateTime::fromMSecsSinceEpoch(moment).time();
    QCOMPARE(TimeText::localMinutes(moment), local.toString(u"HH:mm"_s));
}

QTEST_GUILESS_MAIN(TestTimeText)
#include "tst_timetext.moc"
