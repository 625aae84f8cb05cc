// A meeting planned in one view: a moment, the cities it joins, and what
// each city's clock and window show then, as the Meet window lists it and
// one line for a chat gives it. The moment is read by the same rules as
// the terminal's --at, so the window and the terminal never disagree.
#pragma once

#include "cityclock.h"
#include "countbasis.h"
#include "meeting.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <cstdint>
#include <optional>

namespace MeetPlan {

// A place a meeting joins: a city of the table, counted on the table's
// offset, or a zone of the tz database named by its city part ("Kyiv",
// "Buenos Aires") or whole ("Europe/Kyiv"), counted on its standard offset
// as a table city is on its own.
struct Place
{
    // As the list shows it: "Berlin", "Kyiv", "Buenos Aires".
    QString name;
    // The table's continent, or the zone's country as the tz database's
    // tables give it ("Ukraine", "Uruguay"), else its region ("Europe").
    QString region;
    // The tz database's zone; empty for the saved location, counted by
    // this computer's clock as the main window counts it.
    QByteArray timeZone;
    // The table's offset in minutes east of UTC; none for a zone, whose
    // standard offset in the year of the moment counts.
    std::optional<double> tableOffset;

    friend bool operator==(const Place &, const Place &) = default;
};

// The place a name stands for: a city of the table first, then a zone by
// its whole name, then by its city part (a space for the zone's "_");
// nothing for any other name, nor a zone this computer does not hold.
std::optional<Place> placeNamed(QStringView name);

// The zone a name stands for, by its whole name or its city part, that the
// computer lists but whose rules are missing (a stripped tz database), which
// placeNamed refuses; nothing for any other name.
std::optional<QByteArray> missingZoneNamed(QStringView name);

// Every name placeNamed takes by a city: the table's cities and the city
// parts of the zones the computer lists, each once, in the order the city
// list shows names in. A zone listed whose rules are missing is among
// them, and placeNamed refuses it.
QStringList placeNames();

// The whole names of the zones the computer lists ("Europe/Kyiv"), which
// placeNamed takes too, in the order of the alphabet.
QStringList zoneNames();

// For a name that is no place, the names nearest it, best first, for "did
// you mean": the table's cities as Locations::nearestCities finds them,
// else a zone's city part or whole name that differs from it in case alone.
QStringList nearestNames(QStringView name);

// The clock a place is counted by: its zone's, or this computer's for the
// saved location.
CityClock clockOf(const Place &place);

// A place's offset in minutes east of UTC at a moment, in milliseconds since
// the epoch: the table's, or the zone's standard offset in the year its
// clock shows then.
double offsetMinutesAt(const Place &place, std::int64_t moment);

// The moment, in milliseconds since the epoch, that a When names in the
// first place's frame, as --at reads it: on the date given, on the day
// named (a weekday whose moment has passed today is next week's) or,
// without either, on the first place's date at `now`, so many days later. A count is read
// on the basis: on Biel Mean Time, D@N is the moment a window there shows
// N on that basis.
std::int64_t momentOf(const Meeting::When &when, const Place &first, std::int64_t now,
                      int daysLater = 0, CountBasis::Basis basis = CountBasis::Basis::Utc);

// The moment a When next names from now, as --until and --remind wait for
// it: on the date given (which may have passed); without one, today's at
// the first place, or, once that has passed, that of the first day after
// it whose moment is still to come. A count carried far back of its day
// (@-5000 is five days before the day's midnight) is several days later. A
// day named is that day ("tomorrow@750"), a weekday's passed moment the
// next week's.
std::int64_t nextMomentOf(const Meeting::When &when, const Place &first, std::int64_t now,
                          CountBasis::Basis basis = CountBasis::Basis::Utc);

// What a city's clock and window show at the moment.
struct Row
{
    Place place;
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
Plan planAt(std::int64_t moment, const QList<Place> &places,
            CountBasis::Basis basis = CountBasis::Basis::Utc);

// The plan of a moment as typed, read in the first place's frame, on the
// date given or, without one, on the first place's date at `now`
// (milliseconds since the epoch), as momentOf reads it, every count on the
// basis. Places must not be empty; without any the plan holds no rows.
Plan planFor(const Meeting::When &when, const QList<Place> &places, std::int64_t now,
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

// The places last used in the Meet window, as saved; the saved location's
// city alone where nothing is saved or any name saved is no longer a place
// (a zone gone from the computer's tz database). A name saved that is the
// saved location's city is the saved location, counted by this computer's
// clock as the main window counts it. A place saved twice counts once.
QList<Place> savedPlaces(const QString &savedText, const Place &savedLocation);
// The text that keeps them, under SettingsStore::meetKey: their names
// joined by savedSeparator, a zone by its whole name ("Europe/Kyiv"), the
// first the city the moment is read in.
QString savedText(const QList<Place> &places);
// No city of the table nor any zone's name holds it.
inline constexpr QChar savedSeparator = u'|';

} // namespace MeetPlan
