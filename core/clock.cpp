#include "clock.h"

#include "beat.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Clock {

namespace {

constexpr auto zoneFile = QLatin1StringView("/etc/localtime");
// How long the zone setting must have been left alone before it is read.
constexpr int settleMilliseconds = 200;
constexpr auto zoneFolder = QLatin1StringView("/etc");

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
    if (QLatin1StringView(file) == zoneFile) {
        qunsetenv("TZ");
        tzset();
        qputenv("TZ", named);
    }
    tzset();
}

ZoneWatcher::ZoneWatcher(QObject *parent) : QObject(parent)
{
    // The folder tells of a new link or file put in the setting's place;
    // the file itself of a rewrite in place.
    m_watcher.addPath(zoneFolder);
    watchZoneFile();
    // A file rewritten in place is seen first truncated or half written;
    // read then, the C library would take it for UTC and, as long as the
    // file's time has not moved on by a whole second, keep that. So the
    // rules are read once the writing has been quiet for a moment.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle,
            qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_settle, &QTimer::timeout, this, &ZoneWatcher::onZoneSettingChanged);
}

void ZoneWatcher::watchZoneFile()
{
    // A watch follows the file it was set on, not the name: after the name
    // was given to a new file or link, the watch is set again on that.
    m_watcher.removePath(zoneFile);
    m_watcher.addPath(zoneFile);
}

void ZoneWatcher::onZoneSettingChanged()
{
    watchZoneFile();
    reloadZone();
    Q_EMIT zoneReloaded();
}

} // namespace Clock
