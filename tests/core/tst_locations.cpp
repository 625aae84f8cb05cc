/*
 * Pins down the city table behind Locations and the lookups that read it: continent to city list,
 * city to row, saved place to offered place, mistyped name to suggestions. Data slots add rows of
 * input and expected result, and the slot each is named after fetches a row and compares it with
 * what Locations answers. Two tests watch the table from both sides: one walks the live lists and
 * checks totals and the form of the offsets, the other compares each entry with a copy written out
 * here. A change to the table therefore has to be made in several tests at once.
 */
#include "locations.h"
#include "numbers.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using Locations::Place;

// Registers Place with Qt's type system, so that a test column can hold one in a QVariant and
// setupOffersAPlaceOfTheTable() can fetch it back.
Q_DECLARE_METATYPE(Place)

class TestLocations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in the order they are declared. A slot ending in _data is no
    // test of its own: it runs before the slot it is named after, which then runs once for each
    // row added. Renaming one of the pair without the other cuts the test off from its rows.
    void continentsInOrder();
    void citiesOfEachContinent_data();
    void citiesOfEachContinent();
    void unknownContinentHasNoCities_data();
    void unknownContinentHasNoCities();
    void cityRowGivesTheOffset_data();
    void cityRowGivesTheOffset();
    void everyCityIsUniqueWithACanonicalOffset();
    void everyRowOfTheTable_data();
    void everyRowOfTheTable();
    void cityListOrder_data();
    void cityListOrder();
    void setupOffersAPlaceOfTheTable_data();
    void setupOffersAPlaceOfTheTable();
    void suggestsTheNearestCities_data();
    void suggestsTheNearestCities();
};

void TestLocations::continentsInOrder()
{
    const QStringList expected{u"North America"_s, u"Central America"_s, u"South America"_s,
                               u"Europe"_s,        u"Africa"_s,          u"Asia"_s,
                               u"Australia"_s};
    QCOMPARE(Locations::continentNames(), expected);
}

void TestLocations::citiesOfEachContinent_data()
{
    QTest::addColumn<QString>("continent");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("defaultCity");
    QTest::addColumn<QString>("lastCity");

    // The seven counts add up to the 99 cities that everyCityIsUniqueWithACanonicalOffset()
    // expects: 15 + 8 + 6 + 24 + 8 + 30 + 8. A city added to a continent changes its count here,
    // that total, and the rows of everyRowOfTheTable_data().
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
    // QVERIFY leaves the function when it fails, so the lines below dereference the optional only
    // when there is a list.
    QVERIFY(cities);
    QCOMPARE(cities->size(), count);
    QCOMPARE(cities->first(), defaultCity);
    QCOMPARE(cities->last(), lastCity);
    // The default city and the first city of the list are held to the same column, so a continent
    // cannot open with one city and default to another.
    QCOMPARE(Locations::defaultCity(continent), defaultCity);
}

void TestLocations::unknownContinentHasNoCities_data()
{
    QTest::addColumn<QString>("continent");
    // Continent names are matched whole and with their case: another case, a trailing space or the
    // name of a city finds nothing, not the nearest continent.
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

void TestLocations::cityRowGivesTheOffset_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("offset"); // empty: no result

    QTest::newRow("Berlin") << u"Berlin"_s << u"60"_s;
    QTest::newRow("Tokyo") << u"Tokyo"_s << u"540"_s;
    // Honolulu and Chatham Island are the two ends of the table, and
    // everyCityIsUniqueWithACanonicalOffset() takes their -600 and 765 as its limits. The two rows
    // after them have offsets that are no whole hours: -210 is three and a half hours west, 345
    // five and three quarters east.
    QTest::newRow("furthest west") << u"Honolulu"_s << u"-600"_s;
    QTest::newRow("furthest east") << u"Chatham Island"_s << u"765"_s;
    QTest::newRow("half hour west") << u"Newfoundland"_s << u"-210"_s;
    QTest::newRow("quarter hour") << u"Katmandu"_s << u"345"_s;
    QTest::newRow("UTC") << u"UTC/GMT"_s << u"0"_s;
    QTest::newRow("Papua Neuginea") << u"Papua Neuginea"_s << u"540"_s;
    QTest::newRow("New Guinea") << u"New Guinea"_s << u"600"_s;
    QTest::newRow("Ilsamabad in Africa") << u"Ilsamabad"_s << u"240"_s;
    QTest::newRow("Suedsandwich Islands") << u"Suedsandwich Islands"_s << u"-120"_s;
    // From here on the expected offset is empty, which tells the test that no row may be found.
    // The city is compared character for character, so one space or one letter in another case is
    // enough to miss.
    QTest::newRow("lower case") << u"berlin"_s << QString();
    QTest::newRow("capitals") << u"BERLIN"_s << QString();
    QTest::newRow("space before") << u" Berlin"_s << QString();
    QTest::newRow("space after") << u"Berlin "_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("a continent") << u"Europe"_s << QString();
}

