// The rules for reading and writing numbers as text, the same for every
// window: the offset and the calculator's fields are texts, and what the
// user sees depends on how they are read and written.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace Numbers {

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

// Whether a text is the digits 0 to 9 alone, as a date's or a stored
// number's fields are written; the empty text has no other character, and
// is.
bool allDigits(QStringView text);
// The value of a field of exactly so many digits 0 to 9 (at most nine), as
// "2027" of a date; nothing for any other text.
std::optional<int> digitsValue(QStringView text, qsizetype count);

// A whole number as plain decimal text: "-" when negative, no leading zeros.
QString numberText(std::int64_t value);

// A count in hundredths of a beat as text: the whole beats with zeros after
// the sign up to wholeDigits digits, then a point and two digits of
// hundredths, where it has any or always: "750", "-250", "750.50", or
// "541.00" where the hundredths are always written.
enum class Hundredths { WhereAny, Always };
QString centibeatText(std::int64_t centibeats, int wholeDigits,
                      Hundredths hundredths = Hundredths::WhereAny);

// A whole number divided by another that is above 0, rounded down: the
// day of a moment before the epoch is the day before, not the one after.
constexpr std::int64_t floorDivide(std::int64_t value, std::int64_t by)
{
    const std::int64_t quotient = value / by;
    return quotient * by > value ? quotient - 1 : quotient;
}

// A whole number divided by another that is above 0, rounded to the
// nearest, halves to the even neighbour as every count rounds.
constexpr std::int64_t roundedQuotient(std::int64_t value, std::int64_t by)
{
    std::int64_t quotient = floorDivide(value, by);
    const std::int64_t rest = value - quotient * by;
    if (2 * rest > by || (2 * rest == by && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

// The user's decimal separator.
QString systemDecimalPoint();

} // namespace Numbers
