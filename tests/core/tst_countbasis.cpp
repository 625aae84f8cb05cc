/*
 * Checks the beat count on its two bases, UTC and Biel Mean Time, from the arithmetic to the saved
 * setting. Moments written as UTC text become seconds, then go through a city clock's reading, the
 * shared count in milliseconds and the calculator, and the results must agree. The later tests
 * follow the choice of basis through its stored text, its command line word and CurrentBasis,
 * which restores, saves and announces it. Those tests rely on the fresh TempStore that is made
 * before each test and dropped after it.
 */
#include "calculation.h"
#include "cityclock.h"
#include "countbasis.h"
#include "currentbasis.h"
#include "locations.h"
#include "numbers.h"
#include "settingsstore.h"
#include "tempstore.h"
#include "utcmoment.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using CountBasis::Basis;

namespace {

// The shared count in hundredths as %W writes it, "041.67".
QString centibeatsText(int centibeats)
{
    // Splits whole hundredths with integer arithmetic, so nothing is rounded again: 4166 gives
    // 4166 / 100 = 41, padded to 041, and 4166 % 100 = 66, hence "041.66". The second part needs
    // its padding too, or 4105 would read as 41.5.
    return u"%1.%2"_s.arg(centibeats / 100, 3, 10, QChar(u'0'))
        .arg(centibeats % 100, 2, 10, QChar(u'0'));
}

// The Biel Mean Time count every watch and peer shows, as PHP's date("B")
// takes it: floor(((UTC seconds of the day + 3600) mod 86400) / 86.4).
int referenceBeat(std::time_t second)
{
    // In C++ the remainder of a negative number is negative, so a second before 1970 needs the
    // added day: -1 becomes -1 + 86400 = 86399. The outer remainder brings the other seconds back
    // below 86400.
    const std::int64_t ofDay = (std::int64_t(second) % 86400 + 86400) % 86400;
    // Multiplying by 10 and dividing by 864 divides by 86.4 without floating point, and the
    // integer division cuts down to the beat begun. For 18:20 UTC: 66000 + 3600 = 69600 seconds,
    // 696000 / 864 = 805.6, so 805.
    return int((ofDay + 3600) % 86400 * 10 / 864);
}

// Cities whose table offset is their zone's standard one, east and west,
// with summer time and without, and a quarter hour's offset.
const char *const referenceCities[] = {"Berlin",   "London",   "New York", "Tokyo",
                                       "Honolulu", "Katmandu", "Adelaide", "Chatham Island"};

} // namespace

class TestCountBasis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so a basis saved
    // by one row cannot reach the next.
    void init() { m_store = std::make_unique<TempStore>(); }
    void cleanup() { m_store.reset(); }

    void countsOnBothBases_data();
    void countsOnBothBases();
    void bielCountIsTheBeatBegunEverywhere_data();
    void bielCountIsTheBeatBegunEverywhere();
    void sharedHundredthsChangeWhereTheNextChangeSays_data();
    void sharedHundredthsChangeWhereTheNextChangeSays();
    void storedTextReadsAsItsBasis_data();
    void storedTextReadsAsItsBasis();
    void commandLineWordNamesABasis_data();
    void commandLineWordNamesABasis();
    void startRestoresTheSavedBasis_data();
    void startRestoresTheSavedBasis();
    void choiceIsSavedBesideTheLocation();
    void basisForTheRunSavesNothing();
    void changeIsHeardOnlyWhenTheBasisChanges();

private:
    std::unique_ptr<TempStore> m_store;
};

