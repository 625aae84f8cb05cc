/*
 * Builds fonts, buttons and tooltip texts from fixed values and its arguments, keeping no state
 * between calls.
 */
#include "look.h"

#include <QFontMetricsF>
#include <QPushButton>

namespace Look {

QFont dialogFont()
{
    QFont font{QString(faceName)};
    font.setPointSizeF(8);
    return font;
}

QFont beatDisplayFont()
{
    QFont font{QString(faceName)};
    font.setPointSizeF(42.75);
    font.setBold(true);
    return font;
}

QFont fittedFont(const QFont &font, const QString &text, qreal width)
{
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    // An empty text has no advance and leaves here, so the division below never meets zero.
    if (advance <= width || advance <= 0)
        return font;
    // Glyph widths do not scale exactly with the size once hinted, so start
    // from the proportional size and step down until the text fits.
    QFont fitted = font;
    // A text 120 wide at 42.75 points, for a width of 90, starts at 32.06, then tries 31.81.
    qreal size = font.pointSizeF() * width / advance;
    constexpr qreal step = 0.25;
    constexpr qreal smallest = 4;
    for (; size > smallest; size -= step) {
        fitted.setPointSizeF(size);
        if (QFontMetricsF(fitted).horizontalAdvance(text) <= width)
            return fitted;
    }
    // No size above the smallest fitted, so the text may still be wider than the width.
    fitted.setPointSizeF(smallest);
    return fitted;
}

QPushButton *pushButton(const QString &name, const QString &caption, const QRect &place,
                        QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setAutoDefault(true);
    return button;
}

QString wrappedToolTip(const std::optional<QString> &sentence)
{
    if (!sentence)
        return {};
    // Escaping keeps an angle bracket or ampersand in the sentence from being read as markup.
    return QStringLiteral("<p>") + sentence->toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace Look
