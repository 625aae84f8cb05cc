#include "look.h"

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

QString frameStyleSheet()
{
    return QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px;"
                          " margin-top: 6px; }"
                          "QGroupBox::title { subcontrol-origin: margin; left: 6px;"
                          " padding: 0px 2px; }");
}

} // namespace Look
