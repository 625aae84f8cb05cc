#include "scratchfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray parentFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status;
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &status) == 0 &&
        S_ISDIR(status.st_mode))
        return runtime;
    return QFile::encodeName(QDir::tempPath());
}

QByteArray namePrefix()
{
    return "tempelo-save-" + QByteArray::number(::geteuid()) + '-';
}

// The names a folder holds, "." and ".." aside, each handed to the given
// function while the folder is read.
template <typename Visit> void forEachName(int folder, Visit visit)
{
    const int listed = ::dup(folder);
    if (listed < 0)
        return;
    DIR *entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            visit(entry->d_name);
    }
    ::closedir(entries);
}

// Removes what a save put in its folder (plain files only: what QSettings
// writes there), then the folder itself. No link is followed.
void removeFolder(int parent, const char *name, int folder)
{
    forEachName(folder, [folder](const char *entry) { ::unlinkat(folder, entry, 0); });
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Whether the process a folder's name gives is gone. A name without one is
// not told apart by it.
bool saverIsGone(QByteArrayView name, QByteArrayView prefix)
{
    const QByteArrayView rest = name.sliced(prefix.size());
    const qsizetype dash = rest.indexOf('-');
    bool isNumber = false;
    const int pid = dash > 0 ? rest.first(dash).toInt(&isNumber) : 0;
    if (!isNumber || pid <= 0)
        return true;
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A save holds its folder's lock for as long as it runs, so a folder of the
// user's whose lock can be taken, and whose saving process is gone, was left
// by a save that died. (Where folders cannot be locked, a running save's
// folder is told by its process.)
void removeAbandoned(int parent, const QByteArray &prefix)
{
    forEachName(parent, [parent, &prefix](const char *name) {
        if (!QByteArrayView(name).startsWith(prefix))
            return;
        struct stat status;
        if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
            return;
        const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            return;
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0 && saverIsGone(name, prefix))
            removeFolder(parent, name, folder);
        ::close(folder);
    });
}

} // namespace

std::unique_ptr<ScratchFolder> ScratchFolder::make()
{
    const QByteArray parentPath = parentFolder();
    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return nullptr;
    const QByteArray prefix = namePrefix();
    removeAbandoned(parent, prefix);
    // A new name of the user's own, readable by the user alone.
    QByteArray path = parentPath + '/' + prefix + QByteArray::number(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(path.data())) {
        ::close(parent);
        return nullptr;
    }
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        ::rmdir(path.constData());
        ::close(parent);
        return nullptr;
    }
    // Where the folder cannot be locked, a later save leaves it alone rather
    // than take it from a save still running.
    ::flock(folder, LOCK_EX | LOCK_NB);
    return std::unique_ptr<ScratchFolder>(new ScratchFolder(parent, folder, path));
}

ScratchFolder::ScratchFolder(int parent, int folder, const QByteArray &path)
    : m_parent(parent), m_folder(folder), m_path(path)
{
}

ScratchFolder::~ScratchFolder()
{
    removeFolder(m_parent, m_path.mid(m_path.lastIndexOf('/') + 1).constData(), m_folder);
    ::close(m_folder);
    ::close(m_parent);
}

QString ScratchFolder::filePath(const QString &name) const
{
    return QFile::decodeName(m_path) + u'/' + name;
}
