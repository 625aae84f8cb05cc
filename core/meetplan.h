// A meeting planned in one view: a moment, the cities it joins, and what
// each city's clock and window show then, as the Meet window lists it and
// one line for a chat gives it. The moment is read by the same rules as
// the terminal's --at, so the window and the terminal never disagree.
#pragma once

#include "cityclock.h"
#include "countbasis.h"
#include "meeting.h"
#include "places.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

namespace MeetPlan {

// What a city's clock and window show at the moment.
struct Row
{
    Places::Place place;
    // The wall clock's date and time of day there.
    QDate date;
    QTime time;
    // Days from the first city's date to this one's: +1, -1 or 0.
    int daysAfterFirst = 0;
    // Between 22:00 and 07:00 there.
    bool night = false;
    // The count a window there shows; none where the offset gives none.
    std::optional<std::int16_t> count;
    // For the city the moment is read in, where a wall time typed falls in
    // a switch of summer time: "clocks go forward at 02:00; 02:30 does not
    // exist, 03:30 is meant" (the hour skipped, read on the shift before),
    // "02:30 happens twice; the first is meant" (the hour shown twice, read
    // as its first showing). Empty otherwise.
    QString shiftNote;
    // Why the row cannot be shown; then only place holds.
    std::optional<Meeting::MomentFault> fault;
};

struct Plan
{
    // Milliseconds since the epoch.
    std::int64_t moment = 0;
    // The basis every count of the plan is on.
    CountBasis::Basis basis = CountBasis::Basis::Utc;
    // The count the whole world shares then on the basis, in hundredths, 0
    // to 99999, with the date it falls on there (UTC's, or Biel Mean
    // Time's), and the UTC time, which no basis changes.
    std::int64_t sharedCentibeats = 0;
    QDate sharedDate;
    QTime utcTime;
    // One row for each place, in the order given.
    QList<Row> rows;
};

// The plan of a moment in milliseconds since the epoch, every count on the
// basis; no row holds a shift note. The shared count is there without
// places too.
Plan planAt(std::int64_t moment, const QList<Places::Place> &places,
            CountBasis::Basis basis = CountBasis::Basis::Utc);

// The plan of a moment as typed, read in the first place's frame, on the
// date given or, without one, on the first place's date at `now`
// (milliseconds since the epoch), as Meeting::momentOf reads it, every count on the
// basis. Places must not be empty; without any the plan holds no rows.
Plan planFor(const Meeting::When &when, const QList<Places::Place> &places, std::int64_t now,
             CountBasis::Basis basis = CountBasis::Basis::Utc);

// "2027-03-28@750 · 18:00 UTC": the moment as the one count the world
// shares, above the rows; on Biel Mean Time the basis is named after the
// count ("2027-03-28@750 BMT · 17:00 UTC"), so that nobody reads it on UTC. The count has three
// digits as %w writes it
// ("@042"), and the hundredths of %W only where they are not whole
// ("@750.50"), so that the text is one --at reads back in UTC; the UTC
// time is to the minute, as the rows' times are in the copy line.
QString sharedText(const Plan &plan);

// "+1 day", "-1 day", or nothing; "-2 days" where the cities lie more than
// a day apart (Kiritimati's 00:30 on Monday is Pago Pago's 23:30 on
// Saturday).
QString dayText(int daysAfterFirst);

// One line for a chat: "2027-03-28@750 (18:00 UTC): Berlin Sun 20:00 ·
// New York Sun 14:00 · Sydney Mon 05:00 (+1 day)", the basis named as in
// sharedText ("2027-03-28@750 BMT (17:00 UTC): ..."), the weekday short in
// the user's language as %a writes it; a city whose row cannot be shown
// says why in brackets.
QString copyLine(const Plan &plan);

// The moment's text a step later or earlier, in beats and days, in the
// first place's frame: "2027-03-28@751" after "2027-03-28@750" or after
// "2027-03-28 20:00" in Berlin, always with the date there, the count in
// hundredths where it has any. A day is 1000 beats, so that the count stays
// across a switch of summer time. The field shows it after Up, Down, Page
// Up and Page Down.
QString steppedText(const Plan &plan, int beats, int days);

// A step from the plan's moment: its text, as steppedText gives it, and
// where the step would pass the first or the last moment a line is written
// for in the first place (the first millisecond of its 0001-01-01, the last
// of its 9999-12-31), the end it stopped at instead.
struct Step
{
    QString text;
    std::optional<Meeting::MomentFault> stoppedAt;
};
Step stepped(const Plan &plan, int beats, int days);

// What the window says at an end a step stopped at: "Steps stop here: the
// moment falls after 9999-12-31."
QString stepEndText(Meeting::MomentFault end);

} // namespace MeetPlan