void TestLocations::cityRowGivesTheOffset()
{
    QFETCH(QString, city);
    QFETCH(QString, offset);
    const auto found = Locations::cityRow(city);
    // An empty offset can mean no result because no row of the table has one; UTC/GMT has "0",
    // which is not empty and takes the other branch.
    if (offset.isEmpty()) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        QCOMPARE(found->city, city);
        QCOMPARE(found->offset, offset);
    }
}

void TestLocations::everyCityIsUniqueWithACanonicalOffset()
{
    // A city name alone identifies a row, and every offset is written the
    // one way the settings and the display expect: no "+", no leading zero.
    const QRegularExpression canonical(u"^(0|-?[1-9][0-9]*)$"_s);
    // The sets drop duplicates while the counter does not, so their sizes at the end show whether
    // a name occurs twice, on one continent or on two. The pattern above takes "0", "60" and
    // "-210" but not "-0", "060" or "60.5".
    QSet<QString> names;
    QSet<QString> offsets;
    int cities = 0;
    for (const QString &continent : Locations::continentNames()) {
        const QStringList list = *Locations::cityList(continent);
        for (const QString &city : list) {
            ++cities;
            names.insert(city);
            const auto row = Locations::cityRow(city);
            QVERIFY2(row, qPrintable(city));
            // The row names the continent whose list holds the city.
            QCOMPARE(row->continent, continent);
            const QString offset = row->offset;
            QVERIFY2(canonical.match(offset).hasMatch(), qPrintable(city));
            // The pattern was checked first, so the text is known to be a plain whole number when
            // it is read. Both limits belong to the range: Honolulu sits on -600 and Chatham
            // Island on 765.
            const double minutes = *Numbers::readNumber(offset, u".");
            QVERIFY2(minutes >= -600 && minutes <= 765, qPrintable(city));
            offsets.insert(offset);
        }
    }
    QCOMPARE(cities, 99);
    QCOMPARE(names.size(), 99);
    // Many cities share an offset, so 99 rows come down to 29 different texts. A typing slip that
    // makes a new offset, or takes away the only row of an old one, shifts this number.
    QCOMPARE(offsets.size(), 29);
}

