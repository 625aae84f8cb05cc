/*
 * Table-driven checks of how meeting rows are written to text, read back, cleaned and labelled,
 * and of where a day strip places its marks. Rows built by a helper go through the saving code and
 * back through the reading code, which falls back on a fixed home place. The strip checks build a
 * view from a moment, a width and a count basis, then compare positions, hours and spoken text.
 * The default locale is set once at the start, since the copied line holds weekday names.
 */
#include "dayline.h"
#include "meetingrows.h"
#include "places.h"
#include "utcmoment.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using MeetingRows::Row;

Q_DECLARE_METATYPE(QList<Row>)

namespace {

qint64 utc(const QString &isoUtc)
{
    return qint64(utcMoment(isoUtc)) * 1000;
}

Row rowOf(const QString &city, const QString &name = {}, const QString &hours = {})
{
    // The city must be known and the hours readable, because both lookups are dereferenced
    // directly. Empty hours stand for the standard ones, which the saved text leaves out.
    return {*Places::named(city), name,
            hours.isEmpty() ? WorkingHours::standardHours : *WorkingHours::readHours(hours)};
}

// The saved location, counted by this computer's clock.
const Places::Place home{u"Reykjavik"_s, u"Europe"_s, {}, 0.0};

} // namespace

// The rows' names and hours as the Meet window keeps them, and the day
// lines' geometry.
class TestMeetingRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void keepsNamesAndHours_data();
    void keepsNamesAndHours();
    void readsOlderTextsUnchanged_data();
    void readsOlderTextsUnchanged();
    void makesNamesSafe_data();
    void makesNamesSafe();
    void copiesTheNames();
    void drawsEveryStripOnTheSameInstants_data();
    void drawsEveryStripOnTheSameInstants();
    void movesToWholeBeats_data();
    void movesToWholeBeats();
};

void TestMeetingRows::keepsNamesAndHours_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QString>("kept");

    QTest::newRow("cities alone, as an older version keeps them")
        << QList<Row>{rowOf(u"Berlin"_s), rowOf(u"New York"_s)} << u"Berlin|New York"_s;
    QTest::newRow("a name and hours")
        << QList<Row>{rowOf(u"Berlin"_s, u"Design team"_s), rowOf(u"Tokyo"_s, {}, u"22-6"_s)}
        << u"Berlin;name=Design%20team|Tokyo;hours=22:00-06:00"_s;
    // The characters |, ; and = divide the saved text, and % begins an escape, so inside a name
    // all four must be escaped. Left raw, the | in "A|B" would end the row after "A".
    QTest::newRow("a name with every separator, quote and markup")
        << QList<Row>{rowOf(u"Berlin"_s, u"A|B;C=D%E \"F\" <b>G</b> 'H'"_s, u"8-16"_s)}
        << u"Berlin;name=A%7CB%3BC%3DD%25E%20%22F%22%20%3Cb%3EG%3C%2Fb%3E%20%27H%27;hours=08:00-16:00"_s;
    // Kathmandu is kept by its zone name, while Berlin and New York are kept by their city names.
    // Reading must accept both forms.
    QTest::newRow("a zone by its whole name")
        << QList<Row>{rowOf(u"Kathmandu"_s, u"Ops"_s)} << u"Asia/Kathmandu;name=Ops"_s;
}

void TestMeetingRows::keepsNamesAndHours()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QString, kept);
    QCOMPARE(MeetingRows::savedText(rows), kept);
    // Reading the expected text back must give equal rows, so a change to the written form has to
    // be made on both sides.
    QCOMPARE(MeetingRows::savedRows(kept, home), rows);
}

