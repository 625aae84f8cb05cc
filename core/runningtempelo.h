// Where a running Tempelo of the user's session can be found without a
// bus: the lock the one a session holds for as long as it runs, and the
// FIFO beside it through which others ask it for something. The tray's
// InstanceGuard holds and answers them; the terminal modes only look.
#pragma once

#include <QString>

namespace RunningTempelo {

// The runtime folder named by XDG_RUNTIME_DIR, where it is the user's
// own and no one else may write in it; empty otherwise.
QString runtimeFolder();

// The lock and the FIFO in a runtime folder.
QString lockPath(const QString &folder);
QString fifoPath(const QString &folder);

// Whether a Tempelo listens on the FIFO in the runtime folder now: only a
// running one keeps it open for reading, so that a FIFO left by one that
// was killed, or a file in its place, reads as none. Asks nothing of it and
// never waits.
bool isListening();

} // namespace RunningTempelo