void TestLocations::everyRowOfTheTable_data()
{
    // The table letter for letter: a name that differs by one letter would
    // lose the location of every user who saved it.
    QTest::addColumn<QString>("continent");
    // Counts from 1 within the continent and starts over at the next one. Inserting a city in the
    // middle of a list moves each later position of that continent by one.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("offset");

    QTest::newRow("Chicago") << u"North America"_s << 1 << u"Chicago"_s << u"-360"_s;
    QTest::newRow("Edmonton") << u"North America"_s << 2 << u"Edmonton"_s << u"-420"_s;
    QTest::newRow("Fairbanks") << u"North America"_s << 3 << u"Fairbanks"_s << u"-540"_s;
    QTest::newRow("Honolulu") << u"North America"_s << 4 << u"Honolulu"_s << u"-600"_s;
    QTest::newRow("Los Angeles") << u"North America"_s << 5 << u"Los Angeles"_s << u"-480"_s;
    QTest::newRow("Montreal") << u"North America"_s << 6 << u"Montreal"_s << u"-300"_s;
    QTest::newRow("New York") << u"North America"_s << 7 << u"New York"_s << u"-300"_s;
    QTest::newRow("Newfoundland") << u"North America"_s << 8 << u"Newfoundland"_s << u"-210"_s;
    QTest::newRow("Nome") << u"North America"_s << 9 << u"Nome"_s << u"-540"_s;
    QTest::newRow("Salt Lake City") << u"North America"_s << 10 << u"Salt Lake City"_s << u"-420"_s;
    QTest::newRow("San Francisco") << u"North America"_s << 11 << u"San Francisco"_s << u"-480"_s;
    QTest::newRow("Seattle") << u"North America"_s << 12 << u"Seattle"_s << u"-480"_s;
    QTest::newRow("Toronto") << u"North America"_s << 13 << u"Toronto"_s << u"-300"_s;
    QTest::newRow("Vancouver") << u"North America"_s << 14 << u"Vancouver"_s << u"-480"_s;
    QTest::newRow("Washington DC") << u"North America"_s << 15 << u"Washington DC"_s << u"-300"_s;
    QTest::newRow("Barbados") << u"Central America"_s << 1 << u"Barbados"_s << u"-240"_s;
    QTest::newRow("Bermuda") << u"Central America"_s << 2 << u"Bermuda"_s << u"-240"_s;
    QTest::newRow("Kingston") << u"Central America"_s << 3 << u"Kingston"_s << u"-300"_s;
    QTest::newRow("Mexico City") << u"Central America"_s << 4 << u"Mexico City"_s << u"-360"_s;
    QTest::newRow("Nassau") << u"Central America"_s << 5 << u"Nassau"_s << u"-300"_s;
    QTest::newRow("San Juan") << u"Central America"_s << 6 << u"San Juan"_s << u"-240"_s;
    QTest::newRow("Santo Domingo") << u"Central America"_s << 7 << u"Santo Domingo"_s << u"-240"_s;
    QTest::newRow("Suedsandwich Islands")
        << u"Central America"_s << 8 << u"Suedsandwich Islands"_s << u"-120"_s;
    QTest::newRow("Bogota") << u"South America"_s << 1 << u"Bogota"_s << u"-300"_s;
    QTest::newRow("Buenos Aires") << u"South America"_s << 2 << u"Buenos Aires"_s << u"-180"_s;
    QTest::newRow("Havana") << u"South America"_s << 3 << u"Havana"_s << u"-300"_s;
    QTest::newRow("Lima") << u"South America"_s << 4 << u"Lima"_s << u"-300"_s;
    QTest::newRow("Rio de Janeiro") << u"South America"_s << 5 << u"Rio de Janeiro"_s << u"-180"_s;
    QTest::newRow("Sao Paulo") << u"South America"_s << 6 << u"Sao Paulo"_s << u"-180"_s;
    QTest::newRow("Amsterdam") << u"Europe"_s << 1 << u"Amsterdam"_s << u"60"_s;
    QTest::newRow("Azores") << u"Europe"_s << 2 << u"Azores"_s << u"-60"_s;
    QTest::newRow("Barcelona") << u"Europe"_s << 3 << u"Barcelona"_s << u"60"_s;
    QTest::newRow("Belgrade") << u"Europe"_s << 4 << u"Belgrade"_s << u"60"_s;
    QTest::newRow("Biel") << u"Europe"_s << 5 << u"Biel"_s << u"60"_s;
    QTest::newRow("Bucharest") << u"Europe"_s << 6 << u"Bucharest"_s << u"120"_s;
    QTest::newRow("Budapest") << u"Europe"_s << 7 << u"Budapest"_s << u"60"_s;
    QTest::newRow("Copenhagen") << u"Europe"_s << 8 << u"Copenhagen"_s << u"60"_s;
    QTest::newRow("Dublin") << u"Europe"_s << 9 << u"Dublin"_s << u"0"_s;
    QTest::newRow("Gibraltar") << u"Europe"_s << 10 << u"Gibraltar"_s << u"60"_s;
    QTest::newRow("Glasgow") << u"Europe"_s << 11 << u"Glasgow"_s << u"0"_s;
    // Positions follow the table, not the alphabet: UTC/GMT and Berlin stand between Glasgow and
    // Helsinki. Sorting the table by comesBefore() would move both and break the positions around
    // them.
    QTest::newRow("UTC/GMT") << u"Europe"_s << 12 << u"UTC/GMT"_s << u"0"_s;
    QTest::newRow("Berlin") << u"Europe"_s << 13 << u"Berlin"_s << u"60"_s;
    QTest::newRow("Helsinki") << u"Europe"_s << 14 << u"Helsinki"_s << u"120"_s;
    QTest::newRow("Istanbul") << u"Europe"_s << 15 << u"Istanbul"_s << u"120"_s;
    QTest::newRow("London") << u"Europe"_s << 16 << u"London"_s << u"0"_s;
    QTest::newRow("Moscow") << u"Europe"_s << 17 << u"Moscow"_s << u"180"_s;
    QTest::newRow("Oslo") << u"Europe"_s << 18 << u"Oslo"_s << u"60"_s;
    QTest::newRow("Paris") << u"Europe"_s << 19 << u"Paris"_s << u"60"_s;
    QTest::newRow("Prague") << u"Europe"_s << 20 << u"Prague"_s << u"60"_s;
    QTest::newRow("Reykjavik") << u"Europe"_s << 21 << u"Reykjavik"_s << u"0"_s;
    QTest::newRow("Rome") << u"Europe"_s << 22 << u"Rome"_s << u"60"_s;
    QTest::newRow("Stockholm") << u"Europe"_s << 23 << u"Stockholm"_s << u"60"_s;
    QTest::newRow("Vienna") << u"Europe"_s << 24 << u"Vienna"_s << u"60"_s;
    QTest::newRow("Cairo") << u"Africa"_s << 1 << u"Cairo"_s << u"120"_s;
    QTest::newRow("Ilsamabad") << u"Africa"_s << 2 << u"Ilsamabad"_s << u"240"_s;
    QTest::newRow("Johannesburg") << u"Africa"_s << 3 << u"Johannesburg"_s << u"120"_s;
    QTest::newRow("Kap Verde") << u"Africa"_s << 4 << u"Kap Verde"_s << u"-60"_s;
    QTest::newRow("Lagos") << u"Africa"_s << 5 << u"Lagos"_s << u"60"_s;
    QTest::newRow("Mauritius") << u"Africa"_s << 6 << u"Mauritius"_s << u"240"_s;
    QTest::newRow("Nairobi") << u"Africa"_s << 7 << u"Nairobi"_s << u"180"_s;
    QTest::newRow("Seychelles") << u"Africa"_s << 8 << u"Seychelles"_s << u"240"_s;
    QTest::newRow("Abu Dhabi") << u"Asia"_s << 1 << u"Abu Dhabi"_s << u"180"_s;
    QTest::newRow("Bahrain") << u"Asia"_s << 2 << u"Bahrain"_s << u"180"_s;
    QTest::newRow("Bangkok") << u"Asia"_s << 3 << u"Bangkok"_s << u"420"_s;
    QTest::newRow("Beirut") << u"Asia"_s << 4 << u"Beirut"_s << u"120"_s;
    QTest::newRow("Beijing") << u"Asia"_s << 5 << u"Beijing"_s << u"480"_s;
    QTest::newRow("Bombay") << u"Asia"_s << 6 << u"Bombay"_s << u"330"_s;
    QTest::newRow("Calcutta") << u"Asia"_s << 7 << u"Calcutta"_s << u"330"_s;
    QTest::newRow("Dubai") << u"Asia"_s << 8 << u"Dubai"_s << u"180"_s;
    QTest::newRow("Dhaka") << u"Asia"_s << 9 << u"Dhaka"_s << u"360"_s;
    QTest::newRow("Fiji Islands") << u"Asia"_s << 10 << u"Fiji Islands"_s << u"720"_s;
    QTest::newRow("Hong Kong") << u"Asia"_s << 11 << u"Hong Kong"_s << u"480"_s;
    QTest::newRow("Jakarta") << u"Asia"_s << 12 << u"Jakarta"_s << u"420"_s;
    QTest::newRow("Jerusalem") << u"Asia"_s << 13 << u"Jerusalem"_s << u"120"_s;
    QTest::newRow("Katmandu") << u"Asia"_s << 14 << u"Katmandu"_s << u"345"_s;
    QTest::newRow("Kuala Lumpur") << u"Asia"_s << 15 << u"Kuala Lumpur"_s << u"480"_s;
    QTest::newRow("Kuwait City") << u"Asia"_s << 16 << u"Kuwait City"_s << u"180"_s;
    QTest::newRow("Manila") << u"Asia"_s << 17 << u"Manila"_s << u"480"_s;
    QTest::newRow("New Delhi") << u"Asia"_s << 18 << u"New Delhi"_s << u"330"_s;
    QTest::newRow("New Guinea") << u"Asia"_s << 19 << u"New Guinea"_s << u"600"_s;
    QTest::newRow("Oman") << u"Asia"_s << 20 << u"Oman"_s << u"240"_s;
    QTest::newRow("Palikir") << u"Asia"_s << 21 << u"Palikir"_s << u"660"_s;
    QTest::newRow("Papua Neuginea") << u"Asia"_s << 22 << u"Papua Neuginea"_s << u"540"_s;
    QTest::newRow("Rangoon") << u"Asia"_s << 23 << u"Rangoon"_s << u"390"_s;
    QTest::newRow("Riyadh") << u"Asia"_s << 24 << u"Riyadh"_s << u"180"_s;
    QTest::newRow("Salomonen") << u"Asia"_s << 25 << u"Salomonen"_s << u"660"_s;
    QTest::newRow("Seoul") << u"Asia"_s << 26 << u"Seoul"_s << u"540"_s;
    QTest::newRow("Singapore") << u"Asia"_s << 27 << u"Singapore"_s << u"480"_s;
    QTest::newRow("Tehran") << u"Asia"_s << 28 << u"Tehran"_s << u"210"_s;
    QTest::newRow("Thimbu") << u"Asia"_s << 29 << u"Thimbu"_s << u"360"_s;
    QTest::newRow("Tokyo") << u"Asia"_s << 30 << u"Tokyo"_s << u"540"_s;
    QTest::newRow("Adelaide") << u"Australia"_s << 1 << u"Adelaide"_s << u"570"_s;
    QTest::newRow("Auckland") << u"Australia"_s << 2 << u"Auckland"_s << u"720"_s;
    QTest::newRow("Brisbane") << u"Australia"_s << 3 << u"Brisbane"_s << u"600"_s;
    QTest::newRow("Chatham Island") << u"Australia"_s << 4 << u"Chatham Island"_s << u"765"_s;
    QTest::newRow("Darwin") << u"Australia"_s << 5 << u"Darwin"_s << u"570"_s;
    QTest::newRow("Melbourne") << u"Australia"_s << 6 << u"Melbourne"_s << u"600"_s;
    QTest::newRow("Perth") << u"Australia"_s << 7 << u"Perth"_s << u"480"_s;
    QTest::newRow("Sydney") << u"Australia"_s << 8 << u"Sydney"_s << u"600"_s;
}

