#include "runningtempelo.h"

#include "filedescriptor.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RunningTempelo {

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

QString lockFolder()
{
    if (const QString folder = runtimeFolder(); !folder.isEmpty())
        return folder;
    const QString folder =
        QDir::tempPath() + QLatin1StringView("/tempelo-") + QString::number(::geteuid());
    const QByteArray encoded = QFile::encodeName(folder);
    ::mkdir(encoded.constData(), 0700);
    // Another user may have made it first, or left a link in its place:
    // only a folder of the user's own, closed to everyone else, will do.
    struct stat status
    {
    };
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return folder;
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

bool tellRemindersChanged()
{
    const QString folder = lockFolder();
    if (folder.isEmpty())
        return false;
    // Opening a FIFO's end for writing without waiting fails where no one
    // holds its other end: a file in its place opens, and is told apart.
    const FileDescriptor writer(::open(QFile::encodeName(reminderFifoPath(folder)).constData(),
                                       O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat status
    {
    };
    return writer.isValid() && ::fstat(writer.get(), &status) == 0 && S_ISFIFO(status.st_mode) &&
           status.st_uid == ::geteuid() && ::write(writer.get(), "r", 1) == 1;
}

} // namespace RunningTempelo
