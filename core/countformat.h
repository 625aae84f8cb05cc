// The count as the terminal modes write it: the user's own line format
// (a status bar's "@%B", a prompt's "%b beats"), and the JSON line a
// status bar's custom module reads.
#pragma once

#include "countbasis.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <cstdint>
#include <optional>

namespace CountFormat {

// What one line tells of one moment.
struct Moment
{
    std::int16_t count = 0;
    QString city;
    QString continent;
    // The wall clock's time of day at that moment.
    QTime timeOfDay;
    // The date the wall clock shows.
    QDate date{};
    // The moment itself, in milliseconds since the epoch.
    std::int64_t at = 0;
    // The basis the count is on, which the shared count is on too.
    CountBasis::Basis basis = CountBasis::Basis::Utc;
};

// The format a line has when the user gives none: the count alone.
inline constexpr auto plainCount = QLatin1StringView("%b");

// The first "%" sequence of a format that it does not know, such as "%x",
// or "%" alone at the end; nothing when the whole format is good.
std::optional<QString> unknownSequence(QStringView format);

// The format with its sequences filled in: %b the count as the main window
// shows it, %B the count with at least three digits, %c the city, %C the
// continent, %t the time of day, %d the date (YYYY-MM-DD), %a the weekday
// (short, in the user's language), %w the count the whole world shares on
// the moment's basis, in three digits from 000 to 999, %W the same in
// hundredths ("541.67"), %% a
// percent sign. Everything else is copied as it is, an unknown sequence
// too.
QString formatted(QStringView format, const Moment &moment);

// Whether a format shows a sequence ('W' for %W), not counting an escaped
// percent sign before the letter.
bool shows(QStringView format, char16_t sequence);

// The count with zeros after the sign up to three digits ("008", "-021",
// "1319"): a bar that shows it keeps the same width all day.
QString paddedCount(std::int16_t count);

// "Berlin, Europe: 14:00:00": where the count is for, and what the clocks
// show there.
QString tooltip(const Moment &moment);

// The tray's tooltip for a count shown from one time of day (the moment
// the item shows it) until another (the last second before it changes).
// Panels read the tooltip once, at its change, and show it for as long as
// the count lasts: the minutes the count spans stay true all that time,
// where a time with seconds would be up to a count's 86.4 s old.
struct TrayToolTip
{
    // "500 beats in Berlin, 13:00–13:01": all that a panel showing only
    // the title (LXQt's) tells.
    QString title;
    // Beneath it where a panel shows both, what the title does not say:
    // the count on the other basis, or nothing.
    QString text;
};
// The count the same moment has on the other basis, which the tooltip's
// text gives on a line of its own: "Biel Mean Time @792", "UTC @750".
struct OtherCount
{
    CountBasis::Basis basis = CountBasis::Basis::Utc;
    std::int16_t count = 0;
};
TrayToolTip trayToolTip(const Moment &from, QTime until,
                        std::optional<OtherCount> other = std::nullopt);

// One JSON object on one line for a status bar's custom module: the
// formatted text, the tooltip, and a class a style sheet can name, in no
// fixed order.
QString jsonLine(QStringView text, const Moment &moment);

} // namespace CountFormat
