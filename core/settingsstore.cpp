#include "settingsstore.h"

#include "settingstext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SettingsStore {

namespace {

// A copy of the program holds the store's lock only for the few
// milliseconds of its own save, and a copy that dies lets go of it at once.
// A lock held longer is not one of ours, and OK must not freeze the window
// waiting for it.
constexpr int lockWaitMilliseconds = 1000;

// The finished file's name for the moment between being written and taking
// the store's place. Only a save holding the lock ever makes it, so one that
// a later save finds was left by a save that died.
constexpr auto draftSuffix = QLatin1StringView(".tempelo-save");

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

// A descriptor closed on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The lock is taken on the folder the file lives in, so that it names no
// file of its own and ends with the process that holds it, however that
// process ends.
bool lockFolder(int folder)
{
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + milliseconds(lockWaitMilliseconds);
    while (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

// Under the lock a draft can only be one that a killed save left; it goes.
// Anything else of that name is not ours to remove, and the save fails.
bool removeDeadDraft(int folder, const QByteArray &draft)
{
    struct stat status;
    if (::fstatat(folder, draft.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode) && ::unlinkat(folder, draft.constData(), 0) == 0;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step =
            ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

// Gives the finished, unnamed file its draft name (unless it has one) and
// puts it in the store's place. A child process of the save takes both
// steps, so that they are both taken even when the program is killed
// between them; it shares the folder's lock and holds it until it is done.
// Only async-signal-safe calls happen in the child.
bool putInPlace(int folder, int draft, bool unnamed, const QByteArray &draftName,
                const QByteArray &targetName)
{
    char unnamedPath[64];
    std::snprintf(unnamedPath, sizeof unnamedPath, "/proc/self/fd/%d", draft);
    auto steps = [&]() -> bool {
        if (unnamed &&
            ::linkat(AT_FDCWD, unnamedPath, folder, draftName.constData(), AT_SYMLINK_FOLLOW) !=
                0 &&
            ::linkat(draft, "", folder, draftName.constData(), AT_EMPTY_PATH) != 0)
            return false;
        if (::renameat(folder, draftName.constData(), folder, targetName.constData()) == 0)
            return true;
        ::unlinkat(folder, draftName.constData(), 0);
        return false;
    };
    const pid_t child = ::fork();
    if (child < 0)
        return steps();
    if (child == 0)
        ::_exit(steps() ? 0 : 1);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes the new file beside the old one and then puts it in the old one's
// place in one step: a reader, in this copy of the program or another, sees
// the old file or the new one, never a part of either, and a save that fails
// or is cut off at any point leaves the old file as it was and nothing
// beside it. The new file has no name until it is complete.
//
// The texts are read as QSettings reads them, but the file is written anew,
// not through QSettings' cache of it: written in place, a save that failed
// would leave its texts in that cache, where the next read in this run would
// find them and even try to write them again; and an unreadable line in the
// old file would be reported as the save's failure though the texts reached
// the disk.
bool writeLocation(const QString &storeName, const QString &land, const QString &city,
                   const QString &zone)
{
    const QFileInfo store(storeName);
    if (!QDir().mkpath(store.absolutePath()))
        return false;
    const QFileInfo target(replacedFile(store));
    const Descriptor folder(::open(QFile::encodeName(target.absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Two copies that press OK at the same moment save one after the other.
    if (!folder.isValid() || !lockFolder(folder.get()))
        return false;

    const QByteArray targetName = QFile::encodeName(target.fileName());
    const QByteArray draftName = targetName + QFile::encodeName(draftSuffix);
    struct stat old;
    const bool oldExists = ::fstatat(folder.get(), targetName.constData(), &old, 0) == 0;
    // What cannot be read cannot be carried over, so it is not replaced.
    if (oldExists &&
        (!S_ISREG(old.st_mode) || !QFile(target.absoluteFilePath()).open(QIODevice::ReadOnly)))
        return false;
    if (!oldExists && errno != ENOENT)
        return false;

    // Everything else the file holds stays, read as QSettings reads it.
    QMap<QString, QVariant> values;
    {
        const QSettings earlier = openStore();
        const QStringList keys = earlier.allKeys();
        for (const QString &name : keys)
            values.insert(name, earlier.value(name));
    }
    values.insert(key(landKey), land);
    values.insert(key(cityKey), city);
    values.insert(key(zoneKey), zone);
    const QByteArray text = SettingsText::iniText(values);

    if (!removeDeadDraft(folder.get(), draftName))
        return false;
    bool unnamed = true;
    Descriptor draft(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!draft.isValid()) {
        // A file system without unnamed files gets a named draft, which the
        // next save removes should this one be cut off.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
        unnamed = false;
        draft.reset(::openat(folder.get(), draftName.constData(),
                             O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
        if (!draft.isValid())
            return false;
    }
    const bool written = writeAll(draft.get(), text) &&
                         (!oldExists || ::fchmod(draft.get(), old.st_mode & 0777) == 0) &&
                         ::fsync(draft.get()) == 0;
    if (!written) {
        if (!unnamed)
            ::unlinkat(folder.get(), draftName.constData(), 0);
        return false;
    }
    return putInPlace(folder.get(), draft.get(), unnamed, draftName, targetName);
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

Saved readLocation()
{
    return {read(landKey), read(cityKey), read(zoneKey)};
}

void removeLeftovers() {}

bool saveLocation(const QString &land, const QString &city, const QString &zone)
{
    const QString storeName = fileName();
    if (writeLocation(storeName, land, city, zone))
        return true;
    qWarning("tempelo: could not save the location to %s", qPrintable(storeName));
    return false;
}

} // namespace SettingsStore