void TestLocations::everyRowOfTheTable()
{
    QFETCH(QString, continent);
    QFETCH(int, position);
    QFETCH(QString, city);
    QFETCH(QString, offset);
    const auto cities = Locations::cityList(continent);
    QVERIFY(cities);
    // at() needs an index inside the list, so the upper bound is checked first; a list that has
    // lost a city then fails here and is not read past its end.
    QVERIFY(position <= cities->size());
    QCOMPARE(cities->at(position - 1), city);
    QCOMPARE(Locations::cityRow(city)->offset, offset);
}

void TestLocations::cityListOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // Where a plain comparison of the characters puts every capital before
    // every small letter, the list goes by the letters themselves.
    QTest::newRow("small letter before a later capital") << u"berlin"_s << u"Bern"_s;
    // After "Rio " the letters are d and G. By character code G (71) comes before d (100), by
    // letter d comes first.
    QTest::newRow("word in small letters") << u"Rio de Janeiro"_s << u"Rio Grande"_s;
    // Without regard to case these two are equal, so the order needs a second rule to choose: the
    // capital goes first. Without it neither would come before the other, and a sorted list could
    // hold them either way round.
    QTest::newRow("same letters, capital first") << u"Oslo"_s << u"oslo"_s;
    QTest::newRow("table names") << u"Beijing"_s << u"Beirut"_s;
    QTest::newRow("slash in a name") << u"UTC/GMT"_s << u"Vienna"_s;
}

