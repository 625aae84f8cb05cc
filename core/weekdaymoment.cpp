/*
 * Turns a typed day into a date in three steps that callers join: cutDay splits the word from the
 * time, readDay gives the word its meaning, and firstDate counts from a city's today. Only the
 * last needs a date, and none looks at the time itself.
 */
#include "weekdaymoment.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace WeekdayMoment {

namespace {

// "So." and "So" alike: some languages write a short name with a point.
bool sameName(QStringView word, QString name)
{
    if (name.endsWith(u'.'))
        name.chop(1);
    if (word.endsWith(u'.'))
        word.chop(1);
    return !name.isEmpty() && word.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<Day> readDay(QStringView word)
{
    if (sameName(word, u"today"_s))
        return Day{Day::Kind::Today, 0};
    if (sameName(word, u"tomorrow"_s))
        return Day{Day::Kind::Tomorrow, 0};
    // English names are tried first, so they win where a user's language gives the same word to
    // another day.
    for (const QLocale &locale : {QLocale::c(), QLocale()}) {
        for (int weekday = 1; weekday <= 7; ++weekday) {
            for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                if (sameName(word, locale.dayName(weekday, format)) ||
                    sameName(word, locale.standaloneDayName(weekday, format)))
                    return Day{Day::Kind::Weekday, weekday};
            }
        }
    }
    return std::nullopt;
}

std::optional<Cut> cutDay(QStringView text)
{
    qsizetype end = 0;
    // A point counts only after a letter, so "so.@750" gives "so." and "@750".
    while (end < text.size() && (text[end].isLetter() || (end > 0 && text[end] == u'.')))
        ++end;
    if (end == 0)
        return std::nullopt;
    const QStringView word = text.first(end);
    QStringView rest = text.sliced(end);
    if (rest.isEmpty() || rest.startsWith(u'@'))
        return Cut{word, rest};
    // One space is dropped, and something must follow it: "today " alone is refused.
    if (rest.startsWith(u' ') && rest.size() > 1)
        return Cut{word, rest.sliced(1)};
    return std::nullopt;
}

QDate firstDate(const Day &day, QDate today)
{
    switch (day.kind) {
    case Day::Kind::Today:
        return today;
    case Day::Kind::Tomorrow:
        return today.addDays(1);
    case Day::Kind::Weekday:
        // Adding 7 keeps the difference from going negative: from Friday (5) to Monday (1) is 3
        // days, and the same weekday gives 0.
        return today.addDays((day.weekday - today.dayOfWeek() + 7) % 7);
    }
    return today;
}

} // namespace WeekdayMoment
