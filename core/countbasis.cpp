/*
 * Puts a moment or an offset on the chosen basis by moving it an hour, so that one beat formula
 * serves both. A window's count moves its offset down, a shared count moves its moment up, to the
 * same effect. The rest maps a basis to its texts and reads two of them back.
 */
#include "countbasis.h"

#include "beat.h"

using namespace Qt::StringLiterals;

namespace CountBasis {

namespace {

constexpr std::int64_t bielLeadMilliseconds = std::int64_t(bielLeadMinutes) * 60 * 1000;

} // namespace

double countingOffset(double offsetMinutes, Basis basis)
{
    return basis == Basis::BielMeanTime ? offsetMinutes - bielLeadMinutes : offsetMinutes;
}

std::int64_t countedMoment(std::int64_t moment, Basis basis)
{
    return basis == Basis::BielMeanTime ? moment + bielLeadMilliseconds : moment;
}

int sharedCount(std::int64_t moment, Basis basis)
{
    return Beat::worldCount(countedMoment(moment, basis));
}

int sharedCentibeats(std::int64_t moment, Basis basis)
{
    return Beat::worldCentibeats(countedMoment(moment, basis));
}

std::int64_t nextSharedCentibeatChange(std::int64_t moment, Basis basis)
{
    // An hour is no whole number of hundredths of a beat: on Biel Mean
    // Time they change at other milliseconds than on UTC.
    const std::int64_t lead = countedMoment(moment, basis) - moment;
    // The lead is added to ask and taken off the answer: a hundredth lasts 864 ms, so Biel's
    // changes fall 288 ms after UTC's.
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
    return text == u"BMT" ? Basis::BielMeanTime : Basis::Utc;
}

std::optional<Basis> fromWord(QStringView word)
{
    // Case counts: the stored "BMT" is no word here.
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