void TestLocations::cityListOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(Locations::comesBefore(first, second));
    // Together the three checks ask for a strict order, as a sort needs it: of two different names
    // one comes first, and a name never comes before itself.
    QVERIFY(!Locations::comesBefore(second, first));
    QVERIFY(!Locations::comesBefore(first, first));
}

void TestLocations::setupOffersAPlaceOfTheTable_data()
{
    QTest::addColumn<QString>("continent");
    QTest::addColumn<QString>("city");
    QTest::addColumn<Place>("shown");

    // This place is the answer when nothing is saved, when Europe has no city saved, and when the
    // continent is unknown. It is not Europe's default city, which is Amsterdam, so the rows can
    // tell the two fallbacks apart.
    const Place europeBerlin{u"Europe"_s, u"Berlin"_s};
    QTest::newRow("nothing saved") << QString() << QString() << europeBerlin;
    QTest::newRow("saved location") << u"Asia"_s << u"Tokyo"_s << Place{u"Asia"_s, u"Tokyo"_s};
    QTest::newRow("city of the saved continent's default")
        << u"Asia"_s << u"Abu Dhabi"_s << Place{u"Asia"_s, u"Abu Dhabi"_s};
    // An empty city is tried as Berlin first. Asia's list does not hold Berlin, so the continent's
    // default, Abu Dhabi, is offered; Europe's list does, and the next row keeps Berlin.
    QTest::newRow("no city saved, Berlin is no Asian city")
        << u"Asia"_s << QString() << Place{u"Asia"_s, u"Abu Dhabi"_s};
    QTest::newRow("no city saved in Europe") << u"Europe"_s << QString() << europeBerlin;
    QTest::newRow("no continent saved, city in Europe")
        << QString() << u"Paris"_s << Place{u"Europe"_s, u"Paris"_s};
    // An empty continent means Europe when a city is saved. Paris is in that list and stays; Tokyo
    // is not, and instead of following Tokyo to Asia the offer is Europe's first city, Amsterdam.
    QTest::newRow("no continent saved, city elsewhere")
        << QString() << u"Tokyo"_s << Place{u"Europe"_s, u"Amsterdam"_s};
    QTest::newRow("city of another continent")
        << u"Europe"_s << u"Tokyo"_s << Place{u"Europe"_s, u"Amsterdam"_s};
    QTest::newRow("unknown city") << u"Australia"_s << u"Atlantis"_s
                                  << Place{u"Australia"_s, u"Adelaide"_s};
    // An unknown continent drops the saved city as well: the answer is Berlin, not Amsterdam,
    // which Tokyo would lead to if only the continent were replaced by Europe. A continent in
    // another case counts as unknown.
    QTest::newRow("unknown continent") << u"Atlantis"_s << u"Tokyo"_s << europeBerlin;
    QTest::newRow("continent in other case") << u"asia"_s << u"Tokyo"_s << europeBerlin;
    QTest::newRow("city in other case")
        << u"Asia"_s << u"tokyo"_s << Place{u"Asia"_s, u"Abu Dhabi"_s};
}

