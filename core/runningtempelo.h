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

// The tray's lock and FIFO in a runtime folder.
QString lockPath(const QString &folder);
QString fifoPath(const QString &folder);

// The same for the one Tempelo of the session that fires the reminders.
QString reminderLockPath(const QString &folder);
QString reminderFifoPath(const QString &folder);

// Tells the Tempelo that fires the reminders that the store has changed;
// false where none listens on its FIFO now (only a running one keeps it
// open for reading, so that a FIFO left by one that was killed, or a file
// in its place, is none). Never waits.
bool tellRemindersChanged();

} // namespace RunningTempelo
