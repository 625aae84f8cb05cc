#include "timezonewatch.h"

#include "clock.h"

#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace Clock {

namespace {

constexpr char timeZoneFile[] = "/etc/localtime";
constexpr char timeZoneFolder[] = "/etc";
constexpr char timeZoneFileName[] = "localtime";

// How long a change of the setting must have been quiet before the rules
// are read: a file rewritten in place is seen first truncated or half
// written, which the C library would take for UTC until the next change.
constexpr int quietMilliseconds = 100;

} // namespace

TimeZoneWatch::TimeZoneWatch() : m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (!m_inotify.isValid())
        return;
    // The folder tells of a new link or file put in the setting's place;
    // the file itself of a rewrite in place.
    inotify_add_watch(m_inotify.get(), timeZoneFolder,
                      IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR);
    watchTimeZoneFile();
}

void TimeZoneWatch::watchTimeZoneFile()
{
    // A watch follows the file it was set on, not the name: after the name
    // was given to a new file or link, the watch is set again on that.
    const int watch =
        inotify_add_watch(m_inotify.get(), timeZoneFile,
                          IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    if (m_fileWatch >= 0 && m_fileWatch != watch)
        inotify_rm_watch(m_inotify.get(), m_fileWatch);
    m_fileWatch = watch;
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
            // In the folder only the setting's own name counts; the file's
            // own watch tells of nothing else.
            if (event->wd == m_fileWatch ||
                (event->len > 0 && std::strcmp(event->name, timeZoneFileName) == 0))
                changed = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (!changed)
        return;
    watchTimeZoneFile();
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
