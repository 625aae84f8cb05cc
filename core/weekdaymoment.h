// A moment's day said as people say it: "sunday@750", "sun@750",
// "tomorrow@750", "today 18:00", "mon 14:00". A weekday is the next such
// day at the first city, today included while its moment has not passed.
// The names are English and the user's language's, in full or short,
// in any case.
#pragma once

#include <QDate>
#include <QStringView>

#include <optional>

namespace WeekdayMoment {

struct Day
{
    enum class Kind { Today, Tomorrow, Weekday };
    Kind kind = Kind::Today;
    // Monday 1 to Sunday 7, for a weekday.
    int weekday = 0;

    friend bool operator==(const Day &, const Day &) = default;
};

// The day a word names: "today", "tomorrow", "sunday", "sun", and the
// user's language's weekday names ("Sonntag", "So.", "So"); nothing for any
// other word.
std::optional<Day> readDay(QStringView word);

// A text that begins with a word, cut where the moment begins: "sunday" and
// "@750" of "sunday@750", "today" and "18:00" of "today 18:00". The rest is
// empty for a word alone ("tomorrow"). Nothing where the text does not
// begin with a letter, or the word runs into digits ("2pm").
struct Cut
{
    QStringView word;
    QStringView rest;
};
std::optional<Cut> cutDay(QStringView text);

// The first date a day can be, from a city's date today: today, tomorrow,
// or the next such weekday, today included.
QDate firstDate(const Day &day, QDate today);

} // namespace WeekdayMoment
