// The places a user names: the 99 cities of the table and the tz database's
// zones, by name ("Berlin", "Kyiv", "Europe/Kyiv"), with "did you mean" for
// a name that is none, and each place's clock and offset. --city, --print,
// --at, --until, --remind and --overlap find their cities here, and so do
// the Meet window's field and its saved cities.
#pragma once

#include "cityclock.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace Places {

// A place a meeting joins: a city of the table, counted on the table's
// offset, or a zone of the tz database named by its city part ("Kyiv",
// "Buenos Aires") or whole ("Europe/Kyiv"), counted on its standard offset
// as a table city is on its own.
struct Place
{
    // As the list shows it: "Berlin", "Kyiv", "Buenos Aires".
    QString name;
    // The table's continent, or the zone's country as the tz database's
    // tables give it ("Ukraine", "Uruguay"), else its region ("Europe").
    QString region;
    // The tz database's zone; empty for the saved location, counted by
    // this computer's clock as the main window counts it.
    QByteArray timeZone;
    // The table's offset in minutes east of UTC; none for a zone, whose
    // standard offset in the year of the moment counts.
    std::optional<double> tableOffset;

    friend bool operator==(const Place &, const Place &) = default;
};

// The place a name stands for: a city of the table first, then a zone by
// its whole name, then by its city part (a space for the zone's "_");
// nothing for any other name, nor a zone this computer does not hold.
std::optional<Place> named(QStringView name);

// The zone a name stands for, by its whole name or its city part, that the
// computer lists but whose rules are missing (a stripped tz database), which
// named refuses; nothing for any other name.
std::optional<QByteArray> missingZoneNamed(QStringView name);

// Every name `named` takes by a city: the table's cities and the city
// parts of the zones the computer lists, each once, in the order the city
// list shows names in. A zone listed whose rules are missing is among
// them, and `named` refuses it.
QStringList names();

// The whole names of the zones the computer lists ("Europe/Kyiv"), which
// `named` takes too, in the order of the alphabet.
QStringList zoneNames();

// For a name that is no place, the names nearest it, best first, for "did
// you mean": the table's cities as Locations::nearestCities finds them,
// else a zone's city part or whole name that differs from it in case alone.
QStringList nearestNames(QStringView name);

// The clock a place is counted by: its zone's, or this computer's for the
// saved location.
CityClock clockOf(const Place &place);

// A place's offset in minutes east of UTC in a year of its clock (the
// place's, as clockOf gives it): the table's, or the zone's standard offset
// that year.
double offsetMinutesOn(const Place &place, const CityClock &clock, int year);

// A place's offset in minutes east of UTC at a moment, in milliseconds since
// the epoch: the table's, or the zone's standard offset in the year its
// clock shows then.
double offsetMinutesAt(const Place &place, std::int64_t moment);

// The places last used in the Meet window, as saved; the saved location's
// city alone where nothing is saved or any name saved is no longer a place
// (a zone gone from the computer's tz database). A name saved that is the
// saved location's city is the saved location, counted by this computer's
// clock as the main window counts it. A place saved twice counts once.
QList<Place> savedPlaces(const QString &savedText, const Place &savedLocation);
// The text that keeps them, under SettingsStore::meetKey: their names
// joined by savedSeparator, a zone by its whole name ("Europe/Kyiv"), the
// first the city the moment is read in.
QString savedText(const QList<Place> &places);
// No city of the table nor any zone's name holds it.
inline constexpr QChar savedSeparator = u'|';

} // namespace Places
