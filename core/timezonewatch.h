// The watch on the computer's time-zone setting, waited on by a terminal
// mode's poll (WallClockWait) and by a window's event loop (ClockEvents)
// alike.
#pragma once

#include "filedescriptor.h"

#include <QDeadlineTimer>

namespace Clock {

// Watches the system's time-zone setting: a new link or file put in
// /etc/localtime's place, as timedatectl makes, or the file rewritten in
// place, and reloads the rules once a change has been quiet for a moment.
// It needs no event loop: its descriptor turns readable when the kernel has
// news of the setting, and the wait until the news has been quiet is one
// more timeout of the caller's wait. Nothing is read while nothing changes.
class TimeZoneWatch
{
public:
    TimeZoneWatch();

    // To wait on for readability; below 0 where no watch could be set.
    int descriptor() const { return m_inotify.get(); }
    // Reads the news. A change of the setting starts the wait until it has
    // been quiet anew, and the watch on the file is set again, on whatever
    // now has its name.
    void takeChanges();
    // How long the caller may wait before the rules are due to be read,
    // rounded up to the millisecond, as poll() takes it: -1 while no change
    // waits, 0 once one is due.
    int millisecondsUntilReload() const;
    // Reloads the rules when a change has been quiet long enough, and says
    // whether it did.
    bool reloadWhenQuiet();

private:
    void watchTimeZoneFile();

    const FileDescriptor m_inotify;
    int m_fileWatch = -1;
    QDeadlineTimer m_quiet{QDeadlineTimer::Forever};
};

} // namespace Clock
