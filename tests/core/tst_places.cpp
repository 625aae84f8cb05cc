/*
 * Checks how a name becomes a place, and how a list of places is kept as text and read back. A
 * name is looked up among the table's cities, which carry a fixed offset, and then among the tz
 * database's zones, which carry none. The same lookup backs the offered names and the near
 * guesses, and also the saved list, where names are joined by "|". A saved list always has a home
 * to fall back on. Zones differ between computers, so tests that depend on one are skipped where
 * it is not installed.
 */
#include "cityclock.h"
#include "localecheck.h"
#include "locations.h"
#include "places.h"

#include <QLocale>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using Places::Place;

// Lets Qt Test keep an optional place in a column and fetch it again. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<Place>)

namespace {

// Makes a home with an offset but no zone, unlike a place found by name, which has one in each row
// below. The region is fixed, as the tests use just European homes.
Place saved(const QString &city, double offsetMinutes)
{
    return {city, u"Europe"_s, {}, offsetMinutes};
}

} // namespace

// The places a user names: the table's cities and the tz database's zones
// by name, the names offered, "did you mean", and the Meet window's cities
// kept as text.
class TestPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A table city's offset is read by the number rules; the suite runs
    // with a comma as the decimal separator too.
    void initTestCase()
    {
        checkTheGivenLocale();
        // This sets what QLocale() gives from here on. QLocale::system() is not changed by it, so
        // the computer's own decimal separator stays in force there.
        QLocale::setDefault(QLocale::c());
    }
    void findsPlacesByName_data();
    void findsPlacesByName();
    void offersEveryNameOnce();
    void guessesNearNames_data();
    void guessesNearNames();
    void restoresSavedPlaces_data();
    void restoresSavedPlaces();
    void keepsPlacesAsText();
};

void TestPlaces::findsPlacesByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<Place>>("place");

    const std::optional<Place> none;
    // Reached by its whole id and by its city part, and the same place both times. It has no
    // offset because its time follows the zone's rules.
    const Place kyiv{u"Kyiv"_s, u"Ukraine"_s, "Europe/Kyiv", std::nullopt};
    QTest::newRow("a city of the table, on its offset")
        << u"Berlin"_s << std::optional(Place{u"Berlin"_s, u"Europe"_s, "Europe/Berlin", 60.0});
    // The table's name and the zone's need not match: Bombay is kept under its own name with
    // Asia/Kolkata, at 330 minutes, or 5 h 30 min.
    QTest::newRow("a city of the table whose zone has another name")
        << u"Bombay"_s << std::optional(Place{u"Bombay"_s, u"Asia"_s, "Asia/Kolkata", 330.0});
    // The name is both a table city and the last part of a zone. The table wins, so there is an
    // offset of -180 and a continent for the label; the whole zone id gives the other place,
    // labelled Argentina.
    QTest::newRow("the table before a zone of the same city part")
        << u"Buenos Aires"_s
        << std::optional(Place{u"Buenos Aires"_s, u"South America"_s,
                               "America/Argentina/Buenos_Aires", -180.0});
    QTest::newRow("a zone by its whole name") << u"Europe/Kyiv"_s << std::optional(kyiv);
    QTest::newRow("a zone by its city part") << u"Kyiv"_s << std::optional(kyiv);
    QTest::newRow("a city part with a space")
        << u"Port Moresby"_s
        << std::optional(Place{u"Port Moresby"_s, u"Papua New Guinea"_s, "Pacific/Port_Moresby",
                               std::nullopt});
    QTest::newRow("a zone three parts long, labelled with its country")
        << u"America/Argentina/Buenos_Aires"_s
        << std::optional(Place{u"Buenos Aires"_s, u"Argentina"_s, "America/Argentina/Buenos_Aires",
                               std::nullopt});
    QTest::newRow("a zone's country from the tz tables")
        << u"Montevideo"_s
        << std::optional(Place{u"Montevideo"_s, u"Uruguay"_s, "America/Montevideo", std::nullopt});
    QTest::newRow("Chatham, of New Zealand")
        << u"Chatham"_s
        << std::optional(Place{u"Chatham"_s, u"New Zealand"_s, "Pacific/Chatham", std::nullopt});
    // The underscore counts in a whole id alone; as a city the name has a space. Matching is
    // exact, so a change of case finds nothing either.
    QTest::newRow("a city part as the zone writes it") << u"Port_Moresby"_s << none;
    QTest::newRow("a name of nothing") << u"Atlantis"_s << none;
    QTest::newRow("a table city in another case") << u"berlin"_s << none;
    QTest::newRow("a zone city in another case") << u"kyiv"_s << none;
    QTest::newRow("a zone id in another case") << u"europe/kyiv"_s << none;
    QTest::newRow("a zone of no region") << u"Etc/GMT+5"_s << none;
    QTest::newRow("an offset's name") << u"UTC+05:30"_s << none;
    QTest::newRow("a region alone") << u"Europe"_s << none;
    QTest::newRow("nothing") << QString() << none;
}

void TestPlaces::findsPlacesByName()
{
    QFETCH(QString, name);
    QFETCH(std::optional<Place>, place);

    // Skips a row when its zone is not installed. Rows that expect no place go on and are checked
    // on any computer.
    if (place && !place->timeZone.isEmpty() && !CityClock::ofInstalledZone(place->timeZone))
        QSKIP("the zone is not in this computer's tz database");
    QCOMPARE(Places::named(name), place);
}

