/*
 * Compares the wall clocks of two meeting rows and words the gap as a signed label, empty when
 * either row has a fault.
 */
#include "clockdifference.h"

#include "daylengths.h"

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace ClockDifference {

std::optional<int> minutesAhead(const MeetPlan::Row &row, const MeetPlan::Row &first)
{
    if (row.fault || first.fault)
        return std::nullopt;
    // The dates carry the gap over midnight: 01:00 against 20:00 the day before is 86400 - 68400 =
    // 18000 seconds, 300 minutes.
    const qint64 seconds =
        first.date.daysTo(row.date) * DayLengths::secondsPerDay +
        (row.time.msecsSinceStartOfDay() - first.time.msecsSinceStartOfDay()) / 1000;
    // Offsets of old local mean times run to seconds; the row says minutes.
    return int((seconds + (seconds < 0 ? -30 : 30)) / 60);
}

QString differenceText(const MeetPlan::Row &row, const MeetPlan::Row &first)
{
    const auto minutes = minutesAhead(row, first);
    if (!minutes)
        return {};
    if (*minutes == 0)
        return u"same time"_s;
    // The sign is written apart from the digits, since -30 / 60 is 0 and would lose it.
    const int magnitude = std::abs(*minutes);
    QString text = (*minutes > 0 ? u"+"_s : u"-"_s) + QString::number(magnitude / 60);
    if (magnitude % 60 != 0)
        text += u':' + QString::number(magnitude % 60).rightJustified(2, u'0');
    return text + u" h"_s;
}

} // namespace ClockDifference
