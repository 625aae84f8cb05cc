#include "meetplan.h"

#include "daylengths.h"
#include "numbers.h"
#include "timetext.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace MeetPlan {

namespace {

using DayLengths::millisecondsPerBeat;
using DayLengths::millisecondsPerDay;

std::int64_t secondOf(std::int64_t moment)
{
    return Numbers::floorDivide(moment, 1000);
}

Clock::Reading readingOf(const CityClock &clock, std::int64_t moment)
{
    return clock.readingAt(std::time_t(secondOf(moment)));
}

// YYYY-MM-DD, past 9999 too: the world's date of a moment that some
// city's clock still shows on 31 December 9999; and before 0001, where a
// city's clock shows 1 January 0001 on the world's 31 December of the year
// before, which ISO 8601 calls 0000 (and QDate -1, having no year 0).
QString dateText(QDate date)
{
    const auto twoDigits = [](int value) { return QString::number(value).rightJustified(2, u'0'); };
    const int year = date.year() < 0 ? date.year() + 1 : date.year();
    const QString yearText = QString::number(std::abs(year)).rightJustified(4, u'0');
    return (year < 0 ? u'-' + yearText : yearText) + u'-' + twoDigits(date.month()) + u'-' +
           twoDigits(date.day());
}

// The milliseconds a reading's wall clock stands at, counted from the epoch
// as if the wall time were UTC.
std::int64_t wallAsUtcOf(const Clock::Reading &reading)
{
    return QDate(1970, 1, 1).daysTo(reading.date) * millisecondsPerDay +
           reading.timeOfDay.msecsSinceStartOfDay();
}

// The wall time at which the clock moved forward to the offset it shows at
// a moment, from the offset before: the switch lies within the time
// skipped before the moment, found to the second.
QTime switchTimeBefore(const CityClock &clock, std::int64_t moment, std::int64_t offsetBefore)
{
    const auto offsetAt = [&](std::int64_t at) {
        return wallAsUtcOf(readingOf(clock, at)) - secondOf(at) * 1000;
    };
    const std::int64_t offsetAfter = offsetAt(moment);
    std::int64_t early = moment - (offsetAfter - offsetBefore);
    std::int64_t late = moment;
    while (late - early > 1000) {
        const std::int64_t middle = early + (late - early) / 2;
        if (offsetAt(middle) == offsetAfter)
            late = middle;
        else
            early = middle;
    }
    const std::int64_t wall = secondOf(late) * 1000 + offsetBefore;
    return QTime::fromMSecsSinceStartOfDay(
        int(wall - Numbers::floorDivide(wall, millisecondsPerDay) * millisecondsPerDay));
}

// Where a wall time typed in the first city falls in a switch of summer
// time: skipped ("clocks go forward at 02:00; 02:30 does not exist, 03:30
// is meant"), or shown twice ("02:30 happens twice; the first is meant").
// The moment is its reading on the date.
QString shiftNoteOf(const Meeting::When &when, QDate date, const CityClock &clock,
                    std::int64_t moment)
{
    if (when.centibeats)
        return {};
    const QTime typed = QTime::fromMSecsSinceStartOfDay(int(when.wallMilliseconds));
    // "02:30", or "02:30:15" where it has seconds.
    const QString typedText = TimeText::minutesOrSeconds(typed);
    const Clock::Reading shown = readingOf(clock, moment);
    const std::int64_t wallAsUtc =
        QDate(1970, 1, 1).daysTo(date) * millisecondsPerDay + when.wallMilliseconds;
    if (shown.date != date ||
        shown.timeOfDay.msecsSinceStartOfDay() / 1000 != typed.msecsSinceStartOfDay() / 1000) {
        const QTime switched = switchTimeBefore(clock, moment, wallAsUtc - moment);
        const QString meant = TimeText::minutesOrSeconds(shown.timeOfDay);
        return u"clocks go forward at %1; %2 does not exist, %3 is meant"_s.arg(
            TimeText::minutes(switched), typedText, meant);
    }
    // The same wall time an offset's difference later is its second showing.
    const std::int64_t halfDay = millisecondsPerDay / 2;
    for (const std::int64_t around : {moment - halfDay, moment + halfDay}) {
        const Clock::Reading there = readingOf(clock, around);
        const int offset = clock.standardOffset(there.date.year()) + there.summerShiftSeconds;
        const std::int64_t other = wallAsUtc - std::int64_t(offset) * 1000;
        if (other <= moment)
            continue;
        const Clock::Reading again = readingOf(clock, other);
        if (again.date == date &&
            again.timeOfDay.msecsSinceStartOfDay() / 1000 == typed.msecsSinceStartOfDay() / 1000)
            return u"%1 happens twice; the first is meant"_s.arg(typedText);
    }
    return {};
}

Row rowAt(const Places::Place &place, std::int64_t moment, CountBasis::Basis basis)
{
    Row row;
    row.place = place;
    const CityClock clock = Places::clockOf(place);
    const double offsetMinutes = Places::offsetMinutesAt(place, moment);
    row.fault =
        Meeting::lineFault(moment, {clock, CountBasis::countingOffset(offsetMinutes, basis)});
    if (row.fault)
        return row;
    const Clock::Reading reading = readingOf(clock, moment);
    row.date = reading.date;
    row.time = reading.timeOfDay;
    row.night = row.time >= QTime(22, 0) || row.time < QTime(7, 0);
    // A meeting's moment is to the millisecond: @751 begins 0.4 s into a
    // second.
    row.count = CountBasis::countOfDayAt(
        reading.timeOfDay.hour(), reading.timeOfDay.minute(), reading.timeOfDay.second(),
        int(moment - secondOf(moment) * 1000), offsetMinutes, reading.summerShiftSeconds, basis);
    return row;
}

using CountBasis::Rounding;

// The first place's count at a moment, in hundredths, with the date its
// clock shows: the text a step leaves in the field.
QString frameText(const Places::Place &place, std::int64_t moment, CountBasis::Basis basis,
                  Rounding rounding = Rounding::Usual)
{
    const CityClock clock = Places::clockOf(place);
    const Clock::Reading reading = readingOf(clock, moment);
    const std::int64_t sinceMidnight =
        std::int64_t(reading.timeOfDay.msecsSinceStartOfDay()) + (moment - secondOf(moment) * 1000);
    const double offsetMinutes = CountBasis::countingOffset(
        Places::offsetMinutesOn(place, clock, reading.date.year()), basis);
    const std::int64_t counted = sinceMidnight - std::int64_t(reading.summerShiftSeconds) * 1000 -
                                 std::llround(offsetMinutes * 60'000.0);
    const CountBasis::DayCentibeats count = CountBasis::centibeatsOfDay(counted, basis, rounding);
    return TimeText::date(reading.date.addDays(count.daysCarried)) + u'@' +
           Numbers::centibeatText(count.centibeats, 1);
}

// "2027-03-28@750", or "2027-03-28@750 BMT" on Biel Mean Time.
QString sharedCountText(const Plan &plan)
{
    const QString count =
        dateText(plan.sharedDate) + u'@' + Numbers::centibeatText(plan.sharedCentibeats, 3);
    return plan.basis == CountBasis::Basis::BielMeanTime ? count + u" BMT"_s : count;
}

} // namespace

Plan planAt(std::int64_t moment, const QList<Places::Place> &places, CountBasis::Basis basis)
{
    Plan plan;
    plan.basis = basis;
    plan.moment = moment;
    plan.sharedCentibeats = CountBasis::sharedCentibeats(plan.moment, basis);
    const auto dayOf = [](std::int64_t at) { return Numbers::floorDivide(at, millisecondsPerDay); };
    plan.utcTime =
        QTime::fromMSecsSinceStartOfDay(int(plan.moment - dayOf(plan.moment) * millisecondsPerDay));
    // The day the shared count is on is the basis's own, and its last half
    // hundredth rounds to the next day's 0.
    const std::int64_t counted = CountBasis::countedMoment(plan.moment, basis);
    const std::int64_t intoDay = counted - dayOf(counted) * millisecondsPerDay;
    const bool roundedToNextDay = plan.sharedCentibeats == 0 && intoDay > millisecondsPerDay / 2;
    plan.sharedDate = QDate(1970, 1, 1).addDays(dayOf(counted) + (roundedToNextDay ? 1 : 0));
    plan.rows.reserve(places.size());
    for (const Places::Place &place : places)
        plan.rows.append(rowAt(place, plan.moment, basis));
    if (plan.rows.isEmpty() || plan.rows.constFirst().fault)
        return plan;
    const QDate firstDate = plan.rows.constFirst().date;
    for (Row &row : plan.rows) {
        if (!row.fault)
            row.daysAfterFirst = int(firstDate.daysTo(row.date));
    }
    return plan;
}

Plan planFor(const Meeting::When &when, const QList<Places::Place> &places, std::int64_t now,
             CountBasis::Basis basis)
{
    if (places.isEmpty()) {
        Plan plan;
        plan.basis = basis;
        return plan;
    }
    const Places::Place &first = places.constFirst();
    Plan plan = planAt(Meeting::momentOf(when, first, now, 0, basis), places, basis);
    Row &firstRow = plan.rows.first();
    if (!firstRow.fault) {
        const CityClock clock = Places::clockOf(first);
        firstRow.shiftNote =
            shiftNoteOf(when, Meeting::dateOf(when, first, clock, now, basis), clock, plan.moment);
    }
    return plan;
}

QString sharedText(const Plan &plan)
{
    return sharedCountText(plan) + u" · "_s + TimeText::minutes(plan.utcTime) + u" UTC"_s;
}

QString dayText(int daysAfterFirst)
{
    if (daysAfterFirst == 0)
        return {};
    const QString sign = daysAfterFirst > 0 ? u"+"_s : u"-"_s;
    const int days = std::abs(daysAfterFirst);
    return sign + QString::number(days) + (days == 1 ? u" day"_s : u" days"_s);
}

QString copyLine(const Plan &plan)
{
    QStringList cities;
    for (const Row &row : plan.rows) {
        QString city = row.place.name;
        if (row.fault) {
            cities.append(city + u" ("_s + Meeting::faultText(*row.fault) + u')');
            continue;
        }
        city += u' ' + TimeText::weekdayAndMinutes(row.date, row.time);
        if (row.daysAfterFirst != 0)
            city += u" ("_s + dayText(row.daysAfterFirst) + u')';
        cities.append(city);
    }
    return sharedCountText(plan) + u" ("_s + TimeText::minutes(plan.utcTime) + u" UTC): "_s +
           cities.join(u" · "_s);
}

Step stepped(const Plan &plan, int beats, int days)
{
    if (plan.rows.isEmpty())
        return {};
    const Places::Place &first = plan.rows.constFirst().place;
    const std::int64_t moment = plan.moment + std::int64_t(beats) * millisecondsPerBeat +
                                std::int64_t(days) * millisecondsPerDay;
    const CityClock clock = Places::clockOf(first);
    const std::int64_t earliest = clock.momentOfWallTime(Meeting::firstDate(), 0);
    const std::int64_t latest = clock.momentOfWallTime(Meeting::lastDate(), millisecondsPerDay - 1);
    if (moment < earliest)
        return {frameText(first, earliest, plan.basis, Rounding::Up),
                Meeting::MomentFault::BeforeFirstDate};
    if (moment > latest)
        return {frameText(first, latest, plan.basis, Rounding::Down),
                Meeting::MomentFault::AfterLastDate};
    return {frameText(first, moment, plan.basis), std::nullopt};
}

QString steppedText(const Plan &plan, int beats, int days)
{
    return stepped(plan, beats, days).text;
}

QString stepEndText(Meeting::MomentFault end)
{
    return u"Steps stop here: "_s + Meeting::faultText(end) + u'.';
}

} // namespace MeetPlan