void TestCountBasis::countsOnBothBases_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("utcCount");
    QTest::addColumn<int>("bielCount");
    QTest::addColumn<QString>("utcShared");
    QTest::addColumn<QString>("bielShared");

    // Berlin's window, at its offset of 60 minutes, by its own clock.
    // UTC's count is the nearest beat, Biel Mean Time's the beat begun.
    QTest::newRow("UTC midnight") << u"2027-01-15T00:00:00Z"_s << 0 << 41 << u"000.00"_s
                                  << u"041.66"_s;
    // Berlin's clock shows 00:00, and taking off its 60 minutes leaves -60 minutes, or -41.67
    // beats, so the window counts -42. The shared count has no sign and shows the same instant as
    // 958.33.
    QTest::newRow("Biel midnight, an hour earlier")
        << u"2027-01-14T23:00:00Z"_s << -42 << 0 << u"958.33"_s << u"000.00"_s;
    QTest::newRow("the hour between the two midnights")
        << u"2027-01-14T23:30:00Z"_s << -21 << 20 << u"979.17"_s << u"020.83"_s;
    // One second short of UTC midnight is -0.01 beats for the window, which rounds to 0. The
    // shared hundredths still stand at 999.99, but the shared whole count rounds up to 1000 and
    // has to wrap to 0.
    QTest::newRow("a second before New Year in UTC")
        << u"2027-12-31T23:59:59Z"_s << 0 << 41 << u"999.99"_s << u"041.65"_s;
    QTest::newRow("New Year in Biel, a year's end in UTC")
        << u"2027-12-31T23:00:00Z"_s << -42 << 0 << u"958.33"_s << u"000.00"_s;
    // The clock reads 03:30, yet the count is taken from 01:30 UTC: 90 minutes are exactly 62.5
    // beats. This pins how a half is rounded on UTC, down to 62 here.
    QTest::newRow("summer time begins, just after the switch")
        << u"2027-03-28T01:30:00Z"_s << 62 << 104 << u"062.50"_s << u"104.16"_s;
    QTest::newRow("summer time begins, the evening")
        << u"2027-03-28T18:00:00Z"_s << 750 << 791 << u"750.00"_s << u"791.66"_s;
    // Berlin's clock shows 02:30 twice this night. The reading is made from the moment and not
    // from the wall time, so it knows that this is the second one, already on winter time.
    QTest::newRow("summer time ends, the hour shown twice")
        << u"2027-10-31T01:30:00Z"_s << 62 << 104 << u"062.50"_s << u"104.16"_s;
}

void TestCountBasis::countsOnBothBases()
{
    QFETCH(QString, moment);
    QFETCH(int, utcCount);
    QFETCH(int, bielCount);
    QFETCH(QString, utcShared);
    QFETCH(QString, bielShared);

    const CityClock berlin("Europe/Berlin");
    const std::time_t second = utcMoment(moment);
    const Clock::Reading reading = berlin.readingAt(second);
    // The 60 is Berlin's standard offset in minutes and stays the same in summer; the reading
    // itself carries the summer shift and takes it out of the count.
    const auto countOn = [&](Basis basis) { return reading.beatCount(60, basis); };
    QCOMPARE(countOn(Basis::Utc), std::optional<std::int16_t>(utcCount));
    QCOMPARE(countOn(Basis::BielMeanTime), std::optional<std::int16_t>(bielCount));

    const std::int64_t milliseconds = std::int64_t(second) * 1000;
    QCOMPARE(centibeatsText(CountBasis::sharedCentibeats(milliseconds, Basis::Utc)), utcShared);
    QCOMPARE(centibeatsText(CountBasis::sharedCentibeats(milliseconds, Basis::BielMeanTime)),
             bielShared);
    // The shared count is the window's, rounded or begun as it counts,
    // into 0 to 999.
    const auto sharedText = [&](Basis basis) {
        return u"%1"_s.arg(CountBasis::sharedCount(milliseconds, basis), 3, 10, QChar(u'0'));
    };
    // The window's count may be negative, so the expected text is first brought into 0 to 999: -42
    // % 1000 + 1000 = 958.
    QCOMPARE(sharedText(Basis::Utc),
             u"%1"_s.arg((utcCount % 1000 + 1000) % 1000, 3, 10, QChar(u'0')));
    QCOMPARE(sharedText(Basis::BielMeanTime),
             u"%1"_s.arg((bielCount % 1000 + 1000) % 1000, 3, 10, QChar(u'0')));
}

