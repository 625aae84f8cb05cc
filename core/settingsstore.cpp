#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <cstdio>

namespace SettingsStore {

namespace {

// A copy of the program holds the store's lock only for the few
// milliseconds of its own save. A lock held longer is not one of ours (a
// folder of that name, a file another program left behind), and OK must not
// freeze the window waiting for it.
constexpr int lockWaitMilliseconds = 1000;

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

// The file a save replaces: a link's target, so that a store linked into a
// synced folder stays linked.
QString replacedFile(const QFileInfo &store)
{
    return store.exists() ? store.canonicalFilePath() : store.absoluteFilePath();
}

// Writes the new file beside the old one and then puts it in the old one's
// place in one step: a reader, in this copy of the program or another, sees
// the old file or the new one, never a part of either, and a save that fails
// at any point leaves the old file as it was.
//
// The writing itself is QSettings', so the file keeps the form that reading
// expects, but on a new file of its own. Written in place, a save that
// failed would leave its texts in QSettings' cache for the file, where the
// next read in this run would find them and even try to write them again;
// and an unreadable line in the old file would be reported as the save's
// failure though the texts reached the disk.
bool writeLocation(const QString &storeName, const QString &land, const QString &city,
                   const QString &zone)
{
    const QFileInfo store(storeName);
    if (!QDir().mkpath(store.absolutePath()))
        return false;
    // The same lock as QSettings' own writes take, so that two copies that
    // press OK at the same moment save one after the other.
    QLockFile lock(storeName + QLatin1StringView(".lock"));
    if (!lock.tryLock(lockWaitMilliseconds))
        return false;

    const QString target = replacedFile(store);
    const QFileInfo old(target);
    // What cannot be read cannot be carried over, so it is not replaced.
    if (old.exists() && (!old.isFile() || !QFile(target).open(QIODevice::ReadOnly)))
        return false;

    QTemporaryFile draft(target + QLatin1StringView(".XXXXXX"));
    if (!draft.open())
        return false;
    draft.close();
    {
        // Everything else the file holds stays, read as QSettings reads it.
        const QSettings earlier = openStore();
        QSettings written(draft.fileName(), QSettings::IniFormat);
        const QStringList keys = earlier.allKeys();
        for (const QString &name : keys)
            written.setValue(name, earlier.value(name));
        written.setValue(key(landKey), land);
        written.setValue(key(cityKey), city);
        written.setValue(key(zoneKey), zone);
        // The draft started empty, so no line of the old file can show up
        // here: the status is that of the write alone.
        written.sync();
        if (written.status() != QSettings::NoError)
            return false;
    }
    if (old.exists())
        QFile::setPermissions(draft.fileName(), old.permissions());
    return std::rename(QFile::encodeName(draft.fileName()).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

} // namespace

QString fileName()
{
    return openStore().fileName();
}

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
    const QString storeName = fileName();
    if (writeLocation(storeName, land, city, zone))
        return true;
    qWarning("tempelo: could not save the location to %s", qPrintable(storeName));
    return false;
}

} // namespace SettingsStore
