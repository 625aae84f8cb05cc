#include "currentlocation.h"

#include "choice.h"
#include "locations.h"
#include "numbers.h"
#include "settingsstore.h"

CurrentLocation::CurrentLocation(QObject *parent) : QObject(parent) {}

CurrentLocation::Selection CurrentLocation::restore()
{
    // A save that was cut off may have left its draft; it goes before the
    // settings are read.
    SettingsStore::removeLeftovers();
    return restoreReadOnly();
}

CurrentLocation::Selection CurrentLocation::restoreReadOnly()
{
    const SettingsStore::Saved saved = SettingsStore::readLocation();
    const Choice::Restored restored = Choice::atStart(saved.land, saved.city, saved.zone);
    m_continent = restored.continent.value_or(QString());
    m_city = restored.city.value_or(QString());
    if (restored.zone)
        setZone(*restored.zone);
    return {m_continent, m_city};
}

CurrentLocation::Selection CurrentLocation::whenSetupOpens() const
{
    const SettingsStore::Saved saved = SettingsStore::readLocation();
    const Choice::Location shown = Choice::whenSetupOpens(saved.land, saved.city);
    return {shown.continent, shown.city};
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
