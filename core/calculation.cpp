#include "calculation.h"

namespace Calculation {

std::optional<Fields> timeToBeats(const Fields &, QStringView)
{
    return std::nullopt;
}

std::optional<Fields> beatsToTime(const Fields &, QStringView)
{
    return std::nullopt;
}

} // namespace Calculation
