#include "locations.h"

#include <span>

using namespace Qt::StringLiterals;

namespace Locations {

namespace {

struct City
{
    QStringView name;
    QStringView zone;
};

struct Continent
{
    QStringView name;
    std::span<const City> cities; // the first one is the continent's default city
};

// Some names are kept in the spelling users of earlier versions have saved
// in their settings ("Ilsamabad", "Kap Verde", "Salomonen", "Papua
// Neuginea"); correcting them would lose those users' location.
constexpr City northAmerica[] = {
    {u"Chicago", u"-360"},        {u"Edmonton", u"-420"},      {u"Fairbanks", u"-540"},
    {u"Honolulu", u"-600"},       {u"Los Angeles", u"-480"},   {u"Montreal", u"-300"},
    {u"New York", u"-300"},       {u"Newfoundland", u"-210"},  {u"Nome", u"-540"},
    {u"Salt Lake City", u"-420"}, {u"San Francisco", u"-480"}, {u"Seattle", u"-480"},
    {u"Toronto", u"-300"},        {u"Vancouver", u"-480"},     {u"Washington DC", u"-300"},
};

constexpr City centralAmerica[] = {
    {u"Barbados", u"-240"},      {u"Bermuda", u"-240"},
    {u"Kingston", u"-300"},      {u"Mexico City", u"-360"},
    {u"Nassau", u"-300"},        {u"San Juan", u"-240"},
    {u"Santo Domingo", u"-240"}, {u"Suedsandwich Islands", u"-120"},
};

constexpr City southAmerica[] = {
    {u"Bogota", u"-300"}, {u"Buenos Aires", u"-180"},   {u"Havana", u"-300"},
    {u"Lima", u"-300"},   {u"Rio de Janeiro", u"-180"}, {u"Sao Paulo", u"-180"},
};

constexpr City europe[] = {
    {u"Amsterdam", u"60"}, {u"Azores", u"-60"},    {u"Barcelona", u"60"}, {u"Belgrade", u"60"},
    {u"Biel", u"60"},      {u"Bucharest", u"120"}, {u"Budapest", u"60"},  {u"Copenhagen", u"60"},
    {u"Dublin", u"0"},     {u"Gibraltar", u"60"},  {u"Glasgow", u"0"},    {u"UTC/GMT", u"0"},
    {u"Berlin", u"60"},    {u"Helsinki", u"120"},  {u"Istanbul", u"120"}, {u"London", u"0"},
    {u"Moscow", u"180"},   {u"Oslo", u"60"},       {u"Paris", u"60"},     {u"Prague", u"60"},
    {u"Reykjavik", u"0"},  {u"Rome", u"60"},       {u"Stockholm", u"60"}, {u"Vienna", u"60"},
};

constexpr City africa[] = {
    {u"Cairo", u"120"}, {u"Ilsamabad", u"240"}, {u"Johannesburg", u"120"}, {u"Kap Verde", u"-60"},
    {u"Lagos", u"60"},  {u"Mauritius", u"240"}, {u"Nairobi", u"180"},      {u"Seychelles", u"240"},
};

constexpr City asia[] = {
    {u"Abu Dhabi", u"180"},      {u"Bahrain", u"180"},   {u"Bangkok", u"420"},
    {u"Beirut", u"120"},         {u"Beijing", u"480"},   {u"Bombay", u"330"},
    {u"Calcutta", u"330"},       {u"Dubai", u"180"},     {u"Dhaka", u"360"},
    {u"Fiji Islands", u"720"},   {u"Hong Kong", u"480"}, {u"Jakarta", u"420"},
    {u"Jerusalem", u"120"},      {u"Katmandu", u"345"},  {u"Kuala Lumpur", u"480"},
    {u"Kuwait City", u"180"},    {u"Manila", u"480"},    {u"New Delhi", u"330"},
    {u"New Guinea", u"600"},     {u"Oman", u"240"},      {u"Palikir", u"660"},
    {u"Papua Neuginea", u"540"}, {u"Rangoon", u"390"},   {u"Riyadh", u"180"},
    {u"Salomonen", u"660"},      {u"Seoul", u"540"},     {u"Singapore", u"480"},
    {u"Tehran", u"210"},         {u"Thimbu", u"360"},    {u"Tokyo", u"540"},
};

constexpr City australia[] = {
    {u"Adelaide", u"570"},       {u"Auckland", u"720"}, {u"Brisbane", u"600"},
    {u"Chatham Island", u"765"}, {u"Darwin", u"570"},   {u"Melbourne", u"600"},
    {u"Perth", u"480"},          {u"Sydney", u"600"},
};

constexpr Continent continents[] = {
    {u"North America", northAmerica},
    {u"Central America", centralAmerica},
    {u"South America", southAmerica},
    {u"Europe", europe},
    {u"Africa", africa},
    {u"Asia", asia},
    {u"Australia", australia},
};

const Continent *findContinent(QStringView name)
{
    for (const Continent &continent : continents) {
        if (continent.name == name)
            return &continent;
    }
    return nullptr;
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
    if (!cities)
        return neverChosen;
    const QStringView chosen = city.isEmpty() ? QStringView(neverChosen.city) : city;
    if (cities->contains(chosen))
        return {offered.toString(), chosen.toString()};
    return {offered.toString(), *defaultCity(offered)};
}

std::optional<QString> zoneLookup(QStringView city)
{
    for (const Continent &continent : continents) {
        for (const City &row : continent.cities) {
            if (row.name == city)
                return row.zone.toString();
        }
    }
    return std::nullopt;
}

bool comesBefore(QStringView a, QStringView b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
}

} // namespace Locations
