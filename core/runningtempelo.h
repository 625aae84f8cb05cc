// Where a running Tempelo of the user's session can be found without a
// bus: for each of its one-a-session jobs (the tray's item, the firing of
// the reminders) a lock that the one doing it holds for as long as it
// runs, and a FIFO beside it through which others ask it for something.
// The tray's InstanceGuard holds and answers them; the terminal modes only
// write.
#pragma once

#include <QString>

namespace RunningTempelo {

// The runtime folder named by XDG_RUNTIME_DIR, where it is the user's
// own and no one else may write in it; empty otherwise.
QString runtimeFolder();

// Where the reminders' lock and FIFO are: the runtime folder, or where the
// session has none, a folder tempelo-UID in the temporary folder that the
// user alone may open (made so where it is missing); empty where neither
// is the user's own. The fallback is per machine, as the runtime folder
// is, so that two computers sharing a home folder each fire their own.
QString lockFolder();

// The tray's lock and FIFO in a runtime folder.
QString lockPath(const QString &folder);
QString fifoPath(const QString &folder);

// The same for the one Tempelo of the session that fires the reminders.
QString reminderLockPath(const QString &folder);
QString reminderFifoPath(const QString &folder);

// Tells the Tempelo that fires the reminders that the store has changed;
// false where none listens on its FIFO now (only a running one keeps it
// open for reading, so that a FIFO left by one that was killed, or a file
// in its place, is none). Never waits, and never writes to anything but a
// FIFO of the user's own in a folder of the user's own.
//
// The FIFO is the channel with a session bus and without one alike: it
// sits beside the lock that makes its reader the one that fires, so the
// one told is always the one that fires, and a name on the bus would only
// be a second way to the same one where there is a bus.
bool tellRemindersChanged();

} // namespace RunningTempelo
