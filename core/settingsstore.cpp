#include "settingsstore.h"

#include "atomicreplace.h"
#include "scratchfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace SettingsStore {

namespace {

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

// The settings file as QSettings itself writes it with the edit made, in
// the scratch folder given: whatever else the old file holds, hand-written
// keys included, comes back in QSettings' own form. QSettings writes into a
// file of a private folder, so that nothing of a save ever shows in the
// settings folder but the finished file, and nothing of a failed one
// lingers in QSettings' memory of the settings file.
std::optional<QByteArray> editedSettings(const ScratchFolder &scratch, const QByteArray &old,
                                         const Edit &edit)
{
    const QString fileName = scratch.filePath(QStringLiteral("settings.conf"));
    {
        QFile copy(fileName);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(old) != old.size() || !copy.flush())
            return std::nullopt;
    }
    QByteArray bytes;
    {
        QSettings settings(fileName, QSettings::IniFormat);
        // Every group read now, so that a line of the old file that cannot
        // be read shows before the write.
        settings.allKeys();
        const bool oldFileReadable = settings.status() == QSettings::NoError;
        edit(settings);
        settings.sync();
        const QSettings::Status status = settings.status();
        QFile written(fileName);
        if (!written.open(QIODevice::ReadOnly))
            return std::nullopt;
        bytes = written.readAll();
        // QSettings keeps the first fault it meets: behind a line of the old
        // file that it could not read (and leaves out), a write that failed
        // shows only in the bytes, which are then still the old ones.
        const bool done = status == QSettings::NoError ||
                          (!oldFileReadable && status == QSettings::FormatError && bytes != old);
        if (!done)
            return std::nullopt;
    }
    return bytes;
}

// The same in the first place that can take the scratch folder and its
// files: one that is read-only or full is passed over.
std::optional<QByteArray> editedSettings(const QString &storeName, const QByteArray &old,
                                         const Edit &edit)
{
    const QStringList places = ScratchFolder::places(QFileInfo(storeName).absolutePath());
    for (const QString &place : places) {
        const auto scratch = ScratchFolder::make(place);
        if (!scratch)
            continue;
        if (auto bytes = editedSettings(*scratch, old, edit))
            return bytes;
    }
    return std::nullopt;
}

// Everything else the file holds stays. What cannot be read cannot be
// carried over, so it is not replaced. The read, the edit and the
// replacement are one step under the store's lock: an edit of another
// running copy comes wholly before this one or wholly after it, and its
// change stays.
bool writeEdited(const QString &storeName, const Edit &edit)
{
    if (!QDir().mkpath(QFileInfo(storeName).absolutePath()))
        return false;
    AtomicReplace::EditLock lock(storeName);
    if (lock.state() == AtomicReplace::EditLock::State::Busy) {
        qWarning("tempelo: another program kept %s locked for %d seconds, so nothing was changed",
                 qPrintable(storeName), AtomicReplace::editLockWaitMilliseconds / 1000);
        return false;
    }
    const auto old = AtomicReplace::readFile(storeName);
    if (!old)
        return false;
    const auto bytes = editedSettings(storeName, *old, edit);
    if (!bytes || !AtomicReplace::replaceFile(storeName, *bytes))
        return false;
    lock.keep();
    return true;
}

// The stored texts of the keys given, each empty when nothing is stored;
// fault tells what kept the store from being read.
QStringList readLocationKeys(std::initializer_list<QLatin1StringView> names, ReadFault &fault)
{
    QStringList texts;
    fault = readWith([&](const QSettings &store) {
        for (const QLatin1StringView name : names)
            texts.append(textOf(store.value(key(name))));
    });
    return texts;
}

} // namespace

QString textOf(const QVariant &value)
{
    // A value edited by hand as "a, b" reads back as a list; the user
    // still meant one text.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(u", ")
                                                    : value.toString();
}

ReadFault readWith(const std::function<void(const QSettings &)> &reader)
{
    // Something other than a file in the store's place (a FIFO would hold
    // the program at its start for ever) is a store that cannot be read.
    if (!AtomicReplace::isRegularOrAbsent(fileName())) {
        // What is there and no file, or a place that cannot be looked at.
        return QFileInfo::exists(fileName()) ? ReadFault::NotAFile : ReadFault::CannotRead;
    }
    const QSettings store = openStore();
    if (store.status() == QSettings::AccessError)
        return ReadFault::CannotRead;
    reader(store);
    return ReadFault::None;
}

bool saveEdited(const Edit &edit)
{
    return writeEdited(fileName(), edit);
}

QString fileName()
{
    // QSettings opens its file as soon as it is made, which a FIFO in the
    // store's place would answer by holding the program for ever. Asked for
    // a file inside the store's place, it names that place without opening
    // it: opening the file inside fails at once, whatever the place holds.
    const QSettings inside(QSettings::NativeFormat, QSettings::UserScope,
                           organization + QLatin1StringView(".conf/inside"));
    return QFileInfo(inside.fileName()).path();
}

QString read(QLatin1StringView name)
{
    ReadFault fault;
    return readLocationKeys({name}, fault).value(0);
}

Saved readLocation()
{
    ReadFault fault;
    const QStringList texts = readLocationKeys({continentKey, cityKey, offsetKey}, fault);
    return {texts.value(0), texts.value(1), texts.value(2), fault};
}

void removeLeftovers()
{
    const QString storeName = fileName();
    AtomicReplace::removeDraft(storeName);
    const QStringList places = ScratchFolder::places(QFileInfo(storeName).absolutePath());
    for (const QString &place : places)
        ScratchFolder::removeAbandoned(place);
}

bool saveLocation(const QString &continent, const QString &city, const QString &offset)
{
    const QString storeName = fileName();
    const auto setLocation = [&](QSettings &settings) {
        settings.setValue(key(continentKey), continent);
        settings.setValue(key(cityKey), city);
        settings.setValue(key(offsetKey), offset);
    };
    if (writeEdited(storeName, setLocation))
        return true;
    qWarning("tempelo: could not save the location to %s", qPrintable(storeName));
    return false;
}

bool save(QLatin1StringView name, const QString &text)
{
    const QString storeName = fileName();
    const auto setText = [&](QSettings &settings) { settings.setValue(key(name), text); };
    if (writeEdited(storeName, setText))
        return true;
    qWarning("tempelo: could not save the setting %s to %s", qPrintable(QString(name)),
             qPrintable(storeName));
    return false;
}

} // namespace SettingsStore
