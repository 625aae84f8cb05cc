/*
 * Holds the city table as compile-time arrays and answers lookups on it by walking it from the
 * top. Lookups by continent go through one search, and the choice of place to offer builds on the
 * city list and the default city in turn. Lookups by city alone walk the cities of every
 * continent. The guess for a mistyped name measures its edit distance to each city and sorts the
 * near ones with the same order the city list uses. Nothing here changes after compilation, and
 * callers receive their own copies of the texts.
 */
#include "locations.h"

#include <algorithm>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace Locations {

namespace {

// One row of the table. The texts are views of string literals, which last as long as the program,
// so a row can be constexpr and owns nothing.
struct City
{
    QStringView name;
    // Minutes kept as text, because cityRow hands it on unparsed in the form the settings store.
    QStringView offset;
    // The city's time zone in the tz database.
    const char *timeZone;
};

// The span takes its length from the array it is given, so a city added to an array needs no count
// changed elsewhere. An array must hold at least one city, since defaultCity reads the first
// without checking.
struct Continent
{
    QStringView name;
    std::span<const City> cities; // the first one is the continent's default city
};

// Some names are kept in the spelling users of earlier versions have saved
// in their settings ("Ilsamabad", "Kap Verde", "Salomonen", "Papua
// Neuginea"); correcting them would lose those users' location.
constexpr City northAmerica[] = {
    {u"Chicago", u"-360", "America/Chicago"},
    {u"Edmonton", u"-420", "America/Edmonton"},
    {u"Fairbanks", u"-540", "America/Anchorage"},
    {u"Honolulu", u"-600", "Pacific/Honolulu"},
    {u"Los Angeles", u"-480", "America/Los_Angeles"},
    {u"Montreal", u"-300", "America/Toronto"},
    {u"New York", u"-300", "America/New_York"},
    {u"Newfoundland", u"-210", "America/St_Johns"},
    {u"Nome", u"-540", "America/Nome"},
    {u"Salt Lake City", u"-420", "America/Denver"},
    {u"San Francisco", u"-480", "America/Los_Angeles"},
    {u"Seattle", u"-480", "America/Los_Angeles"},
    {u"Toronto", u"-300", "America/Toronto"},
    {u"Vancouver", u"-480", "America/Vancouver"},
    {u"Washington DC", u"-300", "America/New_York"},
};

constexpr City centralAmerica[] = {
    {u"Barbados", u"-240", "America/Barbados"},
    {u"Bermuda", u"-240", "Atlantic/Bermuda"},
    {u"Kingston", u"-300", "America/Jamaica"},
    {u"Mexico City", u"-360", "America/Mexico_City"},
    {u"Nassau", u"-300", "America/Nassau"},
    {u"San Juan", u"-240", "America/Puerto_Rico"},
    {u"Santo Domingo", u"-240", "America/Santo_Domingo"},
    {u"Suedsandwich Islands", u"-120", "Atlantic/South_Georgia"},
};

constexpr City southAmerica[] = {
    {u"Bogota", u"-300", "America/Bogota"},
    {u"Buenos Aires", u"-180", "America/Argentina/Buenos_Aires"},
    {u"Havana", u"-300", "America/Havana"},
    {u"Lima", u"-300", "America/Lima"},
    {u"Rio de Janeiro", u"-180", "America/Sao_Paulo"},
    {u"Sao Paulo", u"-180", "America/Sao_Paulo"},
};

// The first row makes Amsterdam the default here, although a user who never chose a place is
// offered Berlin: placeToOffer names Berlin itself. Berlin has to stay in this array for that
// offer to be a city of the table.
constexpr City europe[] = {
    {u"Amsterdam", u"60", "Europe/Amsterdam"},  {u"Azores", u"-60", "Atlantic/Azores"},
    {u"Barcelona", u"60", "Europe/Madrid"},     {u"Belgrade", u"60", "Europe/Belgrade"},
    {u"Biel", u"60", "Europe/Zurich"},          {u"Bucharest", u"120", "Europe/Bucharest"},
    {u"Budapest", u"60", "Europe/Budapest"},    {u"Copenhagen", u"60", "Europe/Copenhagen"},
    {u"Dublin", u"0", "Europe/Dublin"},         {u"Gibraltar", u"60", "Europe/Gibraltar"},
    {u"Glasgow", u"0", "Europe/London"},        {u"UTC/GMT", u"0", "UTC"},
    {u"Berlin", u"60", "Europe/Berlin"},        {u"Helsinki", u"120", "Europe/Helsinki"},
    {u"Istanbul", u"120", "Europe/Istanbul"},   {u"London", u"0", "Europe/London"},
    {u"Moscow", u"180", "Europe/Moscow"},       {u"Oslo", u"60", "Europe/Oslo"},
    {u"Paris", u"60", "Europe/Paris"},          {u"Prague", u"60", "Europe/Prague"},
    {u"Reykjavik", u"0", "Atlantic/Reykjavik"}, {u"Rome", u"60", "Europe/Rome"},
    {u"Stockholm", u"60", "Europe/Stockholm"},  {u"Vienna", u"60", "Europe/Vienna"},
};

constexpr City africa[] = {
    {u"Cairo", u"120", "Africa/Cairo"},
    {u"Ilsamabad", u"240", "Asia/Karachi"},
    {u"Johannesburg", u"120", "Africa/Johannesburg"},
    {u"Kap Verde", u"-60", "Atlantic/Cape_Verde"},
    {u"Lagos", u"60", "Africa/Lagos"},
    {u"Mauritius", u"240", "Indian/Mauritius"},
    {u"Nairobi", u"180", "Africa/Nairobi"},
    {u"Seychelles", u"240", "Indian/Mahe"},
};

// The offset cannot be worked out from the zone: "New Guinea" and "Papua Neuginea" share
// Pacific/Port_Moresby but have 600 and 540.
constexpr City asia[] = {
    {u"Abu Dhabi", u"180", "Asia/Dubai"},
    {u"Bahrain", u"180", "Asia/Bahrain"},
    {u"Bangkok", u"420", "Asia/Bangkok"},
    {u"Beirut", u"120", "Asia/Beirut"},
    {u"Beijing", u"480", "Asia/Shanghai"},
    {u"Bombay", u"330", "Asia/Kolkata"},
    {u"Calcutta", u"330", "Asia/Kolkata"},
    {u"Dubai", u"180", "Asia/Dubai"},
    {u"Dhaka", u"360", "Asia/Dhaka"},
    {u"Fiji Islands", u"720", "Pacific/Fiji"},
    {u"Hong Kong", u"480", "Asia/Hong_Kong"},
    {u"Jakarta", u"420", "Asia/Jakarta"},
    {u"Jerusalem", u"120", "Asia/Jerusalem"},
    {u"Katmandu", u"345", "Asia/Kathmandu"},
    {u"Kuala Lumpur", u"480", "Asia/Kuala_Lumpur"},
    {u"Kuwait City", u"180", "Asia/Kuwait"},
    {u"Manila", u"480", "Asia/Manila"},
    {u"New Delhi", u"330", "Asia/Kolkata"},
    {u"New Guinea", u"600", "Pacific/Port_Moresby"},
    {u"Oman", u"240", "Asia/Muscat"},
    {u"Palikir", u"660", "Pacific/Pohnpei"},
    {u"Papua Neuginea", u"540", "Pacific/Port_Moresby"},
    {u"Rangoon", u"390", "Asia/Yangon"},
    {u"Riyadh", u"180", "Asia/Riyadh"},
    {u"Salomonen", u"660", "Pacific/Guadalcanal"},
    {u"Seoul", u"540", "Asia/Seoul"},
    {u"Singapore", u"480", "Asia/Singapore"},
    {u"Tehran", u"210", "Asia/Tehran"},
    {u"Thimbu", u"360", "Asia/Thimphu"},
    {u"Tokyo", u"540", "Asia/Tokyo"},
};

constexpr City australia[] = {
    {u"Adelaide", u"570", "Australia/Adelaide"}, {u"Auckland", u"720", "Pacific/Auckland"},
    {u"Brisbane", u"600", "Australia/Brisbane"}, {u"Chatham Island", u"765", "Pacific/Chatham"},
    {u"Darwin", u"570", "Australia/Darwin"},     {u"Melbourne", u"600", "Australia/Melbourne"},
    {u"Perth", u"480", "Australia/Perth"},       {u"Sydney", u"600", "Australia/Sydney"},
};

// The order here is the order of continentNames. It is also the order cityRow searches in, so a
// city name used under two continents would be found under the earlier one only.
constexpr Continent continents[] = {
    {u"North America", northAmerica},
    {u"Central America", centralAmerica},
    {u"South America", southAmerica},
    {u"Europe", europe},
    {u"Africa", africa},
    {u"Asia", asia},
    {u"Australia", australia},
};

// The pointer leads into the static table, so it stays valid and must not be freed. An empty name
// matches no continent and gives null.
const Continent *findContinent(QStringView name)
{
    for (const Continent &continent : continents) {
        if (continent.name == name)
            return &continent;
    }
    return nullptr;
}

// The fewest edits that turn one text into the other: a letter left out,
// added or changed, or two neighbours swapped, the slips of a typed name.
qsizetype editDistance(QStringView a, QStringView b)
{
    // Three rows of the table of distances between the texts' beginnings.
    std::vector<qsizetype> beforeLast(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    // Building the first j letters of b from an empty text takes j additions.
    for (qsizetype j = 0; j <= b.size(); ++j)
        last[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Reaching an empty text from the first i letters of a takes i removals.
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype changed = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            // The three ways to get here: leave out a letter of a, add a letter of b, or keep or
            // change the last letter of both.
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, changed});
            // Two crossed neighbours cost one edit on top of the distance before the pair, which
            // lies two rows up: "pairs" is one edit from "paris", where changing both letters
            // would cost two.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], beforeLast[j - 2] + 1);
        }
        // Moves the rows up by one. The oldest ends in row, where the next pass overwrites every
        // cell, so its old values do no harm.
        std::swap(beforeLast, last);
        std::swap(last, row);
    }
    // The swaps have left the newest row in last. With an empty a the loop never ran, and last
    // still holds the first row, which gives the length of b.
    return last[b.size()];
}

} // namespace

