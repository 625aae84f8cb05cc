// The look both windows share, independent of the desktop's theme, so that
// the captions fit the fixed places and sizes of the controls.
#pragma once

#include <QColor>
#include <QFont>

namespace Look {

// The face the windows ask for. Where Arial itself is not installed,
// fontconfig offers Liberation Sans, which has the same metrics.
inline constexpr auto faceName = QLatin1StringView("Arial");

// The main window's background and that of its beat display.
inline const QColor lightGrey(192, 192, 192);

// Captions, lists and fields of both windows.
QFont dialogFont();

// The beat display's large digits.
QFont beatDisplayFont();

} // namespace Look
