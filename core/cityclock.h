// The clock of a city as it stands there, by its own time zone of the tz
// database, whatever this computer's time zone: the wall time and the summer
// shift a window in that city reads, and the moment a wall time there
// names.
#pragma once

#include "clock.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <ctime>
#include <optional>

class CityClock
{
public:
    // The clock of a zone named as the tz database names it ("Europe/Berlin").
    explicit CityClock(const QByteArray &timeZone);
    // The clock of this computer's time zone.
    static CityClock ofComputer();

    // The clock of a zone, or nothing where this computer's tz database
    // does not hold it (a stripped tzdata, a minimal container), nor for
    // no name at all: the constructor's clock of such a zone counts as UTC,
    // and a line labelled with the city would show UTC's time.
    static std::optional<CityClock> ofInstalledZone(const QByteArray &timeZone);

    // What to tell a user whose tz database lacks a zone: "the time zone
    // Europe/Berlin is not installed (install the tzdata package)".
    static QString missingZoneText(const QByteArray &timeZone);

    // False for a zone this computer's tz database does not hold.
    bool isValid() const { return m_zone.isValid(); }

    // What the clock there shows at a moment, with the shift ahead of the
    // zone's standard time, as the computer's own clock gives it.
    Clock::Reading readingAt(std::time_t moment) const;

    // The zone's standard offset in a year, in seconds east of UTC: the
    // smaller of its offsets on 1 January and 1 July.
    int standardOffset(int year) const;

    // The moment, in milliseconds since the epoch, at which the clock there
    // shows a wall time of a date, in milliseconds from that date's midnight
    // (past the day or before it for the next day or the one before). A time
    // that the switch to summer time skips is read on the shift before it;
    // one that the switch back shows twice is its first showing.
    std::int64_t momentOfWallTime(QDate date, std::int64_t wallMilliseconds) const;

private:
    explicit CityClock(QTimeZone zone);
    int offsetAt(std::int64_t moment) const;

    QTimeZone m_zone;
    // The standard offset of the year asked for last: a wait for the next
    // change asks for it at every second.
    mutable int m_standardYear = 0;
    mutable int m_standard = 0;
};
