#include "settingsstore.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace SettingsStore {

namespace {

constexpr auto organization = QLatin1StringView("Brennaforge");
constexpr auto section = QLatin1StringView("Tempelo");

// The program's settings: the organization's own file, without an
// application file of its own, in the platform's native per-user format.
QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, organization);
}

QString key(QLatin1StringView name)
{
    return section + u'/' + name;
}

} // namespace

QString read(QLatin1StringView name)
{
    const QVariant value = openStore().value(key(name));
    // A value edited by hand as "a, b" reads back as a list; the user still
    // meant one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u", ");
    return value.toString();
}

bool saveLocation(const QString &land, const QString &city, const QString &zone)
{
    QSettings store = openStore();
    store.setValue(key(landKey), land);
    store.setValue(key(cityKey), city);
    store.setValue(key(zoneKey), zone);
    store.sync();
    if (store.status() == QSettings::NoError)
        return true;
    qWarning("tempelo: could not save the location to %s", qPrintable(store.fileName()));
    return false;
}

} // namespace SettingsStore
