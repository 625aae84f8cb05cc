#include "runningtempelo.h"

#include "filedescriptor.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RunningTempelo {

namespace {

// The highest suffix of the fallback folder's names.
constexpr int lastFolderSuffix = 8;

// A folder of the user's own, closed to everyone else, and no link: one
// another user made first, or left a link in its place, will not do.
bool isPrivateFolder(const QString &folder)
{
    if (folder == runtimeFolder())
        return true;
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(folder).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool tellThrough(const QString &fifo)
{
    // Opening a FIFO's end for writing without waiting fails where no one
    // holds its other end: a file in its place opens, and is told apart.
    const FileDescriptor writer(::open(QFile::encodeName(fifo).constData(),
                                       O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat status
    {
    };
    return writer.isValid() && ::fstat(writer.get(), &status) == 0 && S_ISFIFO(status.st_mode) &&
           status.st_uid == ::geteuid() && ::write(writer.get(), "r", 1) == 1;
}

// Whether a running Tempelo holds the lock. Looked at with a shared lock
// let go at once: a start that tries the lock in that moment waits for its
// close, as it waits for any holder's.
bool isHeld(const QString &lock)
{
    const FileDescriptor file(::open(QFile::encodeName(lock).constData(),
                                     O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    return file.isValid() && ::flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

} // namespace

QString runtimeFolder()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat status
    {
    };
    if (!folder.startsWith(u'/') || ::stat(QFile::encodeName(folder).constData(), &status) != 0 ||
        !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return folder;
}

QStringList lockFolderCandidates()
{
    if (const QString folder = runtimeFolder(); !folder.isEmpty())
        return {folder};
    const QString first =
        QDir::tempPath() + QLatin1StringView("/tempelo-") + QString::number(::geteuid());
    QStringList candidates{first};
    for (int suffix = 2; suffix <= lastFolderSuffix; ++suffix)
        candidates.append(first + u'.' + QString::number(suffix));
    return candidates;
}

QString lockFolder()
{
    const QStringList candidates = lockFolderCandidates();
    for (const QString &folder : candidates) {
        if (isPrivateFolder(folder))
            return folder;
    }
    for (const QString &folder : candidates) {
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        if (isPrivateFolder(folder))
            return folder;
    }
    return {};
}

QString lockPath(const QString &folder)
{
    return folder + QLatin1StringView("/tempelo-tray.lock");
}

QString fifoPath(const QString &folder)
{
    return folder + QLatin1StringView("/tempelo-tray.fifo");
}

QString reminderLockPath(const QString &folder)
{
    return folder + QLatin1StringView("/tempelo-reminders.lock");
}

QString reminderFifoPath(const QString &folder)
{
    return folder + QLatin1StringView("/tempelo-reminders.fifo");
}

Told tellWhoFires()
{
    // Made where it is missing, as the running ones make it: a folder of
    // the user's own that none runs in.
    if (lockFolder().isEmpty())
        return Told::NoFolder;
    // Each of the user's folders is asked: one that a squatter gave up
    // since a Tempelo started may come before the one it runs in.
    const QStringList candidates = lockFolderCandidates();
    bool anyHolder = false;
    for (const QString &folder : candidates) {
        if (!isPrivateFolder(folder))
            continue;
        if (tellThrough(reminderFifoPath(folder)))
            return Told::Running;
        anyHolder = anyHolder || isHeld(reminderLockPath(folder));
    }
    return anyHolder ? Told::RunningNotTold : Told::NoneRunning;
}

bool tellRemindersChanged()
{
    return tellWhoFires() == Told::Running;
}

} // namespace RunningTempelo
