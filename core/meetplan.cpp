#include "meetplan.h"

#include "locations.h"
#include "numbers.h"
#include "timetext.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace MeetPlan {

namespace {

constexpr std::int64_t millisecondsPerDay = 86'400'000;
constexpr std::int64_t millisecondsPerBeat = 86'400;

// The tz database's regions of places; its other names ("Etc/GMT+5",
// "US/Eastern", "SystemV/EST5") are no city anyone meets in.
const QStringList &regions()
{
    static const QStringList names = {u"Africa"_s, u"America"_s,  u"Antarctica"_s, u"Arctic"_s,
                                      u"Asia"_s,   u"Atlantic"_s, u"Australia"_s,  u"Europe"_s,
                                      u"Indian"_s, u"Pacific"_s};
    return names;
}

// "Buenos Aires" of "America/Argentina/Buenos_Aires".
QString cityPart(const QByteArray &zone)
{
    return QString::fromLatin1(zone.sliced(zone.lastIndexOf('/') + 1)).replace(u'_', u' ');
}

QString regionOf(const QByteArray &zone)
{
    return QString::fromLatin1(zone.first(zone.indexOf('/')));
}

// The zones this computer holds, by whole name and by city part, read
// once: the Meet window's completer asks at every key.
struct Zones
{
    QSet<QByteArray> ids;
    QHash<QString, QByteArray> byCity;
    // The city parts that name no city of the table, in the list's order.
    QStringList cityNames;
};

// Where two zones share a city part (a computer may list an old name such
// as America/Buenos_Aires beside America/Argentina/Buenos_Aires), the name
// with more parts is the tz database's newer one and wins; of two as long,
// the first in the alphabet, so that every computer picks the same.
bool takesTheCityPart(const QByteArray &zone, const QByteArray &other)
{
    const auto parts = [](const QByteArray &id) { return id.count('/'); };
    return parts(zone) != parts(other) ? parts(zone) > parts(other) : zone < other;
}

const Zones &zones()
{
    static const Zones held = [] {
        Zones read;
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            const qsizetype slash = id.indexOf('/');
            if (slash <= 0 || slash == id.size() - 1 || !regions().contains(regionOf(id)))
                continue;
            read.ids.insert(id);
            const QString city = cityPart(id);
            const auto taken = read.byCity.constFind(city);
            if (taken == read.byCity.constEnd() || takesTheCityPart(id, *taken))
                read.byCity.insert(city, id);
        }
        for (auto each = read.byCity.cbegin(); each != read.byCity.cend(); ++each) {
            if (!Locations::cityRow(each.key()))
                read.cityNames.append(each.key());
        }
        std::sort(read.cityNames.begin(), read.cityNames.end(),
                  [](const QString &a, const QString &b) { return Locations::comesBefore(a, b); });
        return read;
    }();
    return held;
}

// "Ukraine" of "Europe/Kyiv", as the tz database's own tables give the
// zone's country; the region of its name where they give none
// ("Antarctica/Troll" has one, "Etc" zones are no places).
QString countryOf(const QByteArray &zone)
{
    const QLocale::Territory territory = QTimeZone(zone).territory();
    if (territory == QLocale::AnyTerritory)
        return regionOf(zone);
    return QLocale::territoryToString(territory);
}

// A zone listed but whose rules are missing (a stripped tz database) would
// count as UTC under the city's name. Asked of the one zone named, not of
// all of them when the list is read: that would read every zone's rules.
std::optional<Place> zonePlace(const QByteArray &zone)
{
    if (!CityClock::ofInstalledZone(zone))
        return std::nullopt;
    return Place{cityPart(zone), countryOf(zone), zone, std::nullopt};
}

std::int64_t secondOf(std::int64_t moment)
{
    return Numbers::floorDivide(moment, 1000);
}

Clock::Reading readingOf(const CityClock &clock, std::int64_t moment)
{
    return clock.readingAt(std::time_t(secondOf(moment)));
}

double offsetMinutesOn(const Place &place, const CityClock &clock, int year)
{
    return place.tableOffset.value_or(clock.standardOffset(year) / 60.0);
}

