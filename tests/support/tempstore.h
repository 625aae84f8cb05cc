// A settings store in a temporary folder of the test's own: while it lives,
// QSettings, and so the program, read and write there and never touch the
// real user's settings.
#pragma once

#include "settingsstore.h"

#include <QSettings>
#include <QTemporaryDir>

class TempStore
{
public:
    TempStore() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder()); }

    // The folder the settings file lives in.
    QString folder() const { return m_folder.path(); }

    // Writes the keys given, as a user's earlier OK (or a hand edit) would
    // have left them; an empty text leaves its key out.
    void storeLocation(const QString &continent, const QString &city, const QString &offset) const
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
        const QLatin1StringView keys[] = {SettingsStore::continentKey, SettingsStore::cityKey,
                                          SettingsStore::offsetKey};
        const QString values[] = {continent, city, offset};
        for (int i = 0; i < 3; ++i) {
            if (!values[i].isEmpty())
                store.setValue(SettingsStore::section + u'/' + keys[i], values[i]);
        }
    }

    // The text stored under a key of the program's group.
    QString stored(const QString &key) const
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
        return store.value(SettingsStore::section + u'/' + key).toString();
    }

private:
    QTemporaryDir m_folder;
};
