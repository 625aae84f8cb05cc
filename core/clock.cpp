#include "clock.h"

#include "beat.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <sys/inotify.h>
#include <unistd.h>

namespace Clock {

namespace {

constexpr char zoneFile[] = "/etc/localtime";
constexpr char zoneFolder[] = "/etc";
constexpr char zoneFileName[] = "localtime";

std::optional<long> offsetAt(std::time_t moment)
{
    // localtime_r works from the rules the C library has already loaded;
    // unlike localtime or mktime it does not look at the zone file again.
    std::tm local{};
    if (!localtime_r(&moment, &local))
        return std::nullopt;
    return local.tm_gmtoff;
}

// The zone's offset from UTC at noon UTC of a day of the given year; noon,
// so that no zone's date differs from the UTC date by more than a day.
long offsetOn(int year, int month, int day)
{
    std::tm utc{};
    utc.tm_year = year;
    utc.tm_mon = month;
    utc.tm_mday = day;
    utc.tm_hour = 12;
    // timegm, unlike mktime, needs no look at the zone's files.
    const std::time_t moment = timegm(&utc);
    if (moment == std::time_t(-1))
        return 0;
    return offsetAt(moment).value_or(0);
}

long standardOffsetOfYear(int year)
{
    return std::min(offsetOn(year, 0, 1), offsetOn(year, 6, 1));
}

// The UTC midnight of a date.
std::time_t utcMidnight(QDate date)
{
    std::tm utc{};
    utc.tm_year = date.year() - 1900;
    utc.tm_mon = date.month() - 1;
    utc.tm_mday = date.day();
    return timegm(&utc);
}

int shiftAtWallTime(QDate date, double wallSeconds)
{
    const long standard = standardOffsetOfYear(date.year() - 1900);
    const std::time_t midnight = utcMidnight(date);
    // A time typed decades off the day gives no count anyway; the shift of
    // the day's noon does for it.
    constexpr double farOff = 1e9;
    const std::time_t wall = std::fabs(wallSeconds) < farOff
                                 ? midnight + std::time_t(std::floor(wallSeconds))
                                 : midnight + 12 * 3600;
    // The moment at which the clock, on a shift, shows the time typed.
    const auto momentOn = [&](long shift) { return wall - standard - shift; };
    const auto shiftAt = [&](std::time_t moment) {
        return offsetAt(moment).value_or(standard) - standard;
    };
    // A switch skips or repeats an hour or so: half a day before and after
    // the time typed, the shifts on either side of a switch are in force.
    constexpr long halfDay = 12 * 3600;
    const long before = shiftAt(momentOn(0) - halfDay);
    const long after = shiftAt(momentOn(0) + halfDay);
    // The shift on which the clock shows the time typed. Where it shows it
    // twice, the larger shift is the earlier moment; where it never shows
    // it, the shift before the switch.
    for (const long shift : {std::max(before, after), std::min(before, after)}) {
        if (offsetAt(momentOn(shift)) == standard + shift)
            return int(shift);
    }
    return int(before);
}

} // namespace

Reading readingAt(std::time_t moment)
{
    // localtime_r works from the rules the C library has already loaded;
    // unlike localtime or mktime it does not look at the zone file again.
    std::tm local{};
    if (!localtime_r(&moment, &local))
        return {QTime::currentTime(), 0};
    const long shift = local.tm_gmtoff - standardOffsetOfYear(local.tm_year);
    return {QTime(local.tm_hour, local.tm_min, local.tm_sec), int(shift),
            QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), &shiftsOn};
}

std::optional<std::int16_t> Reading::beatCount(double zoneMinutes) const
{
    return Beat::beatCount(timeOfDay.hour(), timeOfDay.minute(), timeOfDay.second(), zoneMinutes,
                           summerShiftSeconds);
}

DayShifts Reading::shiftsOfDay() const
{
    if (!rules || !date.isValid())
        return summerShiftSeconds;
    return rules(date);
}

Reading now()
{
    return readingAt(std::time(nullptr));
}

std::time_t nextChange(std::time_t second, std::optional<std::int16_t> count, double offsetMinutes,
                       const ReadingAt &readAt)
{
    // Going second by second keeps all of that the count's own business.
    for (std::time_t later = second + 1; later < second + longestCountWait; ++later) {
        if (readAt(later).beatCount(offsetMinutes) != count)
            return later;
    }
    return second + longestCountWait;
}

DayShifts shiftsOn(QDate date)
{
    return {[date](double wallSeconds) { return shiftAtWallTime(date, wallSeconds); },
            [date](std::int64_t utcSeconds) {
                return readingAt(utcMidnight(date) + std::time_t(utcSeconds)).summerShiftSeconds;
            }};
}

void reloadZone()
{
    // The C library reads the zone afresh only when TZ has changed since it
    // last looked, and a TZ naming the system's own zone file, as some
    // systems advise, never changes. Without TZ the library reads that
    // file as it is now; with the same TZ back it keeps what it has read.
    const QByteArray named = qgetenv("TZ");
    const QByteArray file = named.startsWith(':') ? named.sliced(1) : named;
    if (file == zoneFile) {
        qunsetenv("TZ");
        tzset();
        qputenv("TZ", named);
    }
    tzset();
}

ZoneWatch::ZoneWatch() : m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_inotify < 0)
        return;
    // The folder tells of a new link or file put in the setting's place;
    // the file itself of a rewrite in place.
    inotify_add_watch(m_inotify, zoneFolder,
                      IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR);
    watchZoneFile();
}

ZoneWatch::~ZoneWatch()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void ZoneWatch::watchZoneFile()
{
    // A watch follows the file it was set on, not the name: after the name
    // was given to a new file or link, the watch is set again on that.
    const int watch =
        inotify_add_watch(m_inotify, zoneFile,
                          IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    if (m_fileWatch >= 0 && m_fileWatch != watch)
        inotify_rm_watch(m_inotify, m_fileWatch);
    m_fileWatch = watch;
}

bool ZoneWatch::takeChanges()
{
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // In the folder only the setting's own name counts; the file's
            // own watch tells of nothing else.
            if (event->wd == m_fileWatch ||
                (event->len > 0 && std::strcmp(event->name, zoneFileName) == 0))
                changed = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (changed)
        watchZoneFile();
    return changed;
}

ZoneWatcher::ZoneWatcher(QObject *parent)
    : QObject(parent), m_notifier(m_watch.descriptor(), QSocketNotifier::Read)
{
    m_notifier.setEnabled(m_watch.descriptor() >= 0);
    m_settle.setSingleShot(true);
    m_settle.setInterval(zoneSettleMilliseconds);
    connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
        if (m_watch.takeChanges())
            m_settle.start();
    });
    connect(&m_settle, &QTimer::timeout, this, [this] {
        reloadZone();
        Q_EMIT reloaded();
    });
}

} // namespace Clock
