// The counts and local times of a meeting's moment for the cities it
// joins: at once (--at), or once the moment has come (--until), so that
// "tempelo --until @750 && notify-send Meeting" reminds.
#pragma once

#include "countbasis.h"
#include "meeting.h"
#include "places.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace MeetingCount {

// One city a line is written for: a city of the table or a zone, as the
// Meet window lists it, or the saved location, whose clock is this
// computer's.
using City = Places::Place;

// The line when the user gives no format: "Sun 2027-03-28 20:00:00  Berlin,
// Europe  @750".
inline constexpr auto defaultFormat = QLatin1StringView("%a %d %t  %c, %C  @%b");

struct Request
{
    Meeting::When when;
    // The moment as the user typed it, to name it in a message.
    QString whenText;
    QString format = defaultFormat;
    // The first is the one the moment is read in.
    QList<City> cities;
    // The basis the moment's count is read on, and every line's count.
    CountBasis::Basis basis = CountBasis::Basis::Utc;
};

// One line for each city at the moment; gives the exit status.
int at(const Request &request);

// The moment until() waits for, in milliseconds since the epoch, from now:
// without a date, today's at the first city, or once today's has passed
// that of the first day whose moment is still to come
// (Meeting::nextMomentOf). Nothing, with the one line on standard error
// that says why, for a date that has passed or a moment no city's line can
// be written for or waited for.
std::optional<std::int64_t> nextMoment(const Request &request, std::int64_t now);

// Sleeps until the moment, then writes the lines as at() does; status 0.
// Without a date, the next such moment, as nextMoment finds it. A date that has passed is refused
// with 1. An end signal (SIGTERM, SIGINT, SIGHUP) ends it with 0: before
// the moment with no line, after it at once, even where the line waits for
// a reader that does not read.
int until(const Request &request);

} // namespace MeetingCount
