// Planning a meeting on the terminal: the spans of the next days that suit
// every city (--overlap), and the moment as an invitation for a calendar
// (--ics), by the same rules as the Meet window.
#pragma once

#include "meetingcount.h"
#include "workinghours.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace MeetingPlanning {

struct OverlapRequest
{
    // The moment the search starts from, read in the first city; none for
    // now.
    std::optional<Meeting::When> from;
    QList<MeetingCount::City> cities;
    // The same hours for every city.
    WorkingHours::Hours hours;
    CountBasis::Basis basis = CountBasis::Basis::Utc;
};

// One line for each span of the next 7 days in which every city is inside
// its hours; where none, the one line that says so and names the best;
// status 0.
int overlap(const OverlapRequest &request);

// The invitation of the request's moment, so many minutes long, with a
// text after the count in its summary, written to standard output as an
// iCalendar file; gives the exit status.
int invitation(const MeetingCount::Request &request, int lengthMinutes, const QString &text);

} // namespace MeetingPlanning
