#include "chime.h"

using namespace Qt::StringLiterals;

namespace Chime {

namespace {

// How far the basis's midnight lies before UTC's, in milliseconds: the
// hundreds fall that much earlier.
std::int64_t leadOf(CountBasis::Basis basis)
{
    return CountBasis::countedMoment(0, basis);
}

// The hundreds the world's count has passed at a moment, counted from
// the epoch, on the basis.
std::int64_t hundredsAt(std::int64_t moment, CountBasis::Basis basis)
{
    const std::int64_t counted = moment + leadOf(basis);
    // Whole hundreds down, before the epoch too.
    return counted / hundredMilliseconds - (counted % hundredMilliseconds < 0 ? 1 : 0);
}

} // namespace

bool isOn(QStringView stored)
{
    return stored == onText;
}

std::int64_t nextMoment(std::int64_t now, CountBasis::Basis basis)
{
    return (hundredsAt(now, basis) + 1) * hundredMilliseconds - leadOf(basis);
}

QString summary(std::int64_t moment, CountBasis::Basis basis)
{
    const std::int64_t hundreds = hundredsAt(moment, basis) % 10;
    return u"@%1"_s.arg(int((hundreds + 10) % 10) * 100, 3, 10, QChar(u'0'));
}

} // namespace Chime
