/*
 * Checks how the current location is taken from the saved settings, the setup's defaults or a
 * city's name, and what listeners see when it changes. Most tests first put a continent, city and
 * offset into a TempStore, then create a CurrentLocation and ask it to restore, choose or suggest
 * a place. The names are checked against the known cities in order, continent before city, and the
 * offset is taken last. The TempStore is made anew for each row and has to exist before the
 * CurrentLocation is used.
 */
#include "currentlocation.h"
#include "tempstore.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCurrentLocation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_store = std::make_unique<TempStore>(); }
    void cleanup() { m_store.reset(); }

    void startRestoresUpToTheFirstUnknownName_data();
    void startRestoresUpToTheFirstUnknownName();
    void setupOpensOnTheSavedPlaceOrTheDefaults_data();
    void setupOpensOnTheSavedPlaceOrTheDefaults();
    void cityOfTheCommandLineCountsByItsOwnClock();
    void newOffsetIsHeardWithTheNewCitysNames();

private:
    std::unique_ptr<TempStore> m_store;
};

// Restoring goes from continent to city to offset and stops at the first name it does not know,
// keeping what it had accepted. A missing name is no unknown name: an offset saved alone is still
// restored. offsetHeld is "0" wherever the offset was not reached.
void TestCurrentLocation::startRestoresUpToTheFirstUnknownName_data()
{
    QTest::addColumn<QString>("continent");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("namesSaved");
    QTest::addColumn<QString>("continentRestored"); // empty: none
    QTest::addColumn<QString>("cityRestored");      // empty: none
    QTest::addColumn<bool>("offsetRestored");
    QTest::addColumn<QString>("offsetHeld");

    QTest::newRow("nothing saved") << QString() << QString() << QString() << false << QString()
                                   << QString() << false << u"0"_s;
    QTest::newRow("saved location") << u"Europe"_s << u"Berlin"_s << u"60"_s << true << u"Europe"_s
                                    << u"Berlin"_s << true << u"60"_s;
    // The offset is kept as text and is not checked here, so "sixty" counts as restored and the
    // location as known.
    QTest::newRow("offset not a number, restored as it is")
        << u"Europe"_s << u"Berlin"_s << u"sixty"_s << true << u"Europe"_s << u"Berlin"_s << true
        << u"sixty"_s;
    QTest::newRow("no city saved")
        << u"Asia"_s << QString() << u"540"_s << true << u"Asia"_s << QString() << true << u"540"_s;
    QTest::newRow("only an offset saved")
        << QString() << QString() << u"60"_s << false << QString() << QString() << true << u"60"_s;
    QTest::newRow("unknown continent stops at once")
        << u"Atlantis"_s << u"Berlin"_s << u"60"_s << true << QString() << QString() << false
        << u"0"_s;
    // Europe is accepted and Tokyo is not a city of it. The offset 540 belongs to the refused
    // city, so it is dropped with it.
    QTest::newRow("city of another continent keeps the continent")
        << u"Europe"_s << u"Tokyo"_s << u"540"_s << true << u"Europe"_s << QString() << false
        << u"0"_s;
    // A city is looked up within its continent, so without one even Berlin is unknown. namesSaved
    // is true all the same, because it tells that a name was stored, not that it was usable.
    QTest::newRow("city without a continent")
        << QString() << u"Berlin"_s << u"60"_s << true << QString() << QString() << false << u"0"_s;
}

void TestCurrentLocation::startRestoresUpToTheFirstUnknownName()
{
    QFETCH(QString, continent);
    QFETCH(QString, city);
    QFETCH(QString, offset);
    QFETCH(bool, namesSaved);
    QFETCH(QString, continentRestored);
    QFETCH(QString, cityRestored);
    QFETCH(bool, offsetRestored);
    QFETCH(QString, offsetHeld);

    m_store->storeLocation(continent, city, offset);
    CurrentLocation location;
    // The spy must be attached before restore(), which emits the signal while it runs.
    QSignalSpy offsetChanges(&location, &CurrentLocation::offsetChanged);
    const CurrentLocation::Selection restored = location.restore();

    // The outer parentheses are needed because the preprocessor would otherwise split the braces
    // at their comma and see three arguments.
    QCOMPARE(restored, (CurrentLocation::Selection{continentRestored, cityRestored}));
    QCOMPARE(location.continent(), continentRestored);
    QCOMPARE(location.city(), cityRestored);
    QCOMPARE(location.namesSaved(), namesSaved);
    QCOMPARE(location.isKnown(), offsetRestored);
    QCOMPARE(offsetChanges.count(), offsetRestored ? 1 : 0);
    QCOMPARE(location.offsetText(), offsetHeld);
}

