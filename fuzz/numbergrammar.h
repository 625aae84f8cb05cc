// A second reading of number texts and a second rounding, written apart
// from the program's own so that the fuzz targets can hold the two against
// each other: the grammar as one regular expression, the value from the C
// library's strtod on the text cleaned to plain ASCII, and half-to-even
// rounding without nearbyint.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace NumberGrammar {

// Spaces, an optional sign, ASCII digits with at most one separator and at
// least one digit, spaces.
inline QRegularExpression pattern(QStringView point)
{
    const QString separator = QRegularExpression::escape(point);
    const QString digits = QStringLiteral("(?:[0-9]+(?:%1[0-9]*)?|%1[0-9]+)").arg(separator);
    return QRegularExpression(QStringLiteral("\\A *[+-]?") + digits + QStringLiteral(" *\\z"));
}

// The value of a text the pattern accepts; nothing for any other text. The
// C library reads in the "C" locale, which the targets never change.
inline std::optional<double> read(QStringView text, QStringView point,
                                  const QRegularExpression &grammar)
{
    if (!grammar.match(text).hasMatch())
        return std::nullopt;
    QString ascii = text.toString();
    ascii.remove(u' ');
    ascii.replace(point.toString(), QStringLiteral("."));
    return std::strtod(ascii.toLatin1().constData(), nullptr);
}

// The whole number below, or the one above where the rest is more than a
// half, or exactly a half and the one below is odd; nothing outside
// lowest..highest.
inline std::optional<double> evenRounded(double value, double lowest, double highest)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double below = std::floor(value);
    const double rest = value - below;
    const bool belowIsOdd = std::fmod(below, 2.0) != 0.0;
    const double rounded = (rest > 0.5 || (rest == 0.5 && belowIsOdd)) ? below + 1.0 : below;
    if (rounded < lowest || rounded > highest)
        return std::nullopt;
    return rounded;
}

} // namespace NumberGrammar