void TestCountBasis::bielCountIsTheBeatBegunEverywhere_data()
{
    QTest::addColumn<QString>("moment");

    QTest::newRow("@805.56 is @805") << u"2027-05-04T18:20:00Z"_s;
    QTest::newRow("London's evening after 23:00 is @000 on") << u"2027-01-04T23:30:00Z"_s;
    QTest::newRow("a second before Biel's midnight") << u"2027-02-10T22:59:59Z"_s;
    QTest::newRow("Biel's midnight") << u"2027-02-10T23:00:00Z"_s;
    // A beat is not a whole number of seconds, so this row and the next stand on either side of
    // its edge: 87 seconds give 870 / 864, beat 1, and 86 seconds give 860 / 864, still beat 0.
    QTest::newRow("the first second of @001 (86.4 s)") << u"2027-02-10T23:01:27Z"_s;
    QTest::newRow("the last second of @000") << u"2027-02-10T23:01:26Z"_s;
    // A fixed seed: the same moments every run, spread over the year.
    QRandomGenerator random(2027);
    const qint64 from = utcMoment(u"2027-01-01T00:00:00Z"_s);
    const qint64 to = utcMoment(u"2028-01-01T00:00:00Z"_s);
    for (int i = 0; i < 150; ++i) {
        // The upper bound is excluded, so a random moment stays within 2027. Writing it as ISO
        // text lets these rows use the same column as the fixed ones.
        const QString moment =
            QDateTime::fromSecsSinceEpoch(random.bounded(from, to), Qt::UTC).toString(Qt::ISODate);
        QTest::addRow("random, %s", qPrintable(moment)) << moment;
    }
}

// Takes one moment through every route to the count and holds each against referenceBeat, which
// uses none of the code under test. Cities with different offsets must agree, since on this basis
// the beat is the same all over the world.
void TestCountBasis::bielCountIsTheBeatBegunEverywhere()
{
    QFETCH(QString, moment);

    const std::time_t second = utcMoment(moment);
    const int expected = referenceBeat(second);
    const std::int64_t milliseconds = std::int64_t(second) * 1000;
    QCOMPARE(CountBasis::sharedCount(milliseconds, Basis::BielMeanTime), expected);
    // Both values are cut down rather than rounded, so dropping the last two digits of the
    // hundredths must give the whole count.
    QCOMPARE(CountBasis::sharedCentibeats(milliseconds, Basis::BielMeanTime) / 100, expected);
    // The hundredths are those begun at the millisecond.
    for (const std::int64_t into : {0, 500, 999}) {
        // A hundredth of a beat lasts 864 milliseconds, a day's 86,400,000 divided by 100,000. The
        // 999 checks that the milliseconds within a second count too and are not dropped.
        QCOMPARE(CountBasis::sharedCentibeats(milliseconds + into, Basis::BielMeanTime),
                 int((((milliseconds + into) % 86'400'000) + 3'600'000) % 86'400'000 / 864));
    }
    for (const char *name : referenceCities) {
        const auto row = Locations::cityRow(QString::fromLatin1(name));
        QVERIFY(row);
        const double offset = *Numbers::readNumber(row->offset, u".");
        const CityClock clock(row->timeZone);
        QVERIFY(clock.isValid());
        const Clock::Reading reading = clock.readingAt(second);
        // The window, the tray and the terminal count by the reading.
        QCOMPARE(reading.beatCount(offset, Basis::BielMeanTime),
                 std::optional<std::int16_t>(expected));
        // The calculator turns the city's wall time into the same count,
        // and the count back into a time of the same beat.
        const DayShifts shifts(reading.summerShiftSeconds);
        const auto twoDigits = [](int value) { return u"%1"_s.arg(value, 2, 10, QChar(u'0')); };
        const Calculation::Fields typed{twoDigits(reading.timeOfDay.hour()),
                                        twoDigits(reading.timeOfDay.minute()),
                                        twoDigits(reading.timeOfDay.second()), QString()};
        const auto beats = Calculation::timeToBeats(typed, offset, shifts, Basis::BielMeanTime);
        QVERIFY(beats);
        QCOMPARE(beats->beats, QString::number(expected));
        // A beat lasts 86.4 seconds, so the time found here may differ from the one typed. Only
        // the beat is compared after the way back, not the time.
        const auto time = Calculation::beatsToTime(*beats, offset, shifts, Basis::BielMeanTime);
        QVERIFY(time);
        const auto again = Calculation::timeToBeats(*time, offset, shifts, Basis::BielMeanTime);
        QVERIFY(again);
        QCOMPARE(again->beats, QString::number(expected));
    }
}

