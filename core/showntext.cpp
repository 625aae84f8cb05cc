#include "showntext.h"

#include <algorithm>

namespace ShownText {

namespace {

// A character that moves the terminal's cursor or makes it do something,
// or breaks a line, rather than shows.
bool isControl(QChar c)
{
    const auto category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

} // namespace

QString forTerminal(QStringView text)
{
    // Most texts have nothing to show otherwise, and come back as they are.
    if (std::none_of(text.begin(), text.end(), isControl))
        return text.toString();
    QString shown;
    for (const QChar c : text) {
        if (isControl(c))
            shown += c.unicode() < 0x100
                         ? QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace ShownText
