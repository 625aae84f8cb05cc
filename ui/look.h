// The look both windows share, independent of the desktop's theme, so that
// the captions fit the fixed places and sizes of the controls.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

class QPushButton;
class QWidget;

namespace Look {

// The face the windows ask for. Where Arial itself is not installed,
// fontconfig offers Liberation Sans, which has the same metrics.
inline constexpr auto faceName = QLatin1StringView("Arial");

// The main window's background and that of its beat display.
inline const QColor lightGrey(192, 192, 192);
// The wall clock's hours of night, in the Meet window's rows and its day
// lines alike, as a world clock greys the cities asleep.
inline const QColor nightShade(214, 220, 236);

// Captions, lists and fields of both windows.
QFont dialogFont();

// The beat display's large digits.
QFont beatDisplayFont();

// The font, made just small enough for the text to fit the width, so that a
// count of four or five characters is shown whole in a place made for three.
// A text that fits keeps the font as it is.
QFont fittedFont(const QFont &font, const QString &text, qreal width);

// A push button of the windows, by its object name, at its place. Enter
// presses the focused button; no button is a default one.
QPushButton *pushButton(const QString &name, const QString &caption, const QRect &place,
                        QWidget *parent);

// A sentence as a tooltip that wraps into a few lines rather than one
// line across the screen (the toolkit wraps a rich-text tooltip); empty,
// so that no tooltip shows, without one.
QString wrappedToolTip(const std::optional<QString> &sentence);

} // namespace Look
