#include "choice.h"

#include "locations.h"

using namespace Qt::StringLiterals;

namespace Choice {

Location whenSetupOpens(const QString &land, const QString &city)
{
    const Location neverSaved{u"Europe"_s, u"Berlin"_s};
    const QString continent = land.isEmpty() ? neverSaved.continent : land;
    const QString chosen = city.isEmpty() ? neverSaved.city : city;
    const auto cities = Locations::cityList(continent);
    if (!cities)
        return neverSaved;
    // A continent's default city is the first of its list.
    return {continent, cities->contains(chosen) ? chosen : cities->front()};
}

Restored atStart(const QString &land, const QString &city, const QString &zone)
{
    Restored restored;
    restored.makesDialog = !land.isEmpty() || !city.isEmpty();
    // The city is looked for among the restored continent's cities; with
    // no continent restored there are none.
    QStringList cities;
    if (!land.isEmpty()) {
        const auto continentCities = Locations::cityList(land);
        if (!continentCities)
            return restored;
        restored.continent = land;
        cities = *continentCities;
    }
    if (!city.isEmpty()) {
        if (!cities.contains(city))
            return restored;
        restored.city = city;
    }
    if (!zone.isEmpty())
        restored.zone = zone;
    return restored;
}

} // namespace Choice
