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
    m_namesSaved = !saved.continent.isEmpty() || !saved.city.isEmpty();
    m_readFault = saved.fault;
    m_continent.clear();
    m_city.clear();
    m_timeZone.reset();
    if (!saved.continent.isEmpty()) {
        if (!Locations::cityList(saved.continent))
            return {};
        m_continent = saved.continent;
    }
    if (!saved.city.isEmpty()) {
        // The city is looked for among the restored continent's cities;
        // with no continent restored there are none.
        const auto cities = Locations::cityList(m_continent);
        if (!cities || !cities->contains(saved.city))
            return {m_continent, QString()};
        m_city = saved.city;
    }
    if (!saved.offset.isEmpty())
        setOffset(saved.offset);
    return {m_continent, m_city};
}

CurrentLocation::Selection CurrentLocation::setupSelection() const
{
    const SettingsStore::Saved saved = SettingsStore::readLocation();
    return Locations::placeToOffer(saved.continent, saved.city);
}

bool CurrentLocation::confirm(const QString &continent, const QString &city)
{
    // The names first: whoever hears of the new offset (the tray's
    // tooltip) names the new city with it.
    m_continent = continent;
    m_city = city;
    m_timeZone.reset();
    if (const auto row = Locations::cityRow(city))
        setOffset(row->offset);
    return SettingsStore::saveLocation(continent, city, offsetText());
}

bool CurrentLocation::choose(QStringView city)
{
    const auto row = Locations::cityRow(city);
    if (!row)
        return false;
    m_continent = row->continent;
    m_city = row->city;
    m_timeZone = row->timeZone;
    setOffset(row->offset);
    return true;
}

void CurrentLocation::setOffset(const QString &offset)
{
    m_offset = Offset{offset, Numbers::readNumber(offset)};
    Q_EMIT offsetChanged();
}
