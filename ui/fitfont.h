#pragma once

#include <QFont>
#include <QString>

// The font, made just small enough for the text to fit the width, so that a
// count of four or five characters is shown whole in a field made for three.
// A text that fits keeps the font as it is.
QFont fittedFont(const QFont &font, const QString &text, qreal width);
