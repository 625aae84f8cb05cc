#include "places.h"

#include "locations.h"
#include "numbers.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Places {

namespace {

// The tz database's regions of places; its other names ("Etc/GMT+5",
// "US/Eastern", "SystemV/EST5") are no city anyone meets in.
const QStringList &regions()
{
    static const QStringList names = {u"Africa"_s, u"America"_s,  u"Antarctica"_s, u"Arctic"_s,
                                      u"Asia"_s,   u"Atlantic"_s, u"Australia"_s,  u"Europe"_s,
                                      u"Indian"_s, u"Pacific"_s};
    return names;
}

// "Buenos Aires" of "America/Argentina/Buenos_Aires".
QString cityPart(const QByteArray &zone)
{
    return QString::fromLatin1(zone.sliced(zone.lastIndexOf('/') + 1)).replace(u'_', u' ');
}

QString regionOf(const QByteArray &zone)
{
    return QString::fromLatin1(zone.first(zone.indexOf('/')));
}

// The zones this computer holds, by whole name and by city part, read
// once: the Meet window's completer asks at every key.
struct Zones
{
    QSet<QByteArray> ids;
    QHash<QString, QByteArray> byCity;
    // The city parts that name no city of the table, in the list's order.
    QStringList cityNames;
};

// Where two zones share a city part (a computer may list an old name such
// as America/Buenos_Aires beside America/Argentina/Buenos_Aires), the name
// with more parts is the tz database's newer one and wins; of two as long,
// the first in the alphabet, so that every computer picks the same.
bool takesTheCityPart(const QByteArray &zone, const QByteArray &other)
{
    const auto parts = [](const QByteArray &id) { return id.count('/'); };
    return parts(zone) != parts(other) ? parts(zone) > parts(other) : zone < other;
}

const Zones &zones()
{
    static const Zones held = [] {
        Zones read;
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            const qsizetype slash = id.indexOf('/');
            if (slash <= 0 || slash == id.size() - 1 || !regions().contains(regionOf(id)))
                continue;
            read.ids.insert(id);
            const QString city = cityPart(id);
            const auto taken = read.byCity.constFind(city);
            if (taken == read.byCity.constEnd() || takesTheCityPart(id, *taken))
                read.byCity.insert(city, id);
        }
        for (auto each = read.byCity.cbegin(); each != read.byCity.cend(); ++each) {
            if (!Locations::cityRow(each.key()))
                read.cityNames.append(each.key());
        }
        std::sort(read.cityNames.begin(), read.cityNames.end(),
                  [](const QString &a, const QString &b) { return Locations::comesBefore(a, b); });
        return read;
    }();
    return held;
}

// "Ukraine" of "Europe/Kyiv", as the tz database's own tables give the
// zone's country; the region of its name where they give none
// ("Antarctica/Troll" has one, "Etc" zones are no places).
QString countryOf(const QByteArray &zone)
{
    const QLocale::Territory territory = QTimeZone(zone).territory();
    if (territory == QLocale::AnyTerritory)
        return regionOf(zone);
    return QLocale::territoryToString(territory);
}

// A zone listed but whose rules are missing (a stripped tz database) would
// count as UTC under the city's name. Asked of the one zone named, not of
// all of them when the list is read: that would read every zone's rules.
std::optional<Place> zonePlace(const QByteArray &zone)
{
    if (!CityClock::ofInstalledZone(zone))
        return std::nullopt;
    return Place{cityPart(zone), countryOf(zone), zone, std::nullopt};
}

} // namespace

std::optional<Place> named(QStringView name)
{
    if (const auto row = Locations::cityRow(name))
        return Place{row->city, row->continent, row->timeZone, Numbers::readNumber(row->offset)};
    const Zones &held = zones();
    const QByteArray id = name.toLatin1();
    if (held.ids.contains(id) && QString::fromLatin1(id) == name)
        return zonePlace(id);
    if (const auto zone = held.byCity.constFind(name.toString()); zone != held.byCity.constEnd())
        return zonePlace(*zone);
    return std::nullopt;
}

std::optional<QByteArray> missingZoneNamed(QStringView name)
{
    if (Locations::cityRow(name))
        return std::nullopt;
    const Zones &held = zones();
    QByteArray id = name.toLatin1();
    if (!held.ids.contains(id) || QString::fromLatin1(id) != name) {
        const auto zone = held.byCity.constFind(name.toString());
        if (zone == held.byCity.constEnd())
            return std::nullopt;
        id = *zone;
    }
    if (CityClock::ofInstalledZone(id))
        return std::nullopt;
    return id;
}

QStringList names()
{
    QStringList names = zones().cityNames;
    for (const QString &continent : Locations::continentNames())
        names += *Locations::cityList(continent);
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return Locations::comesBefore(a, b); });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QStringList zoneNames()
{
    QStringList names;
    names.reserve(zones().ids.size());
    for (const QByteArray &id : zones().ids)
        names.append(QString::fromLatin1(id));
    names.sort();
    return names;
}

QStringList nearestNames(QStringView name)
{
    const QStringList nearest = Locations::nearestCities(name);
    if (!nearest.isEmpty())
        return nearest;
    for (const QString &city : zones().cityNames) {
        if (city.compare(name, Qt::CaseInsensitive) == 0)
            return {city};
    }
    for (const QByteArray &id : zones().ids) {
        const QString whole = QString::fromLatin1(id);
        if (whole.compare(name, Qt::CaseInsensitive) == 0)
            return {whole};
    }
    return {};
}

CityClock clockOf(const Place &place)
{
    return place.timeZone.isEmpty() ? CityClock::ofComputer() : CityClock(place.timeZone);
}

double offsetMinutesOn(const Place &place, const CityClock &clock, int year)
{
    return place.tableOffset.value_or(clock.standardOffset(year) / 60.0);
}

double offsetMinutesAt(const Place &place, std::int64_t moment)
{
    if (place.tableOffset)
        return *place.tableOffset;
    const CityClock clock = clockOf(place);
    return offsetMinutesOn(
        place, clock, clock.readingAt(std::time_t(Numbers::floorDivide(moment, 1000))).date.year());
}

QList<Place> savedPlaces(const QString &savedText, const Place &savedLocation)
{
    if (savedText.isEmpty())
        return {savedLocation};
    QList<Place> places;
    for (const QString &name : savedText.split(savedSeparator)) {
        const auto place = name == savedLocation.name ? std::optional(savedLocation) : named(name);
        if (!place)
            return {savedLocation};
        if (!places.contains(*place))
            places.append(*place);
    }
    return places;
}

QString savedText(const QList<Place> &places)
{
    QStringList names;
    for (const Place &place : places) {
        // A zone is kept by its whole name: its city part may be a table
        // city's name too ("Europe/Berlin"), or another zone's elsewhere.
        const bool zone = !place.timeZone.isEmpty() && !place.tableOffset;
        names.append(zone ? QString::fromLatin1(place.timeZone) : place.name);
    }
    return names.join(savedSeparator);
}

} // namespace Places
