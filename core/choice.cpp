#include "choice.h"

#include "locations.h"

using namespace Qt::StringLiterals;

namespace Choice {

namespace {

bool isCityOf(const QString &continent, const QString &city)
{
    const auto cities = Locations::cityList(continent);
    return cities && cities->contains(city);
}

} // namespace

Location whenSetupOpens(const QString &land, const QString &city)
{
    const Location neverSaved{u"Europe"_s, u"Berlin"_s};
    const QString continent = land.isEmpty() ? neverSaved.continent : land;
    const QString chosen = city.isEmpty() ? neverSaved.city : city;
    if (!Locations::cityList(continent))
        return neverSaved;
    if (isCityOf(continent, chosen))
        return {continent, chosen};
    return {continent, *Locations::defaultCity(continent)};
}

Restored atStart(const QString &land, const QString &city, const QString &zone)
{
    Restored restored;
    restored.makesDialog = !land.isEmpty() || !city.isEmpty();
    if (!land.isEmpty()) {
        if (!Locations::cityList(land))
            return restored;
        restored.continent = land;
    }
    if (!city.isEmpty()) {
        // The city is looked for among the restored continent's cities; with
        // no continent restored there are none.
        if (!restored.continent || !isCityOf(*restored.continent, city))
            return restored;
        restored.city = city;
    }
    if (!zone.isEmpty())
        restored.zone = zone;
    return restored;
}

} // namespace Choice
