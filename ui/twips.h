// Places and sizes of the windows are given in twips, 1/1440 inch: at 96
// dots per inch 15 twips make one pixel. Qt's device-independent pixels are
// 96-dpi pixels, so the conversion holds at every scale factor.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace Twips {

constexpr int toPixels(int twips)
{
    return twips / 15;
}

constexpr QRect rect(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace Twips
