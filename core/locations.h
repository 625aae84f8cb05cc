// The fixed table of continents and cities the user picks a location from.
//
// Every city has one offset, in minutes east of UTC, and the time zone of
// the tz database it lies in, whose rules give its wall clock and summer
// time. The offset is the table's own: for a few cities it differs from
// their zone's standard offset, and their count differs from the world's
// by as much. Names are compared exactly: the settings keep the
// names as the lists show them, and a name that differs by one letter is
// another name.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace Locations {

// The seven continents, in the order the continent list shows them.
QStringList continentNames();

// The cities of a continent in table order; nothing for an unknown name.
std::optional<QStringList> cityList(QStringView continent);

// The city a continent's list selects when the user chooses the continent:
// the first of its table; nothing for an unknown name.
std::optional<QString> defaultCity(QStringView continent);

// A continent and a city.
struct Place
{
    QString continent;
    QString city;

    friend bool operator==(const Place &, const Place &) = default;
};

// The place the setup window offers when it opens, from the names saved:
// Europe and Berlin for a user who never chose one, or whose continent the
// table does not know; the continent's default city for a city that was not
// saved or is not one of the continent's. Always a city of the table, in its
// continent.
Place placeToOffer(QStringView continent, QStringView city);

// The order the city list shows names in, the same in every locale: letters
// compared without case first, then with it.
bool comesBefore(QStringView a, QStringView b);

// All the table holds of one city.
struct CityRow
{
    QString continent;
    QString city;
    // The offset's text, as the settings store it ("60", "-360").
    QString offset;
    // The tz database's name of the city's time zone ("Europe/Berlin", "UTC").
    QByteArray timeZone;
};

// The row of a city of any continent; nothing for a name that is no city
// of the table.
std::optional<CityRow> cityRow(QStringView city);

// The cities of the table whose names are nearest a name that is none of
// them, best first, for "did you mean": the one city whose name differs
// from it in case alone; else up to three whose names it comes to within a
// few edits (a letter left out, added, changed, or two neighbours
// swapped), case aside: one edit for a name of three to five letters, two
// from six on. Nothing when no name is that near.
QStringList nearestCities(QStringView name);

} // namespace Locations
