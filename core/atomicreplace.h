// Replacing a small file so that every reader, in this program or another,
// finds the old file or the new one, whole, and never a part of either.
//
// QSaveFile alone gives that much: a new file beside the target, renamed over it when complete.
// Added, with the test that fails without each: the rename in a child of its own session
// (groupKillBetweenNamingAndRenamingStillSaves), the draft's fixed name by which the next save
// removes a killed one's (saveClearsWhatADeadSaveLeft) and the lock two copies need for that name
// (twoCopiesSavingAtOnceLeaveOneWholeLocation).
//
// The new bytes go into an unnamed file in the target's folder and reach
// the disk before the file gets a name: the draft name (the target's name
// followed by ".tempelo-save"), which is at once renamed over the target.
// A child process takes these last two steps in a session of its own, so
// that a kill of the program, or of its whole process group, between them
// does not stop them; the caller waits for the child before it returns.
//
// What a kill of every process of the session at once (a logout that ends
// all of the user's processes) can still leave beside the target is that
// draft: cut off between its naming and the rename, or, on a file system
// without unnamed files, while it was being written. The next start
// (removeDraft) or the next replacement removes it.
//
// Two programs replacing the same file take turns through a lock on its
// folder, which names no file of its own and ends with the process that
// holds it. A holder lets go within milliseconds; a lock held longer, or a
// folder that cannot be locked at all (a home on NFS), is waited for only a
// moment, and the replacement then goes on without it: the rename alone
// keeps each replacement whole.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace AtomicReplace {

// The bytes of the file at path, a link followed: empty when nothing is
// there; nothing when it is not a regular file (a folder, a FIFO, a
// device) or cannot be read. Never waits on a FIFO.
std::optional<QByteArray> readFile(const QString &path);

// False when something other than a regular file is at path, a link
// followed: opening it for reading could wait for ever (a FIFO) or mean
// nothing (a folder, a device).
bool isRegularOrAbsent(const QString &path);

// Puts bytes in the place of the file at path. A link there, even one whose
// target does not exist yet, stays a link: its target is replaced, when the
// target's folder exists. Something other than a regular file in the
// target's place is never replaced. The new file keeps the old one's
// permissions; a new file is readable by its owner alone. False when the
// old file stays as it was.
bool replaceFile(const QString &path, const QByteArray &bytes);

// Removes the draft that a replacement of path cut off by a kill left,
// after waiting the moment that a running replacement needs to end.
void removeDraft(const QString &path);

// One edit of the file at path at a time, across processes: the lock on
// the file itself (a link followed), held from before its bytes are read
// until its replacement is in place, so that no edit reads the file while
// another is still changing it, and none puts back what another had just
// removed. Only edits take it; readers never wait. It names no file of its
// own (a kill leaves nothing beside the file) and ends with the process
// that holds it, or with the child that finishes its replacement. A file
// not there yet is made empty for the lock, and removed again if the edit
// puts nothing in its place.
class EditLock
{
public:
    enum class State {
        // This edit holds the lock until the object ends.
        Held,
        // Another program held it for all of editLockWait.
        Busy,
        // Nothing here can be locked: the file cannot be opened, is no
        // regular file, or its file system has no locks (a home on NFS
        // without its lock service). The edit goes on without, and the
        // read or the replacement names what fails.
        Unavailable,
    };

    explicit EditLock(const QString &path);
    ~EditLock();
    EditLock(const EditLock &) = delete;
    EditLock &operator=(const EditLock &) = delete;

    State state() const { return m_state; }
    // The edit put its file in place: the file made for the lock stays.
    void keep() { m_made = false; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
    bool m_made = false;
    QByteArray m_path;
};

// How long an edit waits for the one before it. Each holds the lock for
// the milliseconds of a read and a replacement, so that twenty edits at
// once, on a loaded machine, all get their turn well within it; a lock
// held longer is held by a program that has stopped.
inline constexpr int editLockWaitMilliseconds = 5000;

} // namespace AtomicReplace
