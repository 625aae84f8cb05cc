/*
 * Checks that the two bases of the count, UTC and Biel Mean Time, give the right figures and that
 * the chosen basis is kept and announced correctly. The first half feeds fixed moments and texts
 * to the free functions of CountBasis and compares them with expected values worked out by hand.
 * The second half drives a CurrentBasis against the settings held by a TempStore, which the tests
 * read back to see what was written. Qt Test calls a slot ending in _data first to build the rows,
 * then runs the slot of the same name once per row.
 */
#include "cityclock.h"
#include "countbasis.h"
#include "currentbasis.h"
#include "settingsstore.h"
#include "tempstore.h"
#include "utcmoment.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using CountBasis::Basis;

namespace {

// The shared count in hundredths as %W writes it, "041.67".
QString centibeatsText(int centibeats)
{
    // Both parts need their zeros: 4167 gives "041" and "67", and 4105 gives "041.05", which would
    // read as "041.5" without the second padding. The division and remainder expect a count of 0
    // or more, since a negative one would put a sign into both parts.
    return u"%1.%2"_s.arg(centibeats / 100, 3, 10, QChar(u'0'))
        .arg(centibeats % 100, 2, 10, QChar(u'0'));
}

} // namespace

class TestCountBasis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_store = std::make_unique<TempStore>(); }
    // Destroys the store before the next init() runs. Assigning in init() alone would build the
    // new TempStore while the old one still lived. Qt Test calls cleanup() after a failed row too.
    void cleanup() { m_store.reset(); }

    void countsOnBothBases_data();
    void countsOnBothBases();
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

// The plain counts may be negative or pass 999, while the shared ones wrap into one day. A day is
// 1000 beats, so the hour between the bases is 1000 / 24 = 41.67 beats, which is 42 when rounded.
void TestCountBasis::countsOnBothBases_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("utcCount");
    QTest::addColumn<int>("bielCount");
    QTest::addColumn<QString>("utcShared");
    QTest::addColumn<QString>("bielShared");

    // Berlin's window, at its offset of 60 minutes, by its own clock.
    QTest::newRow("UTC midnight") << u"2027-01-15T00:00:00Z"_s << 0 << 42 << u"000.00"_s
                                  << u"041.67"_s;
    QTest::newRow("Biel midnight, an hour earlier")
        << u"2027-01-14T23:00:00Z"_s << -42 << 0 << u"958.33"_s << u"000.00"_s;
    // Half an hour is 20.83 beats: UTC is that much short of its midnight, giving -21 and shared
    // 979.17, and Biel that much past its own.
    QTest::newRow("the hour between the two midnights")
        << u"2027-01-14T23:30:00Z"_s << -21 << 21 << u"979.17"_s << u"020.83"_s;
    // The hundredths are rounded, not cut: 86399 of 86400 seconds is 999.988 beats, shown as
    // 999.99. Rounded to whole beats the same moment is 1000, which wraps to 0.
    QTest::newRow("a second before New Year in UTC")
        << u"2027-12-31T23:59:59Z"_s << 0 << 42 << u"999.99"_s << u"041.66"_s;
    QTest::newRow("New Year in Biel, a year's end in UTC")
        << u"2027-12-31T23:00:00Z"_s << -42 << 0 << u"958.33"_s << u"000.00"_s;
    // Berlin's clock shows 03:30 here, yet the counts must be those of 01:30 and 02:30, so the
    // extra summer hour may not enter them. 90 minutes are exactly 62.5 beats, and the expected
    // whole count for that tie is 62.
    QTest::newRow("summer time begins, just after the switch")
        << u"2027-03-28T01:30:00Z"_s << 62 << 104 << u"062.50"_s << u"104.17"_s;
    QTest::newRow("summer time begins, the evening")
        << u"2027-03-28T18:00:00Z"_s << 750 << 792 << u"750.00"_s << u"791.67"_s;
    // Berlin's clock shows 02:30 for the second time. The counts follow the moment itself, so the
    // repeated hour needs no choice between two readings.
    QTest::newRow("summer time ends, the hour shown twice")
        << u"2027-10-31T01:30:00Z"_s << 62 << 104 << u"062.50"_s << u"104.17"_s;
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
    // The 60 is Berlin's offset without summer time and stays the same for the summer rows.
    // countingOffset() turns it into the offset from the basis, 60 for UTC and 0 for Biel Mean
    // Time.
    const auto countOn = [&](Basis basis) {
        return reading.beatCount(CountBasis::countingOffset(60, basis));
    };
    // beatCount() returns an optional, so the expected value is wrapped as well: an empty result
    // then fails the comparison and is never dereferenced.
    QCOMPARE(countOn(Basis::Utc), std::optional<std::int16_t>(utcCount));
    QCOMPARE(countOn(Basis::BielMeanTime), std::optional<std::int16_t>(bielCount));

    // The cast comes before the multiplication so that it is done in 64 bits. Milliseconds since
    // 1970 are far beyond 32 bits.
    const std::int64_t milliseconds = std::int64_t(second) * 1000;
    QCOMPARE(centibeatsText(CountBasis::sharedCentibeats(milliseconds, Basis::Utc)), utcShared);
    QCOMPARE(centibeatsText(CountBasis::sharedCentibeats(milliseconds, Basis::BielMeanTime)),
             bielShared);
    // The shared count is the hundredths' whole beats, rounded as the
    // window rounds, into 0 to 999.
    const auto sharedText = [&](Basis basis) {
        return u"%1"_s.arg(CountBasis::sharedCount(milliseconds, basis), 3, 10, QChar(u'0'));
    };
    // The % of C++ keeps the sign, so 1000 is added before the second remainder: -42 becomes 958,
    // while 42 becomes 1042 and then 42 again.
    QCOMPARE(sharedText(Basis::Utc),
             u"%1"_s.arg((utcCount % 1000 + 1000) % 1000, 3, 10, QChar(u'0')));
    QCOMPARE(sharedText(Basis::BielMeanTime),
             u"%1"_s.arg((bielCount % 1000 + 1000) % 1000, 3, 10, QChar(u'0')));
}