void TestPlaces::offersEveryNameOnce()
{
    const QStringList names = Places::names();
    // A name that is offered must also be accepted, or the user could pick one that then finds
    // nothing.
    for (const QString &name : names)
        QVERIFY2(Places::named(name), qPrintable(name));
    QVERIFY(names.contains(u"Berlin"_s));
    QVERIFY(names.contains(u"New York"_s));
    if (CityClock::ofInstalledZone("Europe/Kyiv"))
        QVERIFY(names.contains(u"Kyiv"_s));
    // Offered by the table and by a zone alike, but it must stand in the list once, as the name
    // leads to a single place.
    QCOMPARE(names.count(u"Buenos Aires"_s), 1);
    // Compares each name with the one before it, hence the start at 1. A list in which neighbours
    // are in order is in order throughout.
    for (qsizetype i = 1; i < names.size(); ++i)
        QVERIFY2(Locations::comesBefore(names[i - 1], names[i]), qPrintable(names[i]));
    const QStringList zones = Places::zoneNames();
    QVERIFY(zones.contains(u"America/Argentina/Buenos_Aires"_s));
    QVERIFY(!zones.contains(u"Etc/UTC"_s));
    for (const QString &zone : zones) {
        const auto place = Places::named(zone);
        // A whole id must lead back to that very zone and not to a table city with the same city
        // part, as Europe/Berlin and Berlin would show.
        QVERIFY2(place && place->timeZone == zone.toLatin1(), qPrintable(zone));
    }
}

void TestPlaces::guessesNearNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("nearest");

    QTest::newRow("a table city in another case") << u"berlin"_s << QStringList{u"Berlin"_s};
    // One wrong letter still leads to Berlin, while "Atlantis" below gives an empty list and not
    // the least distant name.
    QTest::newRow("a table city a letter off") << u"Berlim"_s << QStringList{u"Berlin"_s};
    QTest::newRow("a zone city in another case")
        << u"port moresby"_s << QStringList{u"Port Moresby"_s};
    QTest::newRow("a zone id in another case") << u"europe/kyiv"_s << QStringList{u"Europe/Kyiv"_s};
    QTest::newRow("nothing near") << u"Atlantis"_s << QStringList();
}

void TestPlaces::guessesNearNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, nearest);

    // The guesses are drawn from the installed zones as well, so the whole test is skipped without
    // this one, its table rows included.
    if (!CityClock::ofInstalledZone("Europe/Kyiv"))
        QSKIP("Europe/Kyiv is not in this computer's tz database");
    QCOMPARE(Places::nearestNames(name), nearest);
}

void TestPlaces::restoresSavedPlaces_data()
{
    QTest::addColumn<QString>("text");
    // The names are looked up in the test itself. The words "the saved location" stand for the
    // home, which has no zone and so cannot be had from a lookup.
    QTest::addColumn<QStringList>("names");

    QTest::newRow("no key saved") << QString() << QStringList{u"the saved location"_s};
    QTest::newRow("a table city and a zone")
        << u"New York|Europe/Kyiv"_s << QStringList{u"New York"_s, u"Europe/Kyiv"_s};
    // A saved name equal to the home's city gives the home itself, with the user's offset, and not
    // the table's Berlin.
    QTest::newRow("the saved location's city")
        << u"Sydney|Berlin"_s << QStringList{u"Sydney"_s, u"the saved location"_s};
    // One unknown name drops the whole list, the known cities too, and leaves the home alone. An
    // empty name between two bars does the same.
    QTest::newRow("a name no longer known")
        << u"New York|Atlantis|Sydney"_s << QStringList{u"the saved location"_s};
    QTest::newRow("an empty name") << u"New York||Sydney"_s << QStringList{u"the saved location"_s};
    // Repeats are found by place and not by spelling: Kyiv and Europe/Kyiv are one. The first of
    // each is kept, in its order.
    QTest::newRow("a place twice")
        << u"Sydney|Kyiv|Sydney|Europe/Kyiv"_s << QStringList{u"Sydney"_s, u"Europe/Kyiv"_s};
}

void TestPlaces::restoresSavedPlaces()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);

    if (!CityClock::ofInstalledZone("Europe/Kyiv"))
        QSKIP("Europe/Kyiv is not in this computer's tz database");
    // Named like a table city and on the same offset, but without the table's zone. That
    // difference is what tells the home from the looked-up Berlin.
    const Place home = saved(u"Berlin"_s, 60);
    QList<Place> places;
    for (const QString &name : names)
        places.append(name == u"the saved location"_s ? home : *Places::named(name));
    QCOMPARE(Places::savedPlaces(text, home), places);
}

void TestPlaces::keepsPlacesAsText()
{
    if (!CityClock::ofInstalledZone("Europe/Kyiv"))
        QSKIP("Europe/Kyiv is not in this computer's tz database");
    const Place home = saved(u"Paris"_s, 60);
    // Europe/Berlin's city part is a city of the table too: the zone is
    // kept by its whole name and comes back as the zone.
    const QList<Place> places = {*Places::named(u"Kyiv"_s), home,
                                 *Places::named(u"Europe/Berlin"_s), *Places::named(u"Berlin"_s)};
    // Kyiv was found by its city part but is written as Europe/Kyiv, so each zone has one spelling
    // in the text. The home is written by its city, Paris.
    const QString text = Places::savedText(places);
    QCOMPARE(text, u"Europe/Kyiv|Paris|Europe/Berlin|Berlin"_s);
    // The way back needs the same home, since "Paris" is recognised by comparing it with that
    // place.
    QCOMPARE(Places::savedPlaces(text, home), places);
}

QTEST_GUILESS_MAIN(TestPlaces)
#include "tst_places.moc"