void TestCountBasis::sharedHundredthsChangeWhereTheNextChangeSays_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("basis");

    // The basis is put into the table as an int and cast back in the test. Each basis is tried at
    // both midnights, where one of the two counts wraps from its highest value to 0.
    for (const auto &[name, basis] :
         {std::pair{"UTC", Basis::Utc}, std::pair{"Biel Mean Time", Basis::BielMeanTime}}) {
        QTest::addRow("%s, UTC midnight", name) << u"2027-01-15T00:00:00Z"_s << int(basis);
        QTest::addRow("%s, Biel midnight", name) << u"2027-01-14T23:00:00Z"_s << int(basis);
        QTest::addRow("%s, an afternoon", name) << u"2027-06-01T13:17:41Z"_s << int(basis);
    }
}

void TestCountBasis::sharedHundredthsChangeWhereTheNextChangeSays()
{
    QFETCH(QString, moment);
    QFETCH(int, basis);

    const Basis on = Basis(basis);
    const std::int64_t from = std::int64_t(utcMoment(moment)) * 1000;
    // A few changes in a row, each found from the millisecond of the last.
    std::int64_t at = from;
    for (int i = 0; i < 5; ++i) {
        // The three checks fix the change to the millisecond: it lies ahead, the value still holds
        // one millisecond before it, and it differs at it. From Biel's midnight on Biel Mean Time,
        // the first change comes 864 milliseconds later.
        const std::int64_t next = CountBasis::nextSharedCentibeatChange(at, on);
        QVERIFY(next > at);
        QCOMPARE(CountBasis::sharedCentibeats(next - 1, on), CountBasis::sharedCentibeats(at, on));
        QVERIFY(CountBasis::sharedCentibeats(next, on) != CountBasis::sharedCentibeats(at, on));
        at = next;
    }
}

void TestCountBasis::storedTextReadsAsItsBasis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("basis");

    QTest::newRow("UTC") << u"UTC"_s << int(Basis::Utc);
    QTest::newRow("BMT") << u"BMT"_s << int(Basis::BielMeanTime);
    // Any text other than the exact stored one falls back to UTC, so a missing or damaged setting
    // still gives a usable basis. This and the rows below hold that rule.
    QTest::newRow("nothing stored counts on UTC") << QString() << int(Basis::Utc);
    QTest::newRow("a hand edit in small letters counts on UTC") << u"bmt"_s << int(Basis::Utc);
    QTest::newRow("the basis's full name counts on UTC") << u"Biel Mean Time"_s << int(Basis::Utc);
    QTest::newRow("spaces around counts on UTC") << u" BMT"_s << int(Basis::Utc);
}

void TestCountBasis::storedTextReadsAsItsBasis()
{
    QFETCH(QString, text);
    QFETCH(int, basis);

    QCOMPARE(int(CountBasis::fromStored(text)), basis);
    // Only a text that is a stored form can survive the way there and back. "bmt" reads as UTC,
    // whose stored text is another, so such rows skip this check.
    if (text == CountBasis::storedText(Basis(basis)))
        QCOMPARE(CountBasis::storedText(CountBasis::fromStored(text)), text);
}

void TestCountBasis::commandLineWordNamesABasis_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("basis"); // -1: no basis

    QTest::newRow("utc") << u"utc"_s << int(Basis::Utc);
    QTest::newRow("bmt") << u"bmt"_s << int(Basis::BielMeanTime);
    // Unlike a stored text, an unknown word is refused and not taken as UTC, so the caller can
    // tell a wrong word from a choice of UTC.
    QTest::newRow("capitals are no word of the command line") << u"BMT"_s << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("another zone") << u"cet"_s << -1;
}

