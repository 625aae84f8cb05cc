// The moment a meeting is set for, as people send it: "@750", "Sunday
// @750", "14:00 on the 28th". A count is read in a city's own frame, as its
// window counts; a wall time is that city's clock on its date. Read at a
// place (Places), it is the moment --at shows and, the next such moment,
// the one --until and --remind wait for.
#pragma once

#include "cityclock.h"
#include "countbasis.h"
#include "places.h"
#include "weekdaymoment.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <variant>

namespace Meeting {

// What a moment's text says, before it is read in a city's frame.
struct When
{
    // The date given; none for today, or for the next such moment.
    std::optional<QDate> date;
    // A count, in hundredths of a beat; none for a wall time.
    std::optional<std::int64_t> centibeats;
    // A wall time, in milliseconds from midnight.
    std::int64_t wallMilliseconds = 0;
    // The day named instead of a date ("sunday@750", "tomorrow 14:00").
    std::optional<WeekdayMoment::Day> day;
};

// Reads "@N", "HH:MM" or "HH:MM:SS", each with an optional date before it
// ("2027-03-28@750", "2027-03-28 14:00", "2027-03-28T14:00") or a day's
// name ("sunday@750", "sun 14:00", "tomorrow@750", "today 18:00"), whose
// count is one of its day, @0 to @999.99. N has an
// optional minus, digits and up to two decimals after a point (or the
// user's decimal separator), as far as a window counts. Nothing for any
// other text, an hour past 23 or a date no calendar has.
std::optional<When> readWhen(QStringView text);

// Why a text is no moment, as precisely as the text shows.
struct WhenFault
{
    enum class Reason {
        // None of the forms, nor near enough to one to say more.
        NotUnderstood,
        // Digits where an hour, a minute or a second goes, out of its range.
        NoSuchHour,
        NoSuchMinute,
        NoSuchSecond,
        // A date of the form YYYY-MM-DD that no calendar has.
        NoSuchYear,
        NoSuchMonth,
        NoSuchDay,
        // A count without its "@" ("750"), which reads as nothing else.
        BareCount,
        // A count beyond what a window counts, or with more than hundredths.
        CountOutOfRange,
        TooManyDecimals,
        // A word where a day's name goes that names none ("someday").
        NoSuchDayName,
        // A day's name with a count beyond its day ("friday@9999").
        CountBeyondDay,
        // A day's name and nothing after it ("tomorrow").
        DayWithoutTime,
    };
    Reason reason = Reason::NotUnderstood;
    // The field at fault as written ("25", "60", "13", "30", "32768"); for
    // a bare count, the text as it reads with the "@" ("@750"); the word
    // for a day's name.
    QString field;
    // The year and month of a day that does not exist.
    int year = 0;
    int month = 0;

    friend bool operator==(const WhenFault &, const WhenFault &) = default;
};

// The same reading as readWhen, with the reason when the text is no moment.
std::variant<When, WhenFault> readWhenOrFault(QStringView text);

// What is wrong, in a few words for the user: "25 is no hour; hours go from
// 0 to 23", "February 2027 has no 30th", "a count needs an @ before it:
// @750".
QString faultText(const WhenFault &fault);

// A city's frame: its clock and its offset in minutes east of UTC.
struct Frame
{
    const CityClock &clock;
    double offsetMinutes;
};

// The moment, in milliseconds since the epoch, that a When names on a date
// in a city's frame. A count N is the moment whose wall time there is N
// beats plus the offset plus the summer shift after midnight of the date,
// so that a count read off a window on its date gives back that moment.
//
// A count that the offset and the shift carry onto another day of the
// city's clock is read with that day's standard offset, as the window
// counts there: "2011-12-31@1100" in Moscow is @100 on 1 January 2012,
// whose standard offset is an hour more than 2011's. Where a change of the
// standard offset at New Year skips counts, the date's own standard offset
// reads them; where it shows them twice, the showing on the date given.
//
// An offset too far out for any count still gives a moment, one at which
// the city shows no count: lineFault refuses it.
std::int64_t momentOn(const When &when, QDate date, const Frame &frame);

// The moment, in milliseconds since the epoch, that a When names in the
// first place's frame, as --at reads it: on the date given, on the day
// named (a weekday whose moment has passed today is next week's) or,
// without either, on the first place's date at `now`, so many days later.
// A count is read on the basis: on Biel Mean Time, D@N is the moment a
// window there shows N on that basis. The Meet window's plan reads its
// moment so too.
std::int64_t momentOf(const When &when, const Places::Place &first, std::int64_t now,
                      int daysLater = 0, CountBasis::Basis basis = CountBasis::Basis::Utc);

// The moment a When next names from now, as --until and --remind wait for
// it: on the date given (which may have passed); without one, today's at
// the first place, or, once that has passed, that of the first day after
// it whose moment is still to come. A count carried far back of its day
// (@-5000 is five days before the day's midnight) is several days later. A
// day named is that day ("tomorrow@750"), a weekday's passed moment the
// next week's.
std::int64_t nextMomentOf(const When &when, const Places::Place &first, std::int64_t now,
                          CountBasis::Basis basis = CountBasis::Basis::Utc);

// The date a When names at the first place, as momentOf reads it before
// any days later: the date given, the day named, or the date there at
// `now`; a weekday whose moment has passed today is next week's. The clock
// is the first place's, as Places::clockOf gives it.
QDate dateOf(const When &when, const Places::Place &first, const CityClock &clock, std::int64_t now,
             CountBasis::Basis basis);

// Why a moment cannot be shown or waited for.
enum class MomentFault {
    // The city's clock and offset give no count then (an offset such as
    // 99999999 minutes, which no count comes from).
    NoCount,
    // The date the city's clock shows then cannot be written as YYYY-MM-DD.
    BeforeFirstDate,
    AfterLastDate,
    // Further ahead of now than a count of milliseconds in 64 bits
    // reaches, which no moment of the years 0001 to 9999 is: a moment
    // edited into the store by hand.
    TooFarAhead,
};

// The first and last dates a city's line is written for, as YYYY-MM-DD
// goes: the Meet window's range, its field's and its date picker's.
QDate firstDate();
QDate lastDate();

// Why a city's line at a moment, in milliseconds since the epoch, cannot
// be written; nothing when it can.
std::optional<MomentFault> lineFault(std::int64_t moment, const Frame &frame);

// Why a moment cannot be waited for from now, both in milliseconds since
// the epoch, with a city's line at its end; nothing when it can. Asked of
// every city before the wait, so that nothing waits for a line that cannot
// be written. The wait counts milliseconds, so every moment whose line can
// be written can be waited for from any now a clock shows.
std::optional<MomentFault> waitFault(std::int64_t moment, std::int64_t now, const Frame &frame);

// What is wrong, in a few words for the user: "the moment falls after
// 9999-12-31".
QString faultText(MomentFault fault);

} // namespace Meeting
