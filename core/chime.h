// The chime of the hundred beats: for those who like to hear the count
// pass @000, @100, ... @900, a notification at each, on the run's basis.
// Off unless the user has checked it; the store keeps the choice under its
// own key beside the location.
#pragma once

#include "countbasis.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace Chime {

// A hundred beats in milliseconds: a tenth of a day.
inline constexpr std::int64_t hundredMilliseconds = 8'640'000;

// What the store keeps while the chime is on.
inline constexpr auto onText = QLatin1StringView("on");
inline constexpr auto offText = QLatin1StringView("off");

// Whether the stored text turns the chime on: only "on" does, so that a
// store without the key, or with any other text, keeps it off.
bool isOn(QStringView stored);

// The first moment after now, in milliseconds since the epoch, at which the
// count the world shares on the basis is a whole hundred.
std::int64_t nextMoment(std::int64_t now, CountBasis::Basis basis);

// The notification's summary for a chime's moment: "@800", "@000".
QString summary(std::int64_t moment, CountBasis::Basis basis);

} // namespace Chime
