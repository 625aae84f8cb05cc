#include "calculation.h"

#include "beat.h"

#include <QLocale>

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

std::optional<Fields> timeToBeats(const Fields &fields, QStringView zone)
{
    const QString point = QLocale::system().decimalPoint();
    Fields result = fields;

    // Each check reads only its own field, and only when it is reached: hours
    // of 24 reset the time even when the minutes field holds letters.
    const auto hours = Beat::readNumber(fields.hours, point);
    if (!hours)
        return std::nullopt;
    if (*hours > 23) {
        result.hours = result.minutes = result.seconds = twoZeros;
        return result;
    }
    const auto minutes = Beat::readNumber(fields.minutes, point);
    if (!minutes)
        return std::nullopt;
    if (*minutes > 59) {
        result.minutes = result.seconds = twoZeros;
        return result;
    }
    const auto seconds = Beat::readNumber(fields.seconds, point);
    if (!seconds)
        return std::nullopt;
    if (*seconds > 59) {
        result.minutes = result.seconds = twoZeros;
        return result;
    }

    const auto zoneMinutes = Beat::readNumber(zone, point);
    if (!zoneMinutes)
        return std::nullopt;
    const auto count = Beat::beatCount(*hours, *minutes, *seconds, *zoneMinutes);
    if (!count)
        return std::nullopt;
    // The count as the main window shows it: without its sign, -42 would
    // read as 42, another time of day two hours later.
    result.beats = Beat::numberText(*count);
    return result;
}

std::optional<Fields> beatsToTime(const Fields &fields, QStringView zone)
{
    const QString point = QLocale::system().decimalPoint();
    const auto beats = Beat::readNumber(fields.beats, point);
    const auto zoneMinutes = Beat::readNumber(zone, point);
    if (!beats || !zoneMinutes)
        return std::nullopt;

    // The whole seconds of the UTC day the count stands for; a second is
    // 1000 / 86400 of a beat.
    const auto utcSeconds = Beat::roundEven32(*beats / (1000.0 / 86400.0));
    if (!utcSeconds)
        return std::nullopt;

    // From here on in whole seconds, so that no rounding error of a fraction
    // of an hour shows the time a second early.
    constexpr double exactLimit = 9007199254740992.0; // 2^53: doubles are whole numbers
    const double local = double(*utcSeconds) + *zoneMinutes * 60.0;
    if (!(std::fabs(local) < exactLimit))
        return std::nullopt;
    const auto localSeconds = static_cast<std::int64_t>(std::nearbyint(local));

    std::int64_t hours = localSeconds / 3600;
    std::int64_t withinHour = localSeconds % 3600;
    if (withinHour < 0) {
        withinHour += 3600;
        --hours;
    }

    Fields result = fields;
    if (hours < 0) {
        // Before the location's midnight: the time of the day before.
        result.hours = twoDigits((hours % 24 + 24) % 24);
    } else if (hours < 24) {
        result.hours = twoDigits(hours);
    } else {
        // Past the location's midnight: back into the day, without a
        // leading zero, so "3" tells the early hours of the next day.
        result.hours = QString::number(hours % 24);
    }
    result.minutes = twoDigits(withinHour / 60);
    result.seconds = twoDigits(withinHour % 60);
    return result;
}

} // namespace Calculation