void TestLocations::setupOffersAPlaceOfTheTable()
{
    QFETCH(QString, continent);
    QFETCH(QString, city);
    QFETCH(Place, shown);
    QCOMPARE(Locations::placeToOffer(continent, city), shown);
}

void TestLocations::suggestsTheNearestCities_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("nearest");

    QTest::newRow("all small") << u"berlin"_s << QStringList{u"Berlin"_s};
    // Case is no slip: five letters here differ from "New York" by case alone, and the name is
    // still found.
    QTest::newRow("all capitals") << u"NEW YORK"_s << QStringList{u"New York"_s};
    QTest::newRow("a letter left out") << u"Berln"_s << QStringList{u"Berlin"_s};
    QTest::newRow("a letter added") << u"Nomee"_s << QStringList{u"Nome"_s};
    QTest::newRow("a letter changed, small") << u"kairo"_s << QStringList{u"Cairo"_s};
    QTest::newRow("two letters swapped") << u"Nwe York"_s << QStringList{u"New York"_s};
    QTest::newRow("two slips in a long name")
        << u"San Fransisco"_s << QStringList{u"San Francisco"_s};
    // Dubain is one letter from each: without its n it is Dubai, with l for a it is Dublin.
    // Between equals the order is that of comesBefore(), since the table has Dublin, in Europe,
    // ahead of Dubai, in Asia.
    QTest::newRow("one slip from two names, in the list's order")
        << u"Dubain"_s << QStringList{u"Dubai"_s, u"Dublin"_s};
    // One change, e to u, makes Dublin; Berlin takes two, D to B and b to r. The number of slips
    // outranks the alphabet, which would put Berlin first.
    QTest::newRow("the nearest first") << u"Deblin"_s << QStringList{u"Dublin"_s, u"Berlin"_s};
    QTest::newRow("three near") << u"Barlin"_s
                                << QStringList{u"Berlin"_s, u"Bahrain"_s, u"Darwin"_s};
    // Rom is one added letter from Rome and two slips from Nome, so allowing a second slip for a
    // name this short would bring in Nome as well.
    QTest::newRow("a short name, one slip at most") << u"Rom"_s << QStringList{u"Rome"_s};
    QTest::newRow("two slips are too many for a short name") << u"Dehli"_s << QStringList();
    QTest::newRow("two letters guess nothing") << u"Ma"_s << QStringList();
    QTest::newRow("no name near") << u"Xyzzy"_s << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestLocations::suggestsTheNearestCities()
{
    QFETCH(QString, name);
    QFETCH(QStringList, nearest);

    QCOMPARE(Locations::nearestCities(name), nearest);
}

// The main function made here sets up a QCoreApplication and needs no display. The .moc file is
// included below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestLocations)
#include "tst_locations.moc"