QStringList continentNames()
{
    QStringList names;
    names.reserve(std::size(continents));
    for (const Continent &continent : continents)
        names.append(continent.name.toString());
    return names;
}

std::optional<QStringList> cityList(QStringView continent)
{
    const Continent *found = findContinent(continent);
    if (!found)
        return std::nullopt;
    QStringList names;
    names.reserve(qsizetype(found->cities.size()));
    for (const City &city : found->cities)
        names.append(city.name.toString());
    return names;
}

std::optional<QString> defaultCity(QStringView continent)
{
    const Continent *found = findContinent(continent);
    if (!found)
        return std::nullopt;
    return found->cities.front().name.toString();
}

Place placeToOffer(QStringView continent, QStringView city)
{
    const Place neverChosen{u"Europe"_s, u"Berlin"_s};
    const QStringView offered =
        continent.isEmpty() ? QStringView(neverChosen.continent) : continent;
    const auto cities = cityList(offered);
    // An unknown continent discards the saved city as well, even one the table has under another
    // continent.
    if (!cities)
        return neverChosen;
    // With no city saved, Berlin is tried under any continent: it is found in Europe, while "Asia"
    // falls through to its default, Abu Dhabi.
    const QStringView chosen = city.isEmpty() ? QStringView(neverChosen.city) : city;
    if (cities->contains(chosen))
        return {offered.toString(), chosen.toString()};
    // The default can be dereferenced unchecked, because cityList has already found this same
    // continent.
    return {offered.toString(), *defaultCity(offered)};
}

