// Beat arithmetic and the rules for reading and writing numbers as text.
//
// A beat is a thousandth of a day. The count is taken from the time of day at
// the user's location less the location's zone offset, so that every city
// shows the same count at the same moment. The count is not wrapped into
// 0..999: early in the day east of UTC it is negative, late in the day west
// of UTC it passes 999.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace Beat {

// Reads a text as a number: optional spaces, an optional "+" or "-", then
// decimal digits with at most one decimal separator and at least one digit,
// then optional spaces. Anything else (the empty text, exponents, group
// separators, "inf", hex) is not a number. The value is the double nearest to
// the decimal value.
std::optional<double> readNumber(QStringView text, QStringView decimalPoint);
// The same, with the decimal separator of the user's locale.
std::optional<double> readNumber(QStringView text);

// Rounds to the nearest whole number, halves to the even neighbour, so that
// 2.5 beats shows as 2 and 7.5 as 8. A result outside the width fails.
std::optional<std::int16_t> roundEven16(double value);
std::optional<std::int32_t> roundEven32(double value);

// The beat count of a time of day (hours in 24-hour form) at a location whose
// zone offset is that many minutes east of UTC. A clock on summer time
// stands ahead of the location's standard time by the shift, in seconds,
// which comes off like the zone offset. Fails when the count leaves the
// 16-bit range.
std::optional<std::int16_t> beatCount(double hours, double minutes, double seconds, double zone,
                                      double summerShiftSeconds = 0);
// The same for texts, each read as a number; fails when one is not a number.
std::optional<std::int16_t> beatCount(QStringView hours, QStringView minutes, QStringView seconds,
                                      QStringView zone);

// A whole number as plain decimal text: "-" when negative, no leading zeros.
QString numberText(std::int64_t value);
} // namespace Beat