void TestCountBasis::commandLineWordNamesABasis()
{
    QFETCH(QString, word);
    QFETCH(int, basis);

    const auto read = CountBasis::fromWord(word);
    QCOMPARE(read ? int(*read) : -1, basis);
}

void TestCountBasis::startRestoresTheSavedBasis_data()
{
    QTest::addColumn<QString>("stored"); // empty: the key is missing
    QTest::addColumn<int>("basis");

    QTest::newRow("nothing saved") << QString() << int(Basis::Utc);
    QTest::newRow("UTC saved") << u"UTC"_s << int(Basis::Utc);
    QTest::newRow("BMT saved") << u"BMT"_s << int(Basis::BielMeanTime);
    QTest::newRow("another text saved") << u"CET"_s << int(Basis::Utc);
}

void TestCountBasis::startRestoresTheSavedBasis()
{
    QFETCH(QString, stored);
    QFETCH(int, basis);

    if (!stored.isEmpty()) {
        // The QSettings object lives only in this block: its destructor writes the value out
        // before restore() reads it.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
        store.setValue(SettingsStore::section + u'/' + SettingsStore::basisKey, stored);
    }
    CurrentBasis current;
    current.restore();
    QCOMPARE(int(current.basis()), basis);
    // Restoring writes nothing: a missing key stays missing.
    QCOMPARE(m_store->stored(SettingsStore::basisKey), stored);
}

void TestCountBasis::choiceIsSavedBesideTheLocation()
{
    m_store->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    CurrentBasis current;
    QVERIFY(current.confirm(Basis::BielMeanTime));
    QCOMPARE(m_store->stored(SettingsStore::basisKey), u"BMT"_s);
    QCOMPARE(m_store->stored(SettingsStore::cityKey), u"Berlin"_s);
    QCOMPARE(m_store->stored(SettingsStore::offsetKey), u"60"_s);

    // Saving in either direction must leave the other's keys alone: a new location keeps the
    // basis, and the new basis below keeps the new city.
    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QCOMPARE(m_store->stored(SettingsStore::basisKey), u"BMT"_s);

    QVERIFY(current.confirm(Basis::Utc));
    QCOMPARE(m_store->stored(SettingsStore::basisKey), u"UTC"_s);
    QCOMPARE(m_store->stored(SettingsStore::cityKey), u"Tokyo"_s);
}

void TestCountBasis::basisForTheRunSavesNothing()
{
    CurrentBasis current;
    // choose() changes the basis in memory, while confirm() also writes it to the settings. Not
    // even the settings file may come into being here.
    current.choose(Basis::BielMeanTime);
    QCOMPARE(current.basis(), Basis::BielMeanTime);
    // On Biel Mean Time a city of offset 60 has nothing to take off, since its standard time is
    // already that of the basis: 60 - 60 = 0.
    QCOMPARE(current.countingOffset(60), 0.0);
    QCOMPARE(m_store->stored(SettingsStore::basisKey), QString());
    QVERIFY(!QFileInfo::exists(SettingsStore::fileName()));
}

void TestCountBasis::changeIsHeardOnlyWhenTheBasisChanges()
{
    CurrentBasis current;
    QSignalSpy changes(&current, &CurrentBasis::basisChanged);
    // A new CurrentBasis already counts on UTC, so choosing UTC is no change and must stay silent.
    current.choose(Basis::Utc);
    QCOMPARE(changes.count(), 0);
    current.choose(Basis::BielMeanTime);
    QCOMPARE(changes.count(), 1);
    // Confirming the basis already chosen still has to succeed as a save, but it sends no second
    // signal.
    QVERIFY(current.confirm(Basis::BielMeanTime));
    QCOMPARE(changes.count(), 1);
    current.choose(Basis::Utc);
    QCOMPARE(changes.count(), 2);
}

QTEST_GUILESS_MAIN(TestCountBasis)
#include "tst_countbasis.moc"
