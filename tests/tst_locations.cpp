/*
 * Pins down the table of continents, cities and offsets by fixed samples and by one walk over all
 * of it. The data slots give rows of names as the table spells them; the test slots ask Locations
 * for each and compare list length, first and last city, or offset. The last test goes from
 * continent to city to offset, so it ties the lookups together and checks the totals.
 */
#include "locations.h"
#include "numbers.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLocations : public QObject
{
    Q_OBJECT

private slots:
    void continentsInOrder();
    void citiesOfEachContinent_data();
    void citiesOfEachContinent();
    void unknownContinentHasNoCities_data();
    void unknownContinentHasNoCities();
    void zoneLookup_data();
    void zoneLookup();
    void everyCityIsUniqueWithACanonicalOffset();
};

void TestLocations::continentsInOrder()
{
    const QStringList expected{u"North America"_s, u"Central America"_s, u"South America"_s,
                               u"Europe"_s,        u"Africa"_s,          u"Asia"_s,
                               u"Australia"_s};
    // The lists are compared in order, so a moved continent fails as well as a missing one.
    QCOMPARE(Locations::continentNames(), expected);
}

void TestLocations::citiesOfEachContinent_data()
{
    QTest::addColumn<QString>("continent");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("defaultCity");
    QTest::addColumn<QString>("lastCity");

    QTest::newRow("North America")
        << u"North America"_s << 15 << u"Chicago"_s << u"Washington DC"_s;
    QTest::newRow("Central America")
        << u"Central America"_s << 8 << u"Barbados"_s << u"Suedsandwich Islands"_s;
    QTest::newRow("South America") << u"South America"_s << 6 << u"Bogota"_s << u"Sao Paulo"_s;
    QTest::newRow("Europe") << u"Europe"_s << 24 << u"Amsterdam"_s << u"Vienna"_s;
    QTest::newRow("Africa") << u"Africa"_s << 8 << u"Cairo"_s << u"Seychelles"_s;
    QTest::newRow("Asia") << u"Asia"_s << 30 << u"Abu Dhabi"_s << u"Tokyo"_s;
    QTest::newRow("Australia") << u"Australia"_s << 8 << u"Adelaide"_s << u"Sydney"_s;
}

void TestLocations::citiesOfEachContinent()
{
    QFETCH(QString, continent);
    QFETCH(int, count);
    QFETCH(QString, defaultCity);
    QFETCH(QString, lastCity);

    const auto cities = Locations::cityList(continent);
    // A failed check returns from the slot here, before an empty result is dereferenced below.
    QVERIFY(cities);
    QCOMPARE(cities->size(), count);
    QCOMPARE(cities->first(), defaultCity);
    QCOMPARE(cities->last(), lastCity);
    // The default city must be the first of the list, so putting a new city at the front changes
    // the default.
    QCOMPARE(Locations::defaultCity(continent), defaultCity);
}

// Names must match letter for letter: no folding of case, no trimming, and a city is no continent.
void TestLocations::unknownContinentHasNoCities_data()
{
    QTest::addColumn<QString>("continent");
    QTest::newRow("lower case") << u"australia"_s;
    QTest::newRow("capitals") << u"EUROPE"_s;
    QTest::newRow("trailing space") << u"Europe "_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("a city") << u"Berlin"_s;
}

void TestLocations::unknownContinentHasNoCities()
{
    QFETCH(QString, continent);
    QVERIFY(!Locations::cityList(continent));
    QVERIFY(!Locations::defaultCity(continent));
}

void TestLocations::zoneLookup_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("zone"); // empty: no result

    QTest::newRow("Berlin") << u"Berlin"_s << u"60"_s;
    QTest::newRow("Tokyo") << u"Tokyo"_s << u"540"_s;
    QTest::newRow("furthest west") << u"Honolulu"_s << u"-600"_s;
    QTest::newRow("furthest east") << u"Chatham Island"_s << u"765"_s;
    QTest::newRow("half hour west") << u"Newfoundland"_s << u"-210"_s;
    QTest::newRow("quarter hour") << u"Katmandu"_s << u"345"_s;
    QTest::newRow("UTC") << u"UTC/GMT"_s << u"0"_s;
    QTest::newRow("Papua Neuginea") << u"Papua Neuginea"_s << u"540"_s;
    QTest::newRow("New Guinea") << u"New Guinea"_s << u"600"_s;
    QTest::newRow("Ilsamabad in Africa") << u"Ilsamabad"_s << u"240"_s;
    QTest::newRow("Suedsandwich Islands") << u"Suedsandwich Islands"_s << u"-120"_s;
    QTest::newRow("lower case") << u"berlin"_s << QString();
    QTest::newRow("capitals") << u"BERLIN"_s << QString();
    QTest::newRow("space before") << u" Berlin"_s << QString();
    QTest::newRow("space after") << u"Berlin "_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("a continent") << u"Europe"_s << QString();
}

void TestLocations::zoneLookup()
{
    QFETCH(QString, city);
    QFETCH(QString, zone);
    const auto found = Locations::zoneLookup(city);
    // An empty zone in a row means the city must not be found. UTC has the text 0, which is not
    // empty, so the two stay apart.
    if (zone.isEmpty())
        QVERIFY(!found);
    else
        QCOMPARE(found, zone);
}

void TestLocations::everyCityIsUniqueWithACanonicalOffset()
{
    // A city name alone identifies a row, and every offset is written the
    // one way the settings and the display expect: no "+", no leading zero.
    const QRegularExpression canonical(u"^(0|-?[1-9][0-9]*)$"_s);
    QSet<QString> names;
    QSet<QString> offsets;
    int cities = 0;
    for (const QString &continent : Locations::continentNames()) {
        // A named copy keeps the list alive for the whole loop; a range over the dereferenced
        // return value would not extend the life of what holds it.
        const QStringList list = *Locations::cityList(continent);
        for (const QString &city : list) {
            ++cities;
            names.insert(city);
            const QString zone = *Locations::zoneLookup(city);
            // -210 and 0 pass; +60, 060 and -0 do not. One spelling per value also lets the set of
            // texts below count distinct offsets.
            QVERIFY2(canonical.match(zone).hasMatch(), qPrintable(city));
            const double minutes = *Numbers::readNumber(zone, u".");
            // The bounds are the ends of the table: Honolulu at -600 and Chatham Island at 765
            // minutes.
            QVERIFY2(minutes >= -600 && minutes <= 765, qPrintable(city));
            offsets.insert(zone);
        }
    }
    // The sum of the rows above: 15 + 8 + 6 + 24 + 8 + 30 + 8. A new city changes this number and
    // its continent's row.
    QCOMPARE(cities, 99);
    // As many names as cities means no name occurs twice, even on two continents; zoneLookup is
    // given no continent and could not tell them apart.
    QCOMPARE(names.size(), 99);
    QCOMPARE(offsets.size(), 29);
}

QTEST_GUILESS_MAIN(TestLocations)
#include "tst_locations.moc"
