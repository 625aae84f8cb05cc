// A second reading of number texts, written apart from the program's own so
// that the fuzz targets can hold the two against each other: the grammar as
// one regular expression, the value from the C library's strtod on the text
// cleaned to plain ASCII.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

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

} // namespace NumberGrammar