void TestMeetingRows::readsOlderTextsUnchanged_data()
{
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QList<Row>>("rows");

    QTest::newRow("nothing kept: the saved location") << QString() << QList<Row>{{home, {}, {}}};
    QTest::newRow("an older text")
        << u"Sydney|Europe/Kyiv|Reykjavik"_s
        << QList<Row>{rowOf(u"Sydney"_s), rowOf(u"Europe/Kyiv"_s), {home, {}, {}}};
    // One unknown city discards the whole list: Sydney, though readable, is not kept, and the home
    // place alone comes back.
    QTest::newRow("a city no longer known")
        << u"Sydney|Atlantis;name=X"_s << QList<Row>{{home, {}, {}}};
    // A bad or unknown field costs less than a bad city. The range 9-9 has no length and gives way
    // to the standard hours, colour is ignored, and the row itself stays.
    QTest::newRow("hours that are none: the standard ones")
        << u"Sydney;hours=9-9;colour=red"_s << QList<Row>{rowOf(u"Sydney"_s)};
    QTest::newRow("a city twice: its first name")
        << u"Sydney;name=One|Sydney;name=Two"_s << QList<Row>{rowOf(u"Sydney"_s, u"One"_s)};
    // The escapes decode to a line feed, an escape character and "[". The two controls leave a
    // single space, and "[31m" stays as ordinary text, so names are cleaned on reading as well as
    // on typing.
    QTest::newRow("control characters edited in by hand")
        << u"Sydney;name=A%0A%1B%5B31mB"_s << QList<Row>{rowOf(u"Sydney"_s, u"A [31mB"_s)};
}

void TestMeetingRows::readsOlderTextsUnchanged()
{
    QFETCH(QString, kept);
    QFETCH(QList<Row>, rows);
    if (!CityClock::ofInstalledZone("Europe/Kyiv"))
        QSKIP("Europe/Kyiv is not in this computer's tz database");
    QCOMPARE(MeetingRows::savedRows(kept, home), rows);
}

void TestMeetingRows::makesNamesSafe_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("as typed") << u"Design team"_s << u"Design team"_s;
    QTest::newRow("spaces around and within") << u"  Design \t  team "_s << u"Design team"_s;
    // The bell, the direction override and the line separator stand together before "!", and the
    // run of three becomes one space.
    QTest::newRow("line breaks and controls")
        << u"Design\nteam\u0007\u202e\u2028!"_s << u"Design team !"_s;
    QTest::newRow("markup stays text") << u"<b>Ops</b> & \"Co\""_s << u"<b>Ops</b> & \"Co\""_s;
    QTest::newRow("at most 60 characters") << QString(80, u'x') << QString(60, u'x');
}

void TestMeetingRows::makesNamesSafe()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(MeetingRows::safeName(typed), kept);
}

void TestMeetingRows::copiesTheNames()
{
    const QList<Row> rows = {rowOf(u"Berlin"_s, u"Design team"_s), rowOf(u"New York"_s)};
    // The text carries its own date, so the current time passed as 0 has no effect. @750 is three
    // quarters of a day, 18:00 UTC.
    const auto plan =
        MeetPlan::planFor(*Meeting::readWhen(u"2027-03-28@750"_s), MeetingRows::placesOf(rows), 0);
    // The plan supplies times and the rows supply names, so both must list the cities in the same
    // order. New York has no name and appears without brackets.
    QCOMPARE(MeetingRows::copyLine(plan, rows),
             u"2027-03-28@750 (18:00 UTC): Design team (Berlin) Sun 20:00 · New York Sun 14:00"_s);
    QCOMPARE(MeetingRows::labelOf(rows[0]), u"Design team (Berlin)"_s);
}

void TestMeetingRows::drawsEveryStripOnTheSameInstants_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<double>("firstHourX");
    QTest::addColumn<int>("firstHour");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("spoken");

    // 960 pixels for 24 hours: 40 a hour, the moment at 480.
    QTest::newRow("Berlin, the moment on a whole hour")
        << u"2027-03-29T18:00:00Z"_s << u"Berlin"_s << u"9-17"_s << 0.0 << 8 << 25
        << u"Berlin: working hours 09:00-17:00; 20:00, outside"_s;
    // The left edge is 06:00 UTC, 11:45 in Kathmandu. Its first whole hour, 12:00, comes 15
    // minutes later, at 10 pixels, and the 24th mark lies at 10 + 23 * 40 = 930. A 25th would fall
    // beyond 960.
    QTest::newRow("Kathmandu's hours at a quarter past")
        << u"2027-03-29T18:00:00Z"_s << u"Kathmandu"_s << u"22-6"_s << 10.0 << 12 << 24
        << u"Kathmandu: working hours 22:00-06:00; 23:45, inside"_s;
    QTest::newRow("Chatham, 45 minutes past UTC's hours")
        << u"2027-03-29T18:00:00Z"_s << u"Chatham"_s << u"9-17"_s << 10.0 << 20 << 24
        << u"Chatham: working hours 09:00-17:00; 07:45, outside"_s;
    // Berlin skips 02:00 on 28 March 2027: 01:00 is followed by 03:00.
    QTest::newRow("a day with a switch")
        << u"2027-03-28T06:00:00Z"_s << u"Berlin"_s << u"9-17"_s << 0.0 << 19 << 25
        << u"Berlin: working hours 09:00-17:00; 08:00, outside"_s;
}

