// How far a city's clock stands from the first city's at a moment, as a
// row of the Meet window says it: "+6 h", "-9:30 h", "+5:45 h", "same time".
#pragma once

#include "meetplan.h"

#include <QString>

#include <optional>

namespace ClockDifference {

// Minutes the row's wall clock stands ahead of the first row's; nothing
// where either cannot be shown.
std::optional<int> minutesAhead(const MeetPlan::Row &row, const MeetPlan::Row &first);

// "+6 h", "-9:30 h", "same time"; empty where either row cannot be shown.
QString differenceText(const MeetPlan::Row &row, const MeetPlan::Row &first);

} // namespace ClockDifference