void TestCountBasis::sharedHundredthsChangeWhereTheNextChangeSays_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("basis");

    for (const auto &[name, basis] :
         {std::pair{"UTC", Basis::Utc}, std::pair{"Biel Mean Time", Basis::BielMeanTime}}) {
        QTest::addRow("%s, UTC midnight", name) << u"2027-01-15T00:00:00Z"_s << int(basis);
        QTest::addRow("%s, Biel midnight", name) << u"2027-01-14T23:00:00Z"_s << int(basis);
        QTest::addRow("%s, an afternoon", name) << u"2027-06-01T13:17:41Z"_s << int(basis);
    }
}

// A hundredth of a beat lasts 86,400,000 / 100,000 = 864 ms. A change reported too early or too
// late would make a display that sleeps until then show a stale value or wake for nothing.
void TestCountBasis::sharedHundredthsChangeWhereTheNextChangeSays()
{
    QFETCH(QString, moment);
    QFETCH(int, basis);

    const Basis on = Basis(basis);
    const std::int64_t from = std::int64_t(utcMoment(moment)) * 1000;
    // A few changes in a row, each found from the millisecond of the last.
    std::int64_t at = from;
    for (int i = 0; i < 5; ++i) {
        const std::int64_t next = CountBasis::nextSharedCentibeatChange(at, on);
        QVERIFY(next > at);
        // The millisecond before the change must still have the old value and the change itself a
        // new one, which pins it to the exact millisecond. The new value is tested for being
        // different, not greater, as the count returns to 0 at midnight.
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
    // The way back is tested just for texts that storedText() writes itself. "bmt" reads as UTC
    // and would come back as "UTC", so such rows skip it.
    if (text == CountBasis::storedText(Basis(basis)))
        QCOMPARE(CountBasis::storedText(CountBasis::fromStored(text)), text);
}

void TestCountBasis::commandLineWordNamesABasis_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("basis"); // -1: no basis

    QTest::newRow("utc") << u"utc"_s << int(Basis::Utc);
    QTest::newRow("bmt") << u"bmt"_s << int(Basis::BielMeanTime);
    QTest::newRow("capitals are no word of the command line") << u"BMT"_s << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("another zone") << u"cet"_s << -1;
}

