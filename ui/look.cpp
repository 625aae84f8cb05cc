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

} // namespace Look
