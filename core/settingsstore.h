// The user's saved location, kept between runs in the per-user settings.
//
// On Linux the store is the file Brennaforge.conf in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), group [Tempelo],
// keys land (continent), city and zone (offset in minutes). Every value is a
// text and comes back exactly as it was written.
#pragma once

#include <QString>

namespace SettingsStore {

// Where the settings live: the organisation's own file, group Tempelo.
inline constexpr auto organization = QLatin1StringView("Brennaforge");
inline constexpr auto section = QLatin1StringView("Tempelo");

inline constexpr auto landKey = QLatin1StringView("land");
inline constexpr auto cityKey = QLatin1StringView("city");
inline constexpr auto zoneKey = QLatin1StringView("zone");

// The settings file's path.
QString fileName();

// The saved location's texts, each empty when nothing is stored.
struct Saved
{
    QString land;
    QString city;
    QString zone;
};
// Reads land, city and zone. Reading never creates anything.
Saved readLocation();

// Removes what a save cut off by a kill of the whole session left beside
// the store: its draft, which no later read must mistake for settings.
void removeLeftovers();

// The stored text of a key, or the empty text when nothing is stored.
// Reading never creates anything.
QString read(QLatin1StringView key);

// Writes land, city and zone, in this order, and puts them on disk
// together before returning, so that a second running copy never reads a
// mixture of two locations. On failure the earlier file stays as it was, a
// warning goes to standard error, and false is returned. A save cut off at
// any moment, by a crash or a kill, leaves the earlier file or the new one,
// whole, and nothing beside it.
bool saveLocation(const QString &land, const QString &city, const QString &zone);

} // namespace SettingsStore
