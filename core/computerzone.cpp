/*
 * Builds the sentence that tells a user how the computer's time zone departs from a chosen city's.
 * noteForCity takes the city's zone and offset from the table and hands them with the present
 * moment to mismatchNote, which gives nothing when both zones agree through the coming year.
 * Otherwise two gaps shape the wording: the standard offsets decide how many beats the count is
 * off, the present offsets what the clocks show. withNote joins the result to other text.
 */
#include "computerzone.h"

#include "daylengths.h"
#include "locations.h"
#include "numbers.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace ComputerZone {

namespace {

using DayLengths::secondsPerDay;

int offsetAt(const QTimeZone &zone, std::int64_t moment)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(moment, Qt::UTC));
}

// The smaller of a zone's offsets at noon UTC of 1 January and 1 July of
// the moment's year, as the clock takes the standard time.
int standardOffset(const QTimeZone &zone, std::int64_t moment)
{
    const int year = QDateTime::fromSecsSinceEpoch(moment, Qt::UTC).date().year();
    const auto noon = [&](int month) {
        return QDate(1970, 1, 1).daysTo(QDate(year, month, 1)) * secondsPerDay + secondsPerDay / 2;
    };
    return std::min(offsetAt(zone, noon(1)), offsetAt(zone, noon(7)));
}

// Whether two zones show the same time at every moment of the year from
// the moment on: at it, and at each change of either.
bool sameOffsetsAllYear(const QTimeZone &one, const QTimeZone &other, std::int64_t moment)
{
    const QDateTime from = QDateTime::fromSecsSinceEpoch(moment, Qt::UTC);
    const QDateTime to = from.addDays(366);
    if (offsetAt(one, moment) != offsetAt(other, moment))
        return false;
    // An offset holds from one change to the next, so agreement at the start and at each change of
    // either zone covers the whole span. Walking one zone's changes alone would miss a switch that
    // only the other makes.
    for (const QTimeZone *zone : {&one, &other}) {
        for (const QTimeZone::OffsetData &change : zone->transitions(from, to)) {
            if (one.offsetFromUtc(change.atUtc) != other.offsetFromUtc(change.atUtc))
                return false;
        }
    }
    return true;
}

// "UTC" for a zone that is UTC all year, whatever its name ("Etc/UTC",
// "Universal"); else its name in the tz database.
QString zoneName(const QTimeZone &zone, std::int64_t moment)
{
    if (sameOffsetsAllYear(zone, QTimeZone::utc(), moment))
        return u"UTC"_s;
    return QString::fromLatin1(zone.id());
}

// "an hour", "9 hours", "15 minutes", "5 hours and 30 minutes".
QString durationText(int minutes)
{
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    const QString hourText = hours == 1 ? u"an hour"_s : u"%1 hours"_s.arg(hours);
    const QString minuteText = rest == 1 ? u"a minute"_s : u"%1 minutes"_s.arg(rest);
    if (rest == 0)
        return hourText;
    if (hours == 0)
        return minuteText;
    return hourText + u" and "_s + minuteText;
}

const QString whatToDo = u"choose a city of this computer's time zone in Setup"_s;

} // namespace

std::optional<QString> mismatchNote(const QTimeZone &computer, const QTimeZone &city,
                                    const QString &cityName, double cityOffsetMinutes,
                                    std::int64_t moment)
{
    if (!computer.isValid() || !city.isValid() || sameOffsetsAllYear(computer, city, moment))
        return std::nullopt;
    const QString opening = u"This computer's clock is on %1"_s.arg(zoneName(computer, moment));
    // Both sides are standard offsets, so summer time does not move this gap: a computer at UTC+1
    // and a city at 0 minutes give 3600 seconds, and 3600 / 86.4 = 41.67 rounds to 42 beats.
    const double offSeconds = standardOffset(computer, moment) - cityOffsetMinutes * 60.0;
    const auto offBeats = Numbers::roundEven32(std::fabs(offSeconds) / DayLengths::secondsPerBeat);
    if (!offBeats || *offBeats == 0)
        return opening + u", whose summer time is not %1's: "_s.arg(cityName) + whatToDo;
    const QString beats = *offBeats == 1 ? u"a beat"_s : u"%1 beats"_s.arg(*offBeats);
    // These offsets include summer time, so they can agree while the count does not: a computer at
    // UTC+1 all year and a city at standard offset 0, now on summer time, show the same time but
    // stand 42 beats apart.
    const int ahead = offsetAt(city, moment) - offsetAt(computer, moment);
    if (ahead == 0) {
        return opening +
               u"; %1's clock shows the same time now, but the count is %2 off: "_s.arg(cityName,
                                                                                        beats) +
               whatToDo;
    }
    // One arg call fills all four places in a single pass, so a percent sign in a city's name is
    // not taken for a place to fill.
    return opening +
           u"; %1 is %2 %3, so the count is %4 off: "_s.arg(
               cityName, durationText(std::abs(ahead) / 60), ahead > 0 ? u"ahead"_s : u"behind"_s,
               beats) +
           whatToDo;
}

std::optional<QString> noteForCity(const QString &cityName)
{
    const auto row = Locations::cityRow(cityName);
    if (!row)
        return std::nullopt;
    const auto offset = Numbers::readNumber(row->offset);
    if (!offset)
        return std::nullopt;
    return mismatchNote(QTimeZone::systemTimeZone(), QTimeZone(row->timeZone), row->city, *offset,
                        QDateTime::currentSecsSinceEpoch());
}

QString withNote(const QString &text, const std::optional<QString> &note)
{
    if (!note)
        return text;
    return text.isEmpty() ? *note : text + u'\n' + *note;
}

} // namespace ComputerZone
