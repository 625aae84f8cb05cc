#include "meeting.h"

#include "daylengths.h"
#include "numbers.h"
#include "timetext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Meeting {

namespace {

using Reason = WhenFault::Reason;

WhenFault faultOf(Reason reason, QStringView field = {})
{
    return {reason, field.toString()};
}

std::variant<std::int64_t, WhenFault> readCount(QStringView text)
{
    const QStringView written = text;
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.sliced(1);
    const QString decimalPoint = Numbers::systemDecimalPoint();
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.indexOf(decimalPoint);
    const QStringView whole = point < 0 ? text : text.first(point);
    const QStringView fraction = point < 0 ? QStringView() : text.sliced(point + 1);
    if (whole.isEmpty() || (point >= 0 && fraction.isEmpty()) || !Numbers::allDigits(whole) ||
        !Numbers::allDigits(fraction))
        return faultOf(Reason::NotUnderstood);
    // A window counts within 16 bits: five digits at most.
    constexpr std::int64_t farthest = 32767 * 100;
    if (whole.size() > 5 || *Numbers::digitsValue(whole, whole.size()) * 100 > farthest)
        return faultOf(Reason::CountOutOfRange, written);
    if (fraction.size() > 2)
        return faultOf(Reason::TooManyDecimals, written);
    const int hundredths =
        fraction.isEmpty() ? 0 : *Numbers::digitsValue(fraction, fraction.size());
    const std::int64_t value = std::int64_t(*Numbers::digitsValue(whole, whole.size())) * 100 +
                               hundredths * (fraction.size() == 1 ? 10 : 1);
    if (value > farthest)
        return faultOf(Reason::CountOutOfRange, written);
    return negative ? -value : value;
}

std::variant<std::int64_t, WhenFault> readWallTime(QStringView text)
{
    if (text.size() != 5 && text.size() != 8)
        return faultOf(Reason::NotUnderstood);
    if (text[2] != u':' || (text.size() == 8 && text[5] != u':'))
        return faultOf(Reason::NotUnderstood);
    const auto hours = Numbers::digitsValue(text.first(2), 2);
    const auto minutes = Numbers::digitsValue(text.sliced(3, 2), 2);
    const auto seconds =
        text.size() == 8 ? Numbers::digitsValue(text.sliced(6, 2), 2) : std::optional(0);
    if (!hours || !minutes || !seconds)
        return faultOf(Reason::NotUnderstood);
    if (*hours > 23)
        return faultOf(Reason::NoSuchHour, text.first(2));
    if (*minutes > 59)
        return faultOf(Reason::NoSuchMinute, text.sliced(3, 2));
    if (*seconds > 59)
        return faultOf(Reason::NoSuchSecond, text.sliced(6, 2));
    return ((std::int64_t(*hours) * 60 + *minutes) * 60 + *seconds) * 1000;
}

std::variant<QDate, WhenFault> readDate(QStringView date)
{
    if (date[4] != u'-' || date[7] != u'-')
        return faultOf(Reason::NotUnderstood);
    const auto year = Numbers::digitsValue(date.first(4), 4);
    const auto month = Numbers::digitsValue(date.sliced(5, 2), 2);
    const auto day = Numbers::digitsValue(date.sliced(8, 2), 2);
    if (!year || !month || !day)
        return faultOf(Reason::NotUnderstood);
    if (*year == 0)
        return faultOf(Reason::NoSuchYear, date.first(4));
    if (*month < 1 || *month > 12)
        return faultOf(Reason::NoSuchMonth, date.sliced(5, 2));
    if (!QDate::isValid(*year, *month, *day))
        return WhenFault{Reason::NoSuchDay, date.sliced(8, 2).toString(), *year, *month};
    return QDate(*year, *month, *day);
}

// "1st", "2nd", "3rd", "30th": as a day of a month is said.
QString ordinal(int day)
{
    const int last = day % 10;
    const bool teen = day % 100 / 10 == 1;
    const char *suffix = teen || last == 0 || last > 3 ? "th"
                         : last == 1                   ? "st"
                         : last == 2                   ? "nd"
                                                       : "rd";
    return QString::number(day) + QLatin1StringView(suffix);
}

// The second a moment in milliseconds falls in: before the epoch, the one
// before, as the clocks read it.
std::int64_t secondOf(std::int64_t moment)
{
    return Numbers::floorDivide(moment, 1000);
}

std::variant<When, WhenFault> readDatedOrFault(QStringView text);

// "sunday@750", "tomorrow 14:00": the day's name, then a moment of that day
// with no date of its own.
std::optional<std::variant<When, WhenFault>> readNamedDay(QStringView text)
{
    const auto cut = WeekdayMoment::cutDay(text);
    if (!cut)
        return std::nullopt;
    const auto day = WeekdayMoment::readDay(cut->word);
    if (cut->rest.isEmpty())
        return day ? std::optional(faultOf(Reason::DayWithoutTime, cut->word)) : std::nullopt;
    if (!day)
        return faultOf(Reason::NoSuchDayName, cut->word);
    auto read = readDatedOrFault(cut->rest);
    auto *when = std::get_if<When>(&read);
    if (!when)
        return read;
    if (when->date)
        return faultOf(Reason::NotUnderstood);
    constexpr std::int64_t dayCentibeats = 100'000;
    if (when->centibeats && (*when->centibeats < 0 || *when->centibeats >= dayCentibeats))
        return faultOf(Reason::CountBeyondDay, cut->rest);
    when->day = day;
    return read;
}

} // namespace

