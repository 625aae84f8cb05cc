// Whether this computer's clock is on the chosen city's time zone, and what
// to tell the user where it is not.
//
// The window counts by the computer's clock less the city's offset, as it
// should: a clock on another zone than the city's (a machine left on UTC, a
// laptop carried to New York with Berlin chosen) gives a count off by the
// difference. The window, the tray, Setup and the terminal say so, in the
// one sentence made here.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>

namespace ComputerZone {

// The sentence for a computer's clock on one zone and a city of another, at
// a moment in seconds since the epoch: "This computer's clock is on UTC;
// Berlin is an hour ahead, so the count is 42 beats off: choose a city of
// this computer's time zone in Setup". The count is off by the computer's
// standard offset less the city's offset in minutes, as the table gives it;
// where that is nothing, the zones differ only in their summer time, which
// the sentence says instead. Nothing where the two zones keep the same
// offsets through the year from the moment (the same zone, Paris for
// Berlin), or where either is not a zone this computer knows.
std::optional<QString> mismatchNote(const QTimeZone &computer, const QTimeZone &city,
                                    const QString &cityName, double cityOffsetMinutes,
                                    std::int64_t moment);

// The same for this computer's zone and a city of the location table, now;
// nothing for a name the table does not hold.
std::optional<QString> noteForCity(const QString &cityName);

// A tooltip's text with the note on a line of its own beneath it, or the
// text as it is without one.
QString withNote(const QString &text, const std::optional<QString> &note);

} // namespace ComputerZone
