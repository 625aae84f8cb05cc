#include "timezonewatch.h"

#include "clock.h"

#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Clock {

namespace {

// How long a change of the setting must have been quiet before the rules
// are read: a file rewritten in place is seen first truncated or half
// written, which the C library would take for UTC until the next change.
constexpr int quietMilliseconds = 100;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArrayLiteral("/");
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

TimeZoneWatch::TimeZoneWatch(const QByteArray &setting)
    : m_setting(setting), m_folder(folderOf(setting)), m_name(nameOf(setting)),
      m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_inotify.isValid())
        watchSetting();
}

void TimeZoneWatch::watchSetting()
{
    // inotify cannot filter a folder's events by name, and a folder such as
    // /etc changes all the time; the name is watched itself instead, not
    // followed: a new link or file renamed over it, or its removal, drops
    // its link count, and a move takes it away. A watch follows the file
    // it was set on, not the name, so each change sets the watches again
    // on whatever now has the name.
    const int fd = m_inotify.get();
    int name = inotify_add_watch(fd, m_setting.constData(),
                                 IN_DONT_FOLLOW | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    // While the name is missing only the folder can tell of its return.
    int folder = -1;
    if (name < 0) {
        folder = inotify_add_watch(fd, m_folder.constData(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
        // Back between the two looks: the reload due reads it anyway.
        name = inotify_add_watch(fd, m_setting.constData(),
                                 IN_DONT_FOLLOW | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    }
    // The zone file the name leads to, for a rewrite in place and for the
    // zone database's own update, which renames a new file over it. For a
    // plain file it is the same file as the name's: the masks add up.
    struct stat rules = {};
    const int rulesWatch =
        name >= 0 && ::stat(m_setting.constData(), &rules) == 0 && S_ISREG(rules.st_mode)
            ? inotify_add_watch(fd, m_setting.constData(),
                                IN_MASK_ADD | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                                    IN_DELETE_SELF | IN_MOVE_SELF)
            : -1;
    for (const int old : {m_nameWatch, m_rulesWatch, m_folderWatch}) {
        if (old >= 0 && old != name && old != rulesWatch && old != folder)
            inotify_rm_watch(fd, old);
    }
    m_nameWatch = name;
    m_rulesWatch = rulesWatch;
    m_folderWatch = folder;
}

void TimeZoneWatch::takeChanges()
{
    if (!m_inotify.isValid())
        return;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_inotify.get(), buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // A watch given up after an earlier change tells of nothing;
            // in the folder only the setting's own name counts.
            const bool ofName =
                event->wd >= 0 && (event->wd == m_nameWatch || event->wd == m_rulesWatch);
            const bool inFolder = event->wd >= 0 && event->wd == m_folderWatch && event->len > 0 &&
                                  m_name == event->name;
            changed = changed || ofName || inFolder;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (!changed)
        return;
    watchSetting();
    m_quiet.setRemainingTime(quietMilliseconds, Qt::PreciseTimer);
}

int TimeZoneWatch::millisecondsUntilReload() const
{
    // Qt rounds the time left up to the next millisecond, so a wait of that
    // long never ends just before the change is due.
    return int(m_quiet.remainingTime());
}

bool TimeZoneWatch::reloadWhenQuiet()
{
    if (!m_quiet.hasExpired())
        return false;
    m_quiet = QDeadlineTimer(QDeadlineTimer::Forever);
    reloadTimeZone();
    return true;
}

} // namespace Clock
