#include "calculation.h"

#include "beat.h"
#include "daylengths.h"
#include "numbers.h"

#include <cmath>
#include <cstdint>

namespace Calculation {

namespace {

const QString twoZeros = QStringLiteral("00");

// Two digits, with a leading zero below ten.
QString twoDigits(std::int64_t value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

std::optional<Fields> timeToBeats(const Fields &fields, std::optional<double> offsetMinutes,
                                  const DayShifts &shifts, CountBasis::Basis basis)
{
    Fields result = fields;

    // Each check reads only its own field, and only when it is reached: hours
    // of 24 reset the time even when the minutes field holds letters.
    const auto hours = Numbers::readNumber(fields.hours);
    if (!hours)
        return std::nullopt;
    if (*hours > 23) {
        result.hours = result.minutes = result.seconds = twoZeros;
        return result;
    }
    const auto minutes = Numbers::readNumber(fields.minutes);
    if (!minutes)
        return std::nullopt;
    if (*minutes > 59) {
        result.minutes = result.seconds = twoZeros;
        return result;
    }
    const auto seconds = Numbers::readNumber(fields.seconds);
    if (!seconds)
        return std::nullopt;
    if (*seconds > 59) {
        result.minutes = result.seconds = twoZeros;
        return result;
    }

    if (!offsetMinutes)
        return std::nullopt;
    // On the day of a switch the shift depends on the time typed: 14:00 on
    // the day summer time begins is summer time, whenever the click falls.
    const double wallSeconds = (*hours * 3600.0 + *minutes * 60.0) + *seconds;
    const auto count = CountBasis::countOfDay(*hours, *minutes, *seconds, *offsetMinutes,
                                              shifts.atWallTime(wallSeconds), basis);
    if (!count)
        return std::nullopt;
    // The count as the main window shows it: without its sign, -42 would
    // read as 42, another time of day two hours later.
    result.beats = Numbers::numberText(*count);
    return result;
}

std::optional<Fields> beatsToTime(const Fields &fields, std::optional<double> offsetMinutes,
                                  const DayShifts &shifts, CountBasis::Basis basis)
{
    const auto beats = Numbers::readNumber(fields.beats);
    if (!beats || !offsetMinutes)
        return std::nullopt;

    // The whole seconds of the basis's day the count stands for; a second
    // is 1000 / 86400 of a beat. A beat begun is taken to its millisecond
    // first, so that no rounding error of @805 puts its first second past
    // 19:19:12.
    const auto daySeconds =
        basis == CountBasis::Basis::Utc
            ? Numbers::roundEven32(*beats / (1000.0 / double(DayLengths::secondsPerDay)))
            : Numbers::roundEven32(
                  std::ceil(std::nearbyint(*beats * double(DayLengths::secondsPerDay)) / 1000.0));
    if (!daySeconds)
        return std::nullopt;
    // From here on the basis's midnight is UTC's at the basis's counting
    // offset.
    const double countingOffset = CountBasis::countingOffset(*offsetMinutes, basis);

    // From here on in whole seconds, so that no rounding error of a fraction
    // of an hour shows the time a second early.
    // Below 2^53 every whole number of seconds is a double of its own.
    constexpr double exactLimit = 9007199254740992.0;
    const double local =
        (double(*daySeconds) + countingOffset * 60.0) + shifts.atUtcTime(*daySeconds);
    if (!(std::fabs(local) < exactLimit))
        return std::nullopt;
    const auto localSeconds = static_cast<std::int64_t>(std::nearbyint(local));

    std::int64_t hours = localSeconds / 3600;
    std::int64_t withinHour = localSeconds % 3600;
    if (withinHour < 0) {
        withinHour += 3600;
        --hours;
    }

    // Before the location's midnight the time is that of the day before;
    // past it, the hours come back into the day without a leading zero, so
    // "3" tells the early hours of the next day.
    const std::int64_t hourOfDay = (hours % 24 + 24) % 24;
    Fields result = fields;
    result.hours = hours >= 24 ? QString::number(hourOfDay) : twoDigits(hourOfDay);
    result.minutes = twoDigits(withinHour / 60);
    result.seconds = twoDigits(withinHour % 60);
    return result;
}

} // namespace Calculation