// "750", "-250", "750.50": a count as readWhen takes it back, with the
// hundredths only where it has any.
QString centibeatText(std::int64_t centibeats, int wholeDigits)
{
    const std::int64_t magnitude = centibeats < 0 ? -centibeats : centibeats;
    QString text = Numbers::numberText(magnitude / 100).rightJustified(wholeDigits, u'0');
    if (magnitude % 100 != 0)
        text += u'.' + Numbers::numberText(magnitude % 100).rightJustified(2, u'0');
    return centibeats < 0 ? u'-' + text : text;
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

Row rowAt(const Place &place, std::int64_t moment, CountBasis::Basis basis)
{
    Row row;
    row.place = place;
    const CityClock clock = clockOf(place);
    const double offsetMinutes = offsetMinutesAt(place, moment);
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
QString frameText(const Place &place, std::int64_t moment, CountBasis::Basis basis,
                  Rounding rounding = Rounding::Usual)
{
    const CityClock clock = clockOf(place);
    const Clock::Reading reading = readingOf(clock, moment);
    const std::int64_t sinceMidnight =
        std::int64_t(reading.timeOfDay.msecsSinceStartOfDay()) + (moment - secondOf(moment) * 1000);
    const double offsetMinutes =
        CountBasis::countingOffset(offsetMinutesOn(place, clock, reading.date.year()), basis);
    const std::int64_t counted = sinceMidnight - std::int64_t(reading.summerShiftSeconds) * 1000 -
                                 std::llround(offsetMinutes * 60'000.0);
    const CountBasis::DayCentibeats count = CountBasis::centibeatsOfDay(counted, basis, rounding);
    return TimeText::date(reading.date.addDays(count.daysCarried)) + u'@' +
           centibeatText(count.centibeats, 1);
}

std::int64_t momentIn(const Meeting::When &when, const Place &first, const CityClock &clock,
                      QDate date, CountBasis::Basis basis)
{
    const double offset =
        CountBasis::countingOffset(offsetMinutesOn(first, clock, date.year()), basis);
    return Meeting::momentOn(when, date, {clock, offset});
}

// The date a moment's text names at the first place: the date given, the
// day named, or the date there at `now`. A weekday whose moment has passed
// today is next week's.
QDate dateOf(const Meeting::When &when, const Place &first, const CityClock &clock,
             std::int64_t now, CountBasis::Basis basis)
{
    if (when.date)
        return *when.date;
    const QDate today = readingOf(clock, now).date;
    if (!when.day)
        return today;
    const QDate date = WeekdayMoment::firstDate(*when.day, today);
    const bool weekday = when.day->kind == WeekdayMoment::Day::Kind::Weekday;
    if (weekday && date == today && momentIn(when, first, clock, date, basis) < now)
        return date.addDays(7);
    return date;
}

// "2027-03-28@750", or "2027-03-28@750 BMT" on Biel Mean Time.
QString sharedCountText(const Plan &plan)
{
    const QString count =
        dateText(plan.sharedDate) + u'@' + centibeatText(plan.sharedCentibeats, 3);
    return plan.basis == CountBasis::Basis::BielMeanTime ? count + u" BMT"_s : count;
}

} // namespace

std::optional<Place> placeNamed(QStringView name)
{
    if (const auto row = Locations::cityRow(name))
        return Place{row->city, row->continent, row->timeZone, Numbers::readNumber(row->offset)};
    const Zones &held = zones();
    const QByteArray id = name.toLatin1();
    if (held.ids.contains(id) && QString::fromLatin1(id) == name)
        return zonePlace(id);
    if (const auto zone = held.byCity.constFind(name.toString()); zone != held.byCity.constEnd())
        return zonePlace(*zone);
    return std::nullopt;
}

std::optional<QByteArray> missingZoneNamed(QStringView name)
{
    if (Locations::cityRow(name))
        return std::nullopt;
    const Zones &held = zones();
    QByteArray id = name.toLatin1();
    if (!held.ids.contains(id) || QString::fromLatin1(id) != name) {
        const auto zone = held.byCity.constFind(name.toString());
        if (zone == held.byCity.constEnd())
            return std::nullopt;
        id = *zone;
    }
    if (CityClock::ofInstalledZone(id))
        return std::nullopt;
    return id;
}

QStringList placeNames()
{
    QStringList names = zones().cityNames;
    for (const QString &continent : Locations::continentNames())
        names += *Locations::cityList(continent);
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return Locations::comesBefore(a, b); });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QStringList zoneNames()
{
    QStringList names;
    names.reserve(zones().ids.size());
    for (const QByteArray &id : zones().ids)
        names.append(QString::fromLatin1(id));
    names.sort();
    return names;
}

QStringList nearestNames(QStringView name)
{
    const QStringList nearest = Locations::nearestCities(name);
    if (!nearest.isEmpty())
        return nearest;
    for (const QString &city : zones().cityNames) {
        if (city.compare(name, Qt::CaseInsensitive) == 0)
            return {city};
    }
    for (const QByteArray &id : zones().ids) {
        const QString whole = QString::fromLatin1(id);
        if (whole.compare(name, Qt::CaseInsensitive) == 0)
            return {whole};
    }
    return {};
}

CityClock clockOf(const Place &place)
{
    return place.timeZone.isEmpty() ? CityClock::ofComputer() : CityClock(place.timeZone);
}

double offsetMinutesAt(const Place &place, std::int64_t moment)
{
    if (place.tableOffset)
        return *place.tableOffset;
    const CityClock clock = clockOf(place);
    return offsetMinutesOn(place, clock, readingOf(clock, moment).date.year());
}

std::int64_t momentOf(const Meeting::When &when, const Place &first, std::int64_t now,
                      int daysLater, CountBasis::Basis basis)
{
    const CityClock clock = clockOf(first);
    const QDate date = dateOf(when, first, clock, now, basis).addDays(when.date ? 0 : daysLater);
    return momentIn(when, first, clock, date, basis);
}

std::int64_t nextMomentOf(const Meeting::When &when, const Place &first, std::int64_t now,
                          CountBasis::Basis basis)
{
    std::int64_t moment = momentOf(when, first, now, 0, basis);
    if (when.date || moment > now)
        return moment;
    // A day named is that day: today's and tomorrow's stay as they are (a
    // moment that has passed), a weekday's comes a week later.
    if (when.day) {
        if (when.day->kind != WeekdayMoment::Day::Kind::Weekday)
            return moment;
        for (int weeks = 1; moment <= now && weeks <= 10; ++weeks)
            moment = momentOf(when, first, now, 7 * weeks, basis);
        return moment;
    }
    // A count of at most 32767 beats, either way, lies within 34 days of
    // its day's midnight: the day after those has its moment ahead.
    constexpr int furthestDays = 2 * 34;
    for (int days = 1; moment <= now && days <= furthestDays; ++days)
        moment = momentOf(when, first, now, days, basis);
    return moment;
}

Plan planAt(std::int64_t moment, const QList<Place> &places, CountBasis::Basis basis)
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
    for (const Place &place : places)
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

Plan planFor(const Meeting::When &when, const QList<Place> &places, std::int64_t now,
             CountBasis::Basis basis)
{
    if (places.isEmpty()) {
        Plan plan;
        plan.basis = basis;
        return plan;
    }
    const Place &first = places.constFirst();
    Plan plan = planAt(momentOf(when, first, now, 0, basis), places, basis);
    Row &firstRow = plan.rows.first();
    if (!firstRow.fault) {
        const CityClock clock = clockOf(first);
        firstRow.shiftNote =
            shiftNoteOf(when, dateOf(when, first, clock, now, basis), clock, plan.moment);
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
    const Place &first = plan.rows.constFirst().place;
    const std::int64_t moment = plan.moment + std::int64_t(beats) * millisecondsPerBeat +
                                std::int64_t(days) * millisecondsPerDay;
    const CityClock clock = clockOf(first);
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

QList<Place> savedPlaces(const QString &savedText, const Place &savedLocation)
{
    if (savedText.isEmpty())
        return {savedLocation};
    QList<Place> places;
    for (const QString &name : savedText.split(savedSeparator)) {
        const auto place =
            name == savedLocation.name ? std::optional(savedLocation) : placeNamed(name);
        if (!place)
            return {savedLocation};
        if (!places.contains(*place))
            places.append(*place);
    }
    return places;
}

QString savedText(const QList<Place> &places)
{
    QStringList names;
    for (const Place &place : places) {
        // A zone is kept by its whole name: its city part may be a table
        // city's name too ("Europe/Berlin"), or another zone's elsewhere.
        const bool zone = !place.timeZone.isEmpty() && !place.tableOffset;
        names.append(zone ? QString::fromLatin1(place.timeZone) : place.name);
    }
    return names.join(savedSeparator);
}

} // namespace MeetPlan
