#include "clock.h"

#include <algorithm>

namespace Clock {

namespace {

constexpr auto zoneFile = QLatin1StringView("/etc/localtime");
constexpr auto zoneFolder = QLatin1StringView("/etc");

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
    std::tm local{};
    if (moment == std::time_t(-1) || !localtime_r(&moment, &local))
        return 0;
    return local.tm_gmtoff;
}

long standardOffsetOfYear(int year)
{
    return std::min(offsetOn(year, 0, 1), offsetOn(year, 6, 1));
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
    return {QTime(local.tm_hour, local.tm_min, local.tm_sec), int(shift)};
}

Reading now()
{
    return readingAt(std::time(nullptr));
}

void reloadZone()
{
    tzset();
}

ZoneWatcher::ZoneWatcher(QObject *parent) : QObject(parent)
{
    // The folder tells of a new link or file put in the setting's place;
    // the file itself of a rewrite in place.
    m_watcher.addPath(zoneFolder);
    watchZoneFile();
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &ZoneWatcher::onZoneSettingChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ZoneWatcher::onZoneSettingChanged);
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
