#include "cityclock.h"

#include "daylengths.h"
#include "numbers.h"

#include <QDateTime>

#include <algorithm>

namespace {

using DayLengths::secondsPerDay;

std::int64_t utcMidnight(QDate date)
{
    return QDate(1970, 1, 1).daysTo(date) * secondsPerDay;
}

} // namespace

CityClock::CityClock(const QByteArray &timeZone) : CityClock(QTimeZone(timeZone)) {}

CityClock::CityClock(QTimeZone zone) : m_zone(std::move(zone)) {}

CityClock CityClock::ofComputer()
{
    return CityClock(QTimeZone::systemTimeZone());
}

std::optional<CityClock> CityClock::ofInstalledZone(const QByteArray &timeZone)
{
    // QTimeZone takes no name for the computer's own zone.
    if (timeZone.isEmpty())
        return std::nullopt;
    CityClock clock(timeZone);
    if (!clock.isValid())
        return std::nullopt;
    return clock;
}

QString CityClock::missingZoneText(const QByteArray &timeZone)
{
    return QStringLiteral("the time zone %1 is not installed (install the tzdata package)")
        .arg(QString::fromLatin1(timeZone));
}

int CityClock::offsetAt(std::int64_t moment) const
{
    return m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(moment, Qt::UTC));
}

int CityClock::standardOffset(int year) const
{
    if (year != m_standardYear || m_standardYear == 0) {
        // At noon UTC no zone's date differs from the UTC date by more
        // than a day.
        const auto noon = [](int y, int month) {
            return utcMidnight(QDate(y, month, 1)) + secondsPerDay / 2;
        };
        m_standard = std::min(offsetAt(noon(year, 1)), offsetAt(noon(year, 7)));
        m_standardYear = year;
    }
    return m_standard;
}

Clock::Reading CityClock::readingAt(std::time_t moment) const
{
    const int offset = offsetAt(moment);
    const std::int64_t wall = std::int64_t(moment) + offset;
    const std::int64_t day = Numbers::floorDivide(wall, secondsPerDay);
    const QDate date = QDate(1970, 1, 1).addDays(day);
    const QTime timeOfDay = QTime::fromMSecsSinceStartOfDay(int(wall - day * secondsPerDay) * 1000);
    return {timeOfDay, offset - standardOffset(date.year()), date};
}

std::int64_t CityClock::momentOfWallTime(QDate date, std::int64_t wallMilliseconds) const
{
    // The wall time taken as if it were UTC, then moved back by the offset
    // in force. A switch skips or repeats an hour or so: half a day before
    // and after, the offsets on either side of it are in force.
    const std::int64_t wallSecond =
        utcMidnight(date) + Numbers::floorDivide(wallMilliseconds, 1000);
    const std::int64_t fraction =
        wallMilliseconds - Numbers::floorDivide(wallMilliseconds, 1000) * 1000;
    const std::int64_t guess = wallSecond - standardOffset(date.year());
    const int before = offsetAt(guess - secondsPerDay / 2);
    const int after = offsetAt(guess + secondsPerDay / 2);
    // Where the clock shows the time twice, the larger offset is the earlier
    // moment; where it never shows it, the offset before the switch.
    for (const int offset : {std::max(before, after), std::min(before, after)}) {
        if (offsetAt(wallSecond - offset) == offset)
            return (wallSecond - offset) * 1000 + fraction;
    }
    return (wallSecond - before) * 1000 + fraction;
}