std::variant<When, WhenFault> readWhenOrFault(QStringView text)
{
    if (auto named = readNamedDay(text))
        return std::move(*named);
    return readDatedOrFault(text);
}

namespace {

std::variant<When, WhenFault> readDatedOrFault(QStringView text)
{
    When when;
    QStringView datePart;
    constexpr qsizetype dateLength = 10;
    // A year of more than four digits ("10000-01-01@100") is a date all the
    // same, out of the years a line is written for.
    const qsizetype yearDigits =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c < u'0' || c > u'9'; }) -
        text.begin();
    if (yearDigits > 4 && yearDigits < text.size() && text[yearDigits] == u'-')
        return faultOf(Reason::NoSuchYear, text.first(yearDigits));
    if (text.size() > dateLength && text[0] != u'@') {
        const QStringView date = text.first(dateLength);
        const QChar after = text[dateLength];
        if (after == u'@' || after == u' ' || after == u'T') {
            const auto read = readDate(date);
            if (const auto *fault = std::get_if<WhenFault>(&read))
                return *fault;
            when.date = std::get<QDate>(read);
            datePart = date;
            text = text.sliced(after == u'@' ? dateLength : dateLength + 1);
        }
    }
    if (text.startsWith(u'@')) {
        const auto count = readCount(text.sliced(1));
        if (const auto *fault = std::get_if<WhenFault>(&count))
            return *fault;
        when.centibeats = std::get<std::int64_t>(count);
        return when;
    }
    const auto wall = readWallTime(text);
    if (const auto *fault = std::get_if<WhenFault>(&wall)) {
        // A count without its "@" reads as nothing else, and a window
        // shows it with one.
        if (fault->reason == Reason::NotUnderstood &&
            std::holds_alternative<std::int64_t>(readCount(text)))
            return faultOf(Reason::BareCount, datePart.toString() + u'@' + text.toString());
        return *fault;
    }
    when.wallMilliseconds = std::get<std::int64_t>(wall);
    return when;
}

} // namespace

std::optional<When> readWhen(QStringView text)
{
    auto read = readWhenOrFault(text);
    if (auto *when = std::get_if<When>(&read))
        return std::move(*when);
    return std::nullopt;
}

QString faultText(const WhenFault &fault)
{
    // A field pasted in by mistake (a count of 300 digits) would stretch
    // the window that shows the text: its start says which one it is, and
    // every field a moment can have (2027-03-28@-32767.50) stays whole.
    constexpr qsizetype longestQuoted = 20;
    const QString field = fault.field.size() > longestQuoted + 1
                              ? fault.field.first(longestQuoted) + u'\u2026'
                              : fault.field;
    switch (fault.reason) {
    case Reason::NotUnderstood:
        break;
    case Reason::NoSuchHour:
        return QStringLiteral("%1 is no hour; hours go from 0 to 23").arg(field);
    case Reason::NoSuchMinute:
        return QStringLiteral("%1 is no minute; minutes go from 0 to 59").arg(field);
    case Reason::NoSuchSecond:
        return QStringLiteral("%1 is no second; seconds go from 0 to 59").arg(field);
    case Reason::NoSuchYear:
        return QStringLiteral("%1 is no year; years go from 0001 to 9999").arg(field);
    case Reason::NoSuchMonth:
        return QStringLiteral("%1 is no month; months go from 01 to 12").arg(field);
    case Reason::NoSuchDay: {
        const int day = fault.field.toInt();
        if (day < 1 || day > 31)
            return QStringLiteral("%1 is no day; days go from 01 to 31").arg(field);
        // The month's name in English, as every message of the program is.
        return QStringLiteral("%1 %2 has no %3")
            .arg(QLocale::c().monthName(fault.month), QString::number(fault.year), ordinal(day));
    }
    case Reason::BareCount:
        return QStringLiteral("a count needs an @ before it: %1").arg(field);
    case Reason::CountOutOfRange:
        return QStringLiteral("@%1 is beyond a window's count; counts go from @-32767 to @32767")
            .arg(field);
    case Reason::NoSuchDayName:
        return QStringLiteral("%1 is no day; a day is a weekday (sunday, sun), today or "
                              "tomorrow")
            .arg(field);
    case Reason::CountBeyondDay:
        return QStringLiteral("%1 is beyond the day's count; with a day's name, counts go from "
                              "@0 to @999.99")
            .arg(field);
    case Reason::DayWithoutTime:
        return QStringLiteral("%1 needs a moment after it: %1@750 or %1 14:00").arg(field);
    case Reason::TooManyDecimals:
        return QStringLiteral("@%1 has more than two decimals; a count goes to hundredths of a "
                              "beat")
            .arg(field);
    }
    return QStringLiteral("not understood");
}

