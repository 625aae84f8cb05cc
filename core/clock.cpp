#include "clock.h"

#include "beat.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <optional>

#include <sys/stat.h>

namespace Clock {

namespace {

// The TZ put in for a moment at each reload, and kept while the setting
// names no file: it names no file either, so the library takes UTC.
constexpr char standIn[] = "UTC0";

// The TZ variable as the user set it.
struct UserTimeZone
{
    bool set = false;
    QByteArray value;
};

// The user's TZ while the stand-in holds its place.
std::optional<UserTimeZone> heldBack;

UserTimeZone userTimeZone()
{
    if (heldBack && qgetenv("TZ") == standIn)
        return *heldBack;
    return {qEnvironmentVariableIsSet("TZ"), qgetenv("TZ")};
}

// Whether the file the C library would read for the user's TZ is a file,
// or a link to one, or is not there at all (then the library reads no
// file, and TZ may be rules of its own, "CET-1CEST").
bool namesAFile(const UserTimeZone &user)
{
    QByteArray path = !user.set                    ? QByteArray("/etc/localtime")
                      : user.value.startsWith(':') ? user.value.sliced(1)
                                                   : user.value;
    if (path.isEmpty())
        return true;
    if (!path.startsWith('/')) {
        const QByteArray folder = qgetenv("TZDIR");
        path = (folder.isEmpty() ? QByteArray("/usr/share/zoneinfo") : folder) + '/' + path;
    }
    struct stat status = {};
    return ::stat(path.constData(), &status) != 0 || S_ISREG(status.st_mode);
}

std::optional<long> offsetAt(std::time_t moment)
{
    // localtime_r works from the rules the C library has already loaded;
    // unlike localtime or mktime it does not look at the zone file again.
    std::tm local{};
    if (!localtime_r(&moment, &local))
        return std::nullopt;
    return local.tm_gmtoff;
}

// The time zone's offset from UTC at noon UTC of a day of the given year;
// noon, so that no time zone's date differs from the UTC date by more than a day.
long offsetOn(int year, int month, int day)
{
    std::tm utc{};
    utc.tm_year = year;
    utc.tm_mon = month;
    utc.tm_mday = day;
    utc.tm_hour = 12;
    // timegm, unlike mktime, needs no look at the time zone's files.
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

std::optional<std::int16_t> Reading::beatCount(double offsetMinutes, CountBasis::Basis basis) const
{
    return CountBasis::countOfDay(timeOfDay.hour(), timeOfDay.minute(), timeOfDay.second(),
                                  offsetMinutes, summerShiftSeconds, basis);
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
                       CountBasis::Basis basis, const ReadingAt &readAt)
{
    // Going second by second keeps all of that the count's own business.
    for (std::time_t later = second + 1; later < second + longestCountWait; ++later) {
        if (readAt(later).beatCount(offsetMinutes, basis) != count)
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

void reloadTimeZone()
{
    // The C library reads its zone file afresh only when TZ differs from
    // what it read last, or, for the same file, when the file's inode,
    // device or time of change in whole seconds do. A file rewritten in
    // place within the second of its last reading, or copied over with
    // its times kept (every file of the zone database carries the same
    // date), keeps all three; so does a TZ naming the system's own zone
    // file, which never changes. A TZ that names no file makes the library
    // forget the file it holds; with the user's TZ back, it reads the
    // setting as it is now.
    const UserTimeZone user = userTimeZone();
    qputenv("TZ", standIn);
    tzset();
    // The library would wait for good in the open of a FIFO; the user's TZ
    // comes back once the setting names a file again.
    if (!namesAFile(user)) {
        heldBack = user;
        return;
    }
    heldBack.reset();
    if (user.set)
        qputenv("TZ", user.value);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace Clock
