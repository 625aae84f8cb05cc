/*
 * Copies a text character by character, replacing controls and line or paragraph separators with
 * hexadecimal escapes.
 */
#include "showntext.h"

namespace ShownText {

QString forTerminal(QStringView text)
{
    QString shown;
    for (const QChar c : text) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            shown += c.unicode() < 0x100
                         ? QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace ShownText
