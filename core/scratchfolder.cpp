#include "scratchfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString namePrefix()
{
    return QLatin1StringView("tempelo-save-") + QString::number(::geteuid()) + u'-';
}

// Whether the process a folder's name gives is gone. A name without one is
// not told apart by it.
bool saverIsGone(QStringView name, qsizetype prefixSize)
{
    const QStringView rest = name.sliced(prefixSize);
    const qsizetype dash = rest.indexOf(u'-');
    bool isNumber = false;
    const int pid = dash > 0 ? rest.first(dash).toInt(&isNumber) : 0;
    if (!isNumber || pid <= 0)
        return true;
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

QStringList ScratchFolder::places(const QString &settingsFolder)
{
    QStringList places;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(u'/'))
        places.append(runtime);
    places.append(QDir::tempPath());
    places.append(settingsFolder);
    places.removeDuplicates();
    return places;
}

// A save holds its folder's lock for as long as it runs, so a folder of the
// user's whose lock can be taken, and whose saving process is gone, was left
// by a save that died. (Where folders cannot be locked, a running save's
// folder is told by its process.) A link of such a name is never followed.
void ScratchFolder::removeAbandoned(const QString &place)
{
    const QString prefix = namePrefix();
    const QDir parent(place);
    // A name filter would be a wildcard, made into a regular expression and
    // compiled at every start of the window, for what a prefix tells.
    const QStringList names =
        parent.entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QString path = parent.filePath(name);
        if (QFileInfo(path).ownerId() != ::geteuid())
            continue;
        const FileDescriptor folder(::open(QFile::encodeName(path).constData(),
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.isValid() && ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0 &&
            saverIsGone(name, prefix.size()))
            QDir(path).removeRecursively();
    }
}

std::unique_ptr<ScratchFolder> ScratchFolder::make(const QString &place)
{
    removeAbandoned(place);
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder(place));
    if (!scratch->m_folder.isValid())
        return nullptr;
    return scratch;
}

ScratchFolder::ScratchFolder(const QString &place)
    : m_folder(place + u'/' + namePrefix() + QString::number(::getpid()) +
               QLatin1StringView("-XXXXXX"))
{
    if (!m_folder.isValid())
        return;
    // Where the folder cannot be locked, a later save leaves it alone rather
    // than take it from a save still running.
    m_lock.reset(::open(QFile::encodeName(m_folder.path()).constData(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (m_lock.isValid())
        ::flock(m_lock.get(), LOCK_EX | LOCK_NB);
}

QString ScratchFolder::filePath(const QString &name) const
{
    return m_folder.filePath(name);
}
