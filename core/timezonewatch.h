// The watch on the computer's time-zone setting, waited on by a terminal
// mode's poll (WallClockWait) and by a window's event loop (ClockEvents)
// alike.
#pragma once

#include "filedescriptor.h"

#include <QByteArray>
#include <QDeadlineTimer>

namespace Clock {

// Watches the system's time-zone setting: a new link or file put in
// /etc/localtime's place, as timedatectl makes, the file it names rewritten
// in place, or the name removed and back, and reloads the rules once a
// change has been quiet for a moment. It needs no event loop: its
// descriptor turns readable when the kernel has news of the setting, and
// the wait until the news has been quiet is one more timeout of the
// caller's wait. Nothing is read while nothing changes, and entries made
// in /etc under other names (a package upgrade makes dozens) wake nothing,
// but while the setting is missing.
class TimeZoneWatch
{
public:
    // The setting at its usual place; a test gives a path of its own. The
    // rules reloaded are the C library's own, read from /etc/localtime
    // whatever the path.
    explicit TimeZoneWatch(const QByteArray &setting = QByteArrayLiteral("/etc/localtime"));

    // To wait on for readability; below 0 where no watch could be set.
    int descriptor() const { return m_inotify.get(); }
    // Reads the news. A change of the setting starts the wait until it has
    // been quiet anew, and the watches are set again, on whatever now has
    // its name.
    void takeChanges();
    // How long the caller may wait before the rules are due to be read,
    // rounded up to the millisecond, as poll() takes it: -1 while no change
    // waits, 0 once one is due.
    int millisecondsUntilReload() const;
    // Reloads the rules when a change has been quiet long enough, and says
    // whether it did.
    bool reloadWhenQuiet();

private:
    void watchSetting();

    const QByteArray m_setting;
    const QByteArray m_folder;
    const QByteArray m_name;
    const FileDescriptor m_inotify;
    // The name itself, a link or a file; the file it names; the folder,
    // only while the name is missing. Below 0 for none.
    int m_nameWatch = -1;
    int m_rulesWatch = -1;
    int m_folderWatch = -1;
    QDeadlineTimer m_quiet{QDeadlineTimer::Forever};
};

} // namespace Clock