std::int64_t momentOn(const When &when, QDate date, const Frame &frame)
{
    if (!when.centibeats)
        return frame.clock.momentOfWallTime(date, when.wallMilliseconds);
    // The window's count is the wall time less the offset and the shift:
    // the shift comes and goes with the wall clock, and what is left is
    // the time since the UTC midnight of the date, moved by however far the
    // table's offset stands from the zone's standard one in the year of
    // the day the clock shows then.
    const std::int64_t midnight = QDate(1970, 1, 1).daysTo(date) * DayLengths::millisecondsPerDay;
    // Past a thousand million minutes no count comes from the offset, and
    // the moment stays within reach of the arithmetic.
    constexpr double farthestOffset = 1e9;
    const double offsetMinutes = std::clamp(frame.offsetMinutes, -farthestOffset, farthestOffset);
    const auto offset = std::int64_t(std::llround(offsetMinutes * 60'000.0));
    const std::int64_t carried =
        midnight + *when.centibeats * DayLengths::millisecondsPerCentibeat + offset;
    const auto readWith = [&](int year) {
        return carried - std::int64_t(frame.clock.standardOffset(year)) * 1000;
    };
    // A count carries into a day of the year before or after at most. The
    // date's own year comes first: where New Year shows a count twice, the
    // showing on the date given is the one its window shows.
    for (const int year : {date.year(), date.year() - 1, date.year() + 1}) {
        const std::int64_t moment = readWith(year);
        if (year != 0 && frame.clock.readingAt(std::time_t(secondOf(moment))).date.year() == year)
            return moment;
    }
    return readWith(date.year());
}

namespace {

std::int64_t momentIn(const When &when, const Places::Place &first, const CityClock &clock,
                      QDate date, CountBasis::Basis basis)
{
    const double offset =
        CountBasis::countingOffset(Places::offsetMinutesOn(first, clock, date.year()), basis);
    return momentOn(when, date, {clock, offset});
}

} // namespace

QDate dateOf(const When &when, const Places::Place &first, const CityClock &clock, std::int64_t now,
             CountBasis::Basis basis)
{
    if (when.date)
        return *when.date;
    const QDate today = clock.readingAt(std::time_t(secondOf(now))).date;
    if (!when.day)
        return today;
    const QDate date = WeekdayMoment::firstDate(*when.day, today);
    const bool weekday = when.day->kind == WeekdayMoment::Day::Kind::Weekday;
    if (weekday && date == today && momentIn(when, first, clock, date, basis) < now)
        return date.addDays(7);
    return date;
}

std::int64_t momentOf(const When &when, const Places::Place &first, std::int64_t now, int daysLater,
                      CountBasis::Basis basis)
{
    const CityClock clock = Places::clockOf(first);
    const QDate date = dateOf(when, first, clock, now, basis).addDays(when.date ? 0 : daysLater);
    return momentIn(when, first, clock, date, basis);
}

std::int64_t nextMomentOf(const When &when, const Places::Place &first, std::int64_t now,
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

QDate firstDate()
{
    return {1, 1, 1};
}

QDate lastDate()
{
    return {9999, 12, 31};
}

std::optional<MomentFault> lineFault(std::int64_t moment, const Frame &frame)
{
    const Clock::Reading reading = frame.clock.readingAt(std::time_t(secondOf(moment)));
    // The frame's offset is already the basis's counting offset, at which
    // UTC's count is there wherever a count is.
    if (!reading.beatCount(frame.offsetMinutes, CountBasis::Basis::Utc))
        return MomentFault::NoCount;
    if (reading.date < firstDate())
        return MomentFault::BeforeFirstDate;
    if (reading.date > lastDate())
        return MomentFault::AfterLastDate;
    return std::nullopt;
}

std::optional<MomentFault> waitFault(std::int64_t moment, std::int64_t now, const Frame &frame)
{
    if (const auto fault = lineFault(moment, frame))
        return fault;
    constexpr std::int64_t farthest = std::numeric_limits<std::int64_t>::max();
    if (now < 0 && moment > farthest + now)
        return MomentFault::TooFarAhead;
    return std::nullopt;
}

QString faultText(MomentFault fault)
{
    switch (fault) {
    case MomentFault::NoCount:
        return QStringLiteral("no count comes from the offset at that moment");
    case MomentFault::BeforeFirstDate:
        return QStringLiteral("the moment falls before %1").arg(TimeText::date(firstDate()));
    case MomentFault::AfterLastDate:
        return QStringLiteral("the moment falls after %1").arg(TimeText::date(lastDate()));
    case MomentFault::TooFarAhead:
        return QStringLiteral("the moment is further ahead than a wait can be timed");
    }
    return {};
}

} // namespace Meeting
