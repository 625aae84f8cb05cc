/*
 * Turns a wall time or a moment since the epoch into a count on either basis. On UTC the work goes
 * to Beat's functions or to a division that does not wrap at midnight; on Biel Mean Time the time
 * is moved by the hour's lead, reduced to a single day and divided with the remainder dropped.
 * Wall times are reckoned in doubles, moments in 64-bit integers. No state is kept between calls.
 */
#include "countbasis.h"

#include "beat.h"
#include "daylengths.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace CountBasis {

namespace {

constexpr std::int64_t bielLeadMilliseconds = std::int64_t(bielLeadMinutes) * 60 * 1000;
using DayLengths::millisecondsPerBeat;
using DayLengths::millisecondsPerCentibeat;
using DayLengths::millisecondsPerDay;

// Milliseconds since Biel's midnight, 0 to a day.
std::int64_t intoBielDay(std::int64_t moment)
{
    const std::int64_t counted = moment + bielLeadMilliseconds;
    // Flooring keeps the result from going negative before 1970: a counted time of -1 ms lies in
    // day -1 and gives 86399999, where plain division would give -1.
    return counted - Numbers::floorDivide(counted, millisecondsPerDay) * millisecondsPerDay;
}

} // namespace

double countingOffset(double offsetMinutes, Basis basis)
{
    return basis == Basis::BielMeanTime ? offsetMinutes - bielLeadMinutes : offsetMinutes;
}

std::int64_t countedMoment(std::int64_t moment, Basis basis)
{
    return basis == Basis::BielMeanTime ? moment + bielLeadMilliseconds : moment;
}

std::optional<std::int16_t> countOfDay(double hours, double minutes, double seconds,
                                       double offsetMinutes, double summerShiftSeconds, Basis basis)
{
    return countOfDayAt(hours, minutes, seconds, 0, offsetMinutes, summerShiftSeconds, basis);
}

std::optional<std::int16_t> countOfDayAt(double hours, double minutes, double seconds,
                                         int milliseconds, double offsetMinutes,
                                         double summerShiftSeconds, Basis basis)
{
    // The milliseconds are dropped here, so UTC's count depends on the whole second alone.
    if (basis == Basis::Utc)
        return Beat::beatCount(hours, minutes, seconds, offsetMinutes, summerShiftSeconds);
    // The milliseconds since Biel's midnight, a double operation a step as
    // the beat formula takes them, so that whole-number inputs stay exact
    // and a beat begins at its very millisecond.
    const double a = hours * 3600.0;
    // Taking off the offset less Biel's lead turns the city's time into Biel's: noon in New York
    // at -300 adds 360 minutes, which makes 18:00 and beat 750.
    const double b = (minutes - (offsetMinutes - bielLeadMinutes)) * 60.0;
    const double t = (((a + b) + seconds) - summerShiftSeconds) * 1000.0 + milliseconds;
    // Infinity or NaN must stop here, since the cast to 16 bits below has no defined result for
    // NaN.
    if (!std::isfinite(t))
        return std::nullopt;
    constexpr double millisecondsOfDay = double(millisecondsPerDay);
    // The remainder takes the sign of t, so a time before Biel's midnight needs a day added: -1000
    // ms becomes 86399000, in beat 999.
    double intoDay = std::fmod(t, millisecondsOfDay);
    if (intoDay < 0)
        intoDay += millisecondsOfDay;
    const double begun = std::floor(intoDay / double(millisecondsPerBeat));
    // A hair before midnight can come out as the whole day.
    return std::int16_t(std::clamp(begun, 0.0, 999.0));
}

DayCentibeats centibeatsOfDay(std::int64_t countedMilliseconds, Basis basis, Rounding rounding)
{
    const auto roundedUp = [](std::int64_t milliseconds) {
        // Negating before and after the floor rounds up: 865 ms gives 2 hundredths, 864 ms gives
        // 1.
        return -Numbers::floorDivide(-milliseconds, millisecondsPerCentibeat);
    };
    if (basis == Basis::Utc) {
        if (rounding == Rounding::Up)
            return {roundedUp(countedMilliseconds), 0};
        if (rounding == Rounding::Down)
            return {Numbers::floorDivide(countedMilliseconds, millisecondsPerCentibeat), 0};
        return {Numbers::roundedQuotient(countedMilliseconds, millisecondsPerCentibeat), 0};
    }
    std::int64_t days = Numbers::floorDivide(countedMilliseconds, millisecondsPerDay);
    const std::int64_t intoDay = countedMilliseconds - days * millisecondsPerDay;
    // Plain division rounds down here because intoDay is never negative.
    std::int64_t centibeats =
        rounding == Rounding::Up ? roundedUp(intoDay) : intoDay / millisecondsPerCentibeat;
    // Rounded up past the day's last hundredth, it is the next day's first.
    if (centibeats * millisecondsPerCentibeat >= millisecondsPerDay) {
        centibeats = 0;
        ++days;
    }
    return {centibeats, days};
}

int sharedCount(std::int64_t moment, Basis basis)
{
    if (basis == Basis::BielMeanTime)
        return int(intoBielDay(Numbers::floorDivide(moment, 1000) * 1000) / millisecondsPerBeat);
    return Beat::worldCount(moment);
}

int sharedCentibeats(std::int64_t moment, Basis basis)
{
    if (basis == Basis::BielMeanTime)
        return int(intoBielDay(moment) / millisecondsPerCentibeat);
    return Beat::worldCentibeats(moment);
}

int wholeCount(int centibeats, Basis basis)
{
    if (basis == Basis::BielMeanTime)
        return int(Numbers::floorDivide(centibeats, 100));
    // Not wrapped: 99960 hundredths give 1000.
    return int(Numbers::roundedQuotient(centibeats, 100));
}

std::int64_t nextSharedCentibeatChange(std::int64_t moment, Basis basis)
{
    // The result is later than the moment even when a hundredth begins exactly there, as a
    // remainder of 0 adds the full 864 ms. At 1000 ms into the day the remainder is 136, so the
    // next change comes 728 ms on, at 1728.
    if (basis == Basis::BielMeanTime)
        return moment - intoBielDay(moment) % millisecondsPerCentibeat + millisecondsPerCentibeat;
    // An hour is no whole number of hundredths of a beat: on Biel Mean
    // Time they change at other milliseconds than on UTC.
    const std::int64_t lead = countedMoment(moment, basis) - moment;
    return Beat::nextCentibeatChange(moment + lead) - lead;
}

Basis otherBasis(Basis basis)
{
    return basis == Basis::Utc ? Basis::BielMeanTime : Basis::Utc;
}

QString storedText(Basis basis)
{
    return basis == Basis::BielMeanTime ? u"BMT"_s : u"UTC"_s;
}

Basis fromStored(QStringView text)
{
    // The match is exact: the command line's lower-case "bmt" would read as UTC here.
    return text == u"BMT" ? Basis::BielMeanTime : Basis::Utc;
}

std::optional<Basis> fromWord(QStringView word)
{
    if (word == u"utc")
        return Basis::Utc;
    if (word == u"bmt")
        return Basis::BielMeanTime;
    return std::nullopt;
}

QString name(Basis basis)
{
    return basis == Basis::BielMeanTime ? u"Biel Mean Time"_s : u"UTC"_s;
}

} // namespace CountBasis