void TestCountBasis::commandLineWordNamesABasis()
{
    QFETCH(QString, word);
    QFETCH(int, basis);

    const auto read = CountBasis::fromWord(word);
    // The -1 stands for an empty optional, so that a refused word and a basis fit into one int
    // column. A refused word does not fall back to UTC as a stored text does.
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

    // An empty text leaves the key unwritten, which tests a missing key instead of an empty value.
    // The block also ends the QSettings before restore() runs, and its destructor writes out what
    // is pending.
    if (!stored.isEmpty()) {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
        store.setValue(SettingsStore::section + u'/' + SettingsStore::basisKey, stored);
    }
    CurrentBasis current;
    current.restore();
    QCOMPARE(int(current.basis()), basis);
    // Restoring writes nothing: a missing key stays missing.
    QCOMPARE(m_store->stored(SettingsStore::basisKey), stored);
}

// Basis and location share one section, so saving either must leave the other's keys alone. The
// test saves them in turn and reads both back after the changes.
void TestCountBasis::choiceIsSavedBesideTheLocation()
{
    m_store->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    CurrentBasis current;
    QVERIFY(current.confirm(Basis::BielMeanTime));
    QCOMPARE(m_store->stored(SettingsStore::basisKey), u"BMT"_s);
    QCOMPARE(m_store->stored(SettingsStore::cityKey), u"Berlin"_s);
    QCOMPARE(m_store->stored(SettingsStore::offsetKey), u"60"_s);

    QVERIFY(SettingsStore::saveLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s));
    QCOMPARE(m_store->stored(SettingsStore::basisKey), u"BMT"_s);

    QVERIFY(current.confirm(Basis::Utc));
    QCOMPARE(m_store->stored(SettingsStore::basisKey), u"UTC"_s);
    QCOMPARE(m_store->stored(SettingsStore::cityKey), u"Tokyo"_s);
}

void TestCountBasis::basisForTheRunSavesNothing()
{
    CurrentBasis current;
    current.choose(Basis::BielMeanTime);
    QCOMPARE(current.basis(), Basis::BielMeanTime);
    // Biel Mean Time is itself 60 minutes ahead of UTC, so a city at offset 60 is 60 - 60 = 0
    // minutes from the basis.
    QCOMPARE(current.countingOffset(60), 0.0);
    QCOMPARE(m_store->stored(SettingsStore::basisKey), QString());
    QVERIFY(!QFileInfo::exists(SettingsStore::fileName()));
}

// The spy's count adds up over the whole test. A new CurrentBasis is already on UTC, so choosing
// UTC is silent, and confirming a basis that is already in use succeeds without a second signal.
void TestCountBasis::changeIsHeardOnlyWhenTheBasisChanges()
{
    CurrentBasis current;
    QSignalSpy changes(&current, &CurrentBasis::basisChanged);
    current.choose(Basis::Utc);
    QCOMPARE(changes.count(), 0);
    current.choose(Basis::BielMeanTime);
    QCOMPARE(changes.count(), 1);
    QVERIFY(current.confirm(Basis::BielMeanTime));
    QCOMPARE(changes.count(), 1);
    current.choose(Basis::Utc);
    QCOMPARE(changes.count(), 2);
}

// The guiless main makes a QCoreApplication, so the test runs without a display. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCountBasis)
#include "tst_countbasis.moc"
