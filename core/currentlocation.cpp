#include "currentlocation.h"

#include "locations.h"
#include "numbers.h"
#include "settingsstore.h"

CurrentLocation::CurrentLocation(QObject *parent) : QObject(parent) {}

CurrentLocation::Selection CurrentLocation::restore()
{
    // A save that was cut off may have left its draft and its scratch
    // folder; they go before the settings are read.
    SettingsStore::removeLeftovers();
    return restoreReadOnly();
}

CurrentLocation::Selection CurrentLocation::restoreReadOnly()
{
    const SettingsStore::Saved saved = SettingsStore::readLocation();
    m_namesSaved = !saved.land.isEmpty() || !saved.city.isEmpty();
    m_readFault = saved.fault;
    m_continent.clear();
    m_city.clear();
    if (!saved.land.isEmpty()) {
        if (!Locations::cityList(saved.land))
            return {};
        m_continent = saved.land;
    }
    if (!saved.city.isEmpty()) {
        // The city is looked for among the restored continent's cities;
        // with no continent restored there are none.
        const auto cities = Locations::cityList(m_continent);
        if (!cities || !cities->contains(saved.city))
            return {m_continent, QString()};
        m_city = saved.city;
    }
    if (!saved.zone.isEmpty())
        setZone(saved.zone);
    return {m_continent, m_city};
}

CurrentLocation::Selection CurrentLocation::whenSetupOpens() const
{
    const SettingsStore::Saved saved = SettingsStore::readLocation();
    return Locations::placeToOffer(saved.land, saved.city);
}

bool CurrentLocation::confirm(const QString &continent, const QString &city)
{
    if (const auto zone = Locations::zoneLookup(city))
        setZone(*zone);
    m_continent = continent;
    m_city = city;
    return SettingsStore::saveLocation(continent, city, m_zoneText);
}

bool CurrentLocation::choose(QStringView city)
{
    const auto zone = Locations::zoneLookup(city);
    if (!zone)
        return false;
    for (const QString &continent : Locations::continentNames()) {
        if (Locations::cityList(continent)->contains(city)) {
            m_continent = continent;
            break;
        }
    }
    m_city = city.toString();
    setZone(*zone);
    return true;
}

void CurrentLocation::setZone(const QString &zone)
{
    m_zoneText = zone;
    m_zoneMinutes = Numbers::readNumber(zone);
    m_known = true;
    Q_EMIT zoneChanged();
}
