#include "atomicreplace.h"

#include "filedescriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace AtomicReplace {

namespace {

// Our own replacements hold the lock for the few milliseconds of a rename;
// waiting longer than this would freeze the window that asked for one.
constexpr auto lockWait = std::chrono::milliseconds(100);

// The finished file's name for the moment between being written and taking
// the target's place.
constexpr char draftSuffix[] = ".tempelo-save";

// The file a path stands for: the end of its chain of links, which need
// not exist yet (a synced folder not there yet, a dotfile manager's link).
std::optional<QByteArray> finalTarget(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        if (!S_ISLNK(status.st_mode))
            return path;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), link, sizeof link);
        if (length <= 0 || size_t(length) == sizeof link)
            return std::nullopt;
        const QByteArray next(link, length);
        path = next.startsWith('/') ? next : path.left(path.lastIndexOf('/') + 1) + next;
    }
    return std::nullopt;
}

struct Place
{
    QByteArray folder;
    QByteArray name;
};

std::optional<Place> placeOf(const QString &path)
{
    const auto target = finalTarget(QFile::encodeName(path));
    if (!target)
        return std::nullopt;
    const qsizetype slash = target->lastIndexOf('/');
    if (slash < 0)
        return Place{".", *target};
    return Place{slash == 0 ? QByteArray("/") : target->left(slash), target->mid(slash + 1)};
}

// Waits a moment for the folder's lock. The replacement goes on whatever
// comes of it: a lock still held after the wait is not one of ours, and a
// folder that cannot be locked (flock emulated by byte-range locks fails on
// a folder opened for reading, with EBADF, ENOLCK or EOPNOTSUPP) orders
// nothing.
void lockFolder(int folder)
{
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + lockWait;
    while (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() > giveUp)
            return;
        std::this_thread::sleep_for(milliseconds(2));
    }
}

// After the wait a draft can only be one that a killed replacement left; it
// goes. Anything else of that name is not ours to remove.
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
// puts it in the target's place. A child process takes both steps, so that
// they are both taken even when the program is killed between them; it
// shares the folder's lock and holds it until it is done. Only
// async-signal-safe calls happen in the child.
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
    if (child == 0) {
        // Out of the program's process group before anything else, so that a
        // kill of the group (a session's end) cannot cut the steps off. Until
        // then there is no name, so a kill in that moment leaves nothing.
        if (::setsid() < 0)
            ::setpgid(0, 0);
        ::_exit(steps() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::optional<QByteArray> readFile(const QString &path)
{
    // Looked at before it is opened: opening a device can have effects of
    // its own.
    if (!isRegularOrAbsent(path))
        return std::nullopt;
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isValid())
        return errno == ENOENT ? std::optional(QByteArray()) : std::nullopt;
    // What is opened is checked again: something else may have taken the
    // file's place in between.
    struct stat status;
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    QFile reader;
    if (!reader.open(file.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    QByteArray bytes = reader.readAll();
    if (reader.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool isRegularOrAbsent(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

// The old file stays as it was until the rename, and a replacement that
// fails or is cut off before it leaves nothing beside it: the new file has
// no name until it is complete and on the disk.
bool replaceFile(const QString &path, const QByteArray &bytes)
{
    const auto place = placeOf(path);
    if (!place)
        return false;
    const FileDescriptor folder(
        ::open(place->folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return false;
    lockFolder(folder.get());

    const QByteArray draftName = place->name + draftSuffix;
    struct stat old;
    const bool oldExists =
        ::fstatat(folder.get(), place->name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (oldExists ? !S_ISREG(old.st_mode) : errno != ENOENT)
        return false;
    if (!removeDeadDraft(folder.get(), draftName))
        return false;

    bool unnamed = true;
    FileDescriptor draft(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!draft.isValid()) {
        // A file system without unnamed files gets a named draft, which the
        // next start or replacement removes should this one be cut off.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
        unnamed = false;
        draft.reset(::openat(folder.get(), draftName.constData(),
                             O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
        if (!draft.isValid())
            return false;
    }
    const bool written = writeAll(draft.get(), bytes) &&
                         (!oldExists || ::fchmod(draft.get(), old.st_mode & 0777) == 0) &&
                         ::fsync(draft.get()) == 0;
    if (!written) {
        if (!unnamed)
            ::unlinkat(folder.get(), draftName.constData(), 0);
        return false;
    }
    if (!putInPlace(folder.get(), draft.get(), unnamed, draftName, place->name))
        return false;
    // The rename itself reaches the disk with the folder.
    ::fsync(folder.get());
    return true;
}

EditLock::EditLock(const QString &path)
{
    using namespace std::chrono;
    const auto target = finalTarget(QFile::encodeName(path));
    if (!target)
        return;
    m_path = *target;
    const auto giveUp = steady_clock::now() + milliseconds(editLockWaitMilliseconds);
    auto pause = milliseconds(1);
    for (;;) {
        // Looked at before it is opened, as readFile does: a FIFO there is
        // never opened.
        if (!isRegularOrAbsent(QFile::decodeName(m_path)))
            return;
        const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        FileDescriptor file(::open(m_path.constData(), flags));
        bool made = false;
        if (!file.isValid() && errno == ENOENT) {
            file.reset(::open(m_path.constData(), flags | O_CREAT | O_EXCL, 0600));
            made = file.isValid();
            // Made by another edit in between: opened as it is on the next turn.
            if (!file.isValid() && errno == EEXIST)
                continue;
        }
        struct stat locked;
        if (!file.isValid() || ::fstat(file.get(), &locked) != 0 || !S_ISREG(locked.st_mode))
            return;
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            // The lock is on the file the path names now: one that an
            // edit before replaced while this one waited is no lock at all.
            struct stat named;
            if (::stat(m_path.constData(), &named) == 0 && named.st_dev == locked.st_dev &&
                named.st_ino == locked.st_ino) {
                m_fd = file.release();
                m_made = made;
                m_state = State::Held;
                return;
            }
            continue;
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK) {
            // Made for a lock this file system does not have: no edit needs it.
            if (made)
                ::unlink(m_path.constData());
            return;
        }
        if (steady_clock::now() > giveUp) {
            m_state = State::Busy;
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, milliseconds(20));
    }
}

EditLock::~EditLock()
{
    if (m_fd < 0)
        return;
    // The empty file made for an edit that put nothing in its place goes,
    // unless another program has written to it meanwhile.
    struct stat locked;
    struct stat named;
    if (m_made && ::fstat(m_fd, &locked) == 0 && locked.st_size == 0 &&
        ::stat(m_path.constData(), &named) == 0 && named.st_ino == locked.st_ino &&
        named.st_dev == locked.st_dev)
        ::unlink(m_path.constData());
    ::close(m_fd);
}

void removeDraft(const QString &path)
{
    const auto place = placeOf(path);
    if (!place)
        return;
    const FileDescriptor folder(
        ::open(place->folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return;
    lockFolder(folder.get());
    removeDeadDraft(folder.get(), place->name + draftSuffix);
}

} // namespace AtomicReplace