void TestCurrentLocation::setupOpensOnTheSavedPlaceOrTheDefaults_data()
{
    QTest::addColumn<QString>("continent");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("continentShown");
    QTest::addColumn<QString>("cityShown");

    QTest::newRow("nothing saved") << QString() << QString() << u"Europe"_s << u"Berlin"_s;
    QTest::newRow("saved location") << u"Asia"_s << u"Tokyo"_s << u"Asia"_s << u"Tokyo"_s;
    // With the continent unknown the saved city is ignored too, and both defaults are shown. In
    // the next row the continent holds, so a city of Europe is offered, Amsterdam and not the
    // default Berlin.
    QTest::newRow("unknown continent") << u"Atlantis"_s << u"Tokyo"_s << u"Europe"_s << u"Berlin"_s;
    QTest::newRow("city of another continent")
        << u"Europe"_s << u"Tokyo"_s << u"Europe"_s << u"Amsterdam"_s;
}

void TestCurrentLocation::setupOpensOnTheSavedPlaceOrTheDefaults()
{
    QFETCH(QString, continent);
    QFETCH(QString, city);
    QFETCH(QString, continentShown);
    QFETCH(QString, cityShown);

    m_store->storeLocation(continent, city, u"60"_s);
    // No restore() comes first: the setup can ask for its opening selection on a location that
    // holds nothing yet.
    const CurrentLocation location;
    QCOMPARE(location.setupSelection(), (CurrentLocation::Selection{continentShown, cityShown}));
}

// A city named for one run holds its row of the table, time zone and all;
// the saved location read afterwards is counted by the computer's clock
// again, and nothing of the chosen city is saved.
void TestCurrentLocation::cityOfTheCommandLineCountsByItsOwnClock()
{
    m_store->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    CurrentLocation location;
    // Names are matched with their capitals. A refused name returns false and leaves the location
    // unknown.
    QVERIFY(!location.choose(u"new york"));
    QVERIFY(!location.isKnown());
    QVERIFY(location.choose(u"New York"));
    QCOMPARE(location.continent(), u"North America"_s);
    QCOMPARE(location.city(), u"New York"_s);
    QCOMPARE(location.offsetText(), u"-300"_s);
    QCOMPARE(location.timeZone(), std::optional(QByteArray("America/New_York")));
    location.restoreReadOnly();
    QCOMPARE(location.city(), u"Berlin"_s);
    QCOMPARE(m_store->stored(u"city"_s), u"Berlin"_s);
    // The zone must be cleared along with the names. If New York's zone stayed behind, Berlin
    // would be counted by the wrong clock.
    QCOMPARE(location.timeZone(), std::nullopt);
}

void TestCurrentLocation::newOffsetIsHeardWithTheNewCitysNames()
{
    // The tray's tooltip names the city as soon as it hears of its offset.
    CurrentLocation location;
    QStringList heard;
    // The lambda runs during the emission and reads the names at that instant. If the signal came
    // before the names were set, the second entry would be "Helsinki, Europe 540".
    connect(&location, &CurrentLocation::offsetChanged, this, [&] {
        heard << location.city() + u", "_s + location.continent() + u" "_s + location.offsetText();
    });
    QVERIFY(location.confirm(u"Europe"_s, u"Helsinki"_s));
    // choose() is given the city alone and finds its continent, while confirm() above takes both
    // names. Both must announce the offset in the same way.
    QVERIFY(location.choose(u"Tokyo"));
    QCOMPARE(heard, QStringList({u"Helsinki, Europe 120"_s, u"Tokyo, Asia 540"_s}));
}

QTEST_GUILESS_MAIN(TestCurrentLocation)
#include "tst_currentlocation.moc"
