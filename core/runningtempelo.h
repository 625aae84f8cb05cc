// Where a running Tempelo of the user's session can be found without a
// bus: for each of its one-a-session jobs (the tray's item, the firing of
// the reminders) a lock that the one doing it holds for as long as it
// runs, and a FIFO beside it through which others ask it for something.
// The tray's InstanceGuard holds and answers them; the terminal modes only
// write.
#pragma once

#include <QString>
#include <QStringList>

namespace RunningTempelo {

// The runtime folder named by XDG_RUNTIME_DIR, where it is the user's
// own and no one else may write in it; empty otherwise.
QString runtimeFolder();

// Where the reminders' lock and FIFO are: the runtime folder, or where the
// session has none, a folder tempelo-UID in the temporary folder that the
// user alone may open (made so where it is missing); empty where neither
// is the user's own. A name that another user took first, or that is no
// private folder of the user's, is passed over for the next of a few,
// tempelo-UID.2 to tempelo-UID.8, which every Tempelo of the user's tries
// in the same order: one the user has already made comes first, so that
// a squatter who lets the first name go again does not split the user's
// Tempelos. The fallback is per machine, as the runtime folder is, so that
// two computers sharing a home folder each fire their own.
QString lockFolder();

// Every folder lockFolder() may give, in its order, made or not.
QStringList lockFolderCandidates();

// The tray's lock and FIFO in a runtime folder.
QString lockPath(const QString &folder);
QString fifoPath(const QString &folder);

// The same for the one Tempelo of the session that fires the reminders.
QString reminderLockPath(const QString &folder);
QString reminderFifoPath(const QString &folder);

// Whom a change of the reminders reached.
enum class Told {
    // The Tempelo that fires them: it reads them again at once.
    Running,
    // None runs: the reminders wait for the next start.
    NoneRunning,
    // One runs (it holds the lock) but its FIFO is gone or something else
    // is in its place, so it could not be told.
    RunningNotTold,
    // There is no folder of the user's own to look in.
    NoFolder,
};

// Tells the Tempelo that fires the reminders that the store has changed,
// through its FIFO; only a running one keeps it open for reading, so that a
// FIFO left by one that was killed, or a file in its place, is none. Never
// waits, and never writes to anything but a FIFO of the user's own in a
// folder of the user's own. Where none could be told, the lock beside the
// FIFO says whether one runs.
//
// The FIFO is the channel with a session bus and without one alike: it
// sits beside the lock that makes its reader the one that fires, so the
// one told is always the one that fires, and a name on the bus would only
// be a second way to the same one where there is a bus.
Told tellWhoFires();
// The same: whether the running one was told.
bool tellRemindersChanged();

} // namespace RunningTempelo
