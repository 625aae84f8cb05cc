#include "fitfont.h"

#include <QFontMetricsF>

QFont fittedFont(const QFont &font, const QString &text, qreal width)
{
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance <= width || advance <= 0)
        return font;
    // Glyph widths do not scale exactly with the size once hinted, so start
    // from the proportional size and step down until the text fits.
    QFont fitted = font;
    qreal size = font.pointSizeF() * width / advance;
    constexpr qreal step = 0.25;
    constexpr qreal smallest = 4;
    for (; size > smallest; size -= step) {
        fitted.setPointSizeF(size);
        if (QFontMetricsF(fitted).horizontalAdvance(text) <= width)
            return fitted;
    }
    fitted.setPointSizeF(smallest);
    return fitted;
}
