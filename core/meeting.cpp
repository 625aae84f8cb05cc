#include "meeting.h"

#include "numbers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Meeting {

namespace {

// The digits of a field, exactly so many, as a number.
std::optional<int> digits(QStringView text, qsizetype count)
{
    if (text.size() != count)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<std::int64_t> readCount(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.sliced(1);
    const QString decimalPoint = Numbers::systemDecimalPoint();
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.indexOf(decimalPoint);
    const QStringView whole = point < 0 ? text : text.first(point);
    const QStringView fraction = point < 0 ? QStringView() : text.sliced(point + 1);
    // A window counts within 16 bits: five digits at most.
    if (whole.isEmpty() || whole.size() > 5 || (point >= 0 && fraction.isEmpty()) ||
        fraction.size() > 2)
        return std::nullopt;
    const auto beats = digits(whole, whole.size());
    const auto hundredths =
        fraction.isEmpty() ? std::optional(0) : digits(fraction, fraction.size());
    if (!beats || !hundredths)
        return std::nullopt;
    const std::int64_t value =
        std::int64_t(*beats) * 100 + *hundredths * (fraction.size() == 1 ? 10 : 1);
    constexpr std::int64_t farthest = 32767 * 100;
    if (value > farthest)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::int64_t> readWallTime(QStringView text)
{
    if (text.size() != 5 && text.size() != 8)
        return std::nullopt;
    if (text[2] != u':' || (text.size() == 8 && text[5] != u':'))
        return std::nullopt;
    const auto hours = digits(text.first(2), 2);
    const auto minutes = digits(text.sliced(3, 2), 2);
    const auto seconds = text.size() == 8 ? digits(text.sliced(6, 2), 2) : std::optional(0);
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    return ((std::int64_t(*hours) * 60 + *minutes) * 60 + *seconds) * 1000;
}

std::int64_t wallSecond(std::int64_t moment)
{
    return Numbers::floorDivide(moment, 1000);
}

} // namespace

std::optional<When> readWhen(QStringView text)
{
    When when;
    constexpr qsizetype dateLength = 10;
    if (text.size() > dateLength && text[0] != u'@') {
        const QStringView date = text.first(dateLength);
        const QChar after = text[dateLength];
        if (after == u'@' || after == u' ' || after == u'T') {
            if (date[4] != u'-' || date[7] != u'-')
                return std::nullopt;
            const auto year = digits(date.first(4), 4);
            const auto month = digits(date.sliced(5, 2), 2);
            const auto day = digits(date.sliced(8, 2), 2);
            if (!year || !month || !day || !QDate::isValid(*year, *month, *day))
                return std::nullopt;
            when.date = QDate(*year, *month, *day);
            text = text.sliced(after == u'@' ? dateLength : dateLength + 1);
        }
    }
    if (text.startsWith(u'@')) {
        when.centibeats = readCount(text.sliced(1));
        if (!when.centibeats)
            return std::nullopt;
        return when;
    }
    const auto wall = readWallTime(text);
    if (!wall)
        return std::nullopt;
    when.wallMilliseconds = *wall;
    return when;
}

std::int64_t momentOn(const When &when, QDate date, const Frame &frame)
{
    if (!when.centibeats)
        return frame.clock.momentOfWallTime(date, when.wallMilliseconds);
    // The window's count is the wall time less the offset and the shift:
    // the shift comes and goes with the wall clock, and what is left is
    // the time since the UTC midnight of the date, moved by however far the
    // table's offset stands from the zone's standard one in the year of
    // the day the clock shows then.
    const std::int64_t midnight = QDate(1970, 1, 1).daysTo(date) * 86400 * 1000;
    // Past a thousand million minutes no count comes from the offset, and
    // the moment stays within reach of the arithmetic.
    constexpr double farthestOffset = 1e9;
    const double offsetMinutes = std::clamp(frame.offsetMinutes, -farthestOffset, farthestOffset);
    const auto offset = std::int64_t(std::llround(offsetMinutes * 60'000.0));
    const std::int64_t carried = midnight + *when.centibeats * 864 + offset;
    const auto readWith = [&](int year) {
        return carried - std::int64_t(frame.clock.standardOffset(year)) * 1000;
    };
    // A count carries into a day of the year before or after at most. The
    // date's own year comes first: where New Year shows a count twice, the
    // showing on the date given is the one its window shows.
    for (const int year : {date.year(), date.year() - 1, date.year() + 1}) {
        const std::int64_t moment = readWith(year);
        if (year != 0 && frame.clock.readingAt(std::time_t(wallSecond(moment))).date.year() == year)
            return moment;
    }
    return readWith(date.year());
}

} // namespace Meeting