// For the stretches, adding 960 before taking the remainder keeps the dividend positive for starts
// left of the middle. Ten pixels are 15 minutes, so a remainder of zero means a quarter-hour step.
void TestMeetingRows::drawsEveryStripOnTheSameInstants()
{
    QFETCH(QString, moment);
    QFETCH(QString, city);
    QFETCH(QString, hours);
    QFETCH(double, firstHourX);
    QFETCH(int, firstHour);
    QFETCH(int, marks);
    QFETCH(QString, spoken);
    const DayLine::View view{utc(moment), 960, CountBasis::Basis::Utc};
    QCOMPARE(DayLine::xOf(view, view.moment), 480.0);
    const DayLine::Strip strip =
        DayLine::stripOf(*Places::named(city), *WorkingHours::readHours(hours), city, view);
    QVERIFY(!strip.hours.isEmpty());
    QCOMPARE(strip.hours.constFirst().x, firstHourX);
    QCOMPARE(strip.hours.constFirst().hour, firstHour);
    QCOMPARE(strip.hours.size(), marks);
    QCOMPARE(strip.spoken, spoken);
    // Every stretch is a whole number of quarter hours from the moment's line.
    for (const auto &stretch : strip.working + strip.night)
        QCOMPARE(std::fmod(stretch.from - 480.0 + 960.0, 10.0), 0.0);
    QList<int> shown;
    for (const DayLine::HourMark &mark : strip.hours)
        shown.append(mark.hour);
    // Each 24-hour window passes 02:00 local time except the one over Berlin's switch, which the
    // date prefix picks out.
    QCOMPARE(shown.contains(2), !moment.startsWith(u"2027-03-28"_s));
}

// One pixel is 90 seconds and one beat 86.4. In the Biel row 18:00 UTC is beat 791.67, which goes
// to the nearest whole beat, 792, and that begins 28.8 seconds later.
void TestMeetingRows::movesToWholeBeats_data()
{
    QTest::addColumn<int>("basis");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("moment");

    QTest::newRow("the middle is the moment")
        << int(CountBasis::Basis::Utc) << 480.0 << u"2027-03-29T18:00:00"_s;
    // Ten pixels are a quarter of an hour, 10.42 beats: 10 beats, 14:24.
    QTest::newRow("ten pixels on")
        << int(CountBasis::Basis::Utc) << 490.0 << u"2027-03-29T18:14:24"_s;
    QTest::newRow("the left end, half a day before")
        << int(CountBasis::Basis::Utc) << 0.0 << u"2027-03-29T06:00:00"_s;
    // On Biel Mean Time a whole beat is 41.67 beats off UTC's.
    QTest::newRow("whole beats of Biel Mean Time")
        << int(CountBasis::Basis::BielMeanTime) << 480.0 << u"2027-03-29T18:00:28"_s;
}

void TestMeetingRows::movesToWholeBeats()
{
    QFETCH(int, basis);
    QFETCH(double, x);
    QFETCH(QString, moment);
    const DayLine::View view{utc(u"2027-03-29T18:00:00Z"_s), 960, CountBasis::Basis(basis)};
    const qint64 at = DayLine::momentAt(view, x);
    // Cutting to 19 characters drops the trailing UTC mark, and the format drops milliseconds, so
    // 18:00:28.8 compares as 18:00:28.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODate).left(19), moment);
    // The count is in hundredths of a beat, so a whole beat leaves no remainder on the basis the
    // view uses.
    QCOMPARE(CountBasis::sharedCentibeats(at, CountBasis::Basis(basis)) % 100, 0);
}

QTEST_GUILESS_MAIN(TestMeetingRows)
#include "tst_meetingrows.moc"
