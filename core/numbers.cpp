#include "numbers.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Numbers {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

template <typename Int> std::optional<Int> roundEven(double value)
{
    // nearbyint rounds in the current mode, which is round-to-nearest-even
    // unless someone changed it; the program never does.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= double(std::numeric_limits<Int>::min()) &&
          rounded <= double(std::numeric_limits<Int>::max())))
        return std::nullopt; // also NaN
    return static_cast<Int>(rounded);
}

} // namespace

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

std::optional<int> digitsValue(QStringView text, qsizetype count)
{
    if (text.size() != count || !allDigits(text))
        return std::nullopt;
    int value = 0;
    for (const QChar c : text)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

QString systemDecimalPoint()
{
    return QLocale::system().decimalPoint();
}

std::optional<double> readNumber(QStringView text, QStringView decimalPoint)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;

    // Rebuild the number in the plain ASCII form that from_chars reads, which
    // follows no locale and gives the correctly rounded double.
    std::string ascii;
    ascii.reserve(std::size_t(end - begin) + 2);
    qsizetype i = begin;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    bool sawDigit = false;
    bool sawSeparator = false;
    while (i < end) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            ascii += char(c.unicode());
            sawDigit = true;
            ++i;
        } else if (!sawSeparator && !decimalPoint.isEmpty() &&
                   text.sliced(i).startsWith(decimalPoint)) {
            ascii += '.';
            sawSeparator = true;
            i += decimalPoint.size();
        } else {
            return std::nullopt;
        }
    }
    if (!sawDigit)
        return std::nullopt;

    double value = 0;
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    const auto [ptr, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ptr != last)
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Beyond the doubles' range the nearest double is zero, for a value
        // closer to zero than the smallest one, or infinity, for one past
        // the largest; either with the text's sign.
        const std::size_t firstSignificant = ascii.find_first_not_of("-0");
        const bool belowOne =
            firstSignificant == std::string::npos || ascii[firstSignificant] == '.';
        value = belowOne ? 0.0 : std::numeric_limits<double>::infinity();
        return ascii.front() == '-' ? -value : value;
    }
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::optional<double> readNumber(QStringView text)
{
    return readNumber(text, systemDecimalPoint());
}

std::optional<std::int16_t> roundEven16(double value)
{
    return roundEven<std::int16_t>(value);
}

std::optional<std::int32_t> roundEven32(double value)
{
    return roundEven<std::int32_t>(value);
}

QString numberText(std::int64_t value)
{
    return QString::number(value);
}

QString centibeatText(std::int64_t centibeats, int wholeDigits, Hundredths hundredths)
{
    const std::int64_t magnitude = centibeats < 0 ? -centibeats : centibeats;
    QString text = numberText(magnitude / 100).rightJustified(wholeDigits, u'0');
    if (hundredths == Hundredths::Always || magnitude % 100 != 0)
        text += u'.' + numberText(magnitude % 100).rightJustified(2, u'0');
    return centibeats < 0 ? u'-' + text : text;
}

} // namespace Numbers