std::optional<CityRow> cityRow(QStringView city)
{
    for (const Continent &continent : continents) {
        for (const City &row : continent.cities) {
            if (row.name == city)
                return CityRow{continent.name.toString(), row.name.toString(),
                               row.offset.toString(), QByteArray(row.timeZone)};
        }
    }
    return std::nullopt;
}

QStringList nearestCities(QStringView name)
{
    const QString folded = name.toString().toCaseFolded();
    // A name of two letters is a slip away from too many names to guess.
    const qsizetype farthest = std::min<qsizetype>(2, folded.size() / 3);
    struct Near
    {
        qsizetype edits;
        QString city;
    };
    std::vector<Near> near;
    for (const Continent &continent : continents) {
        for (const City &row : continent.cities) {
            const QString city = row.name.toString();
            const qsizetype edits = editDistance(folded, city.toCaseFolded());
            // Equal once case is folded, as "berlin" and "Berlin" are: this city is the whole
            // answer, and near ones gathered so far are dropped.
            if (edits == 0)
                return {city};
            if (edits <= farthest)
                near.push_back({edits, city});
        }
    }
    // Ties in edits are settled by name, so which three survive the cut below does not depend on
    // the table's order.
    std::sort(near.begin(), near.end(), [](const Near &a, const Near &b) {
        return a.edits != b.edits ? a.edits < b.edits : comesBefore(a.city, b.city);
    });
    QStringList nearest;
    for (const Near &each : near) {
        if (nearest.size() == 3)
            break;
        nearest.append(each.city);
    }
    return nearest;
}

bool comesBefore(QStringView a, QStringView b)
{
    // Names equal but for case still need a fixed order, so the exact comparison decides: "Berlin"
    // comes before "berlin". Identical names give false both ways, as std::sort requires of its
    // comparison.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
}

} // namespace Locations
