// The count as a panel's icon: its digits drawn as large as the icon's
// square holds them, for the size the panel asks for rather than a picture
// scaled to it, so that four characters ("-394", "1319") stay legible down
// to 16 pixels.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QString>

class QPainter;

// An icon that draws the count in the colour given, in a rim of the
// opposite lightness, at every size it is asked for; its sizes are those
// panels ask for, 16 to 64 pixels and their double for screens of twice
// the density.
QIcon countIcon(const QString &countText, const QColor &colour);

// Draws the count centred in the rectangle, in the colour given within a
// rim of white (of black for light digits), so that it reads on any panel:
// as tall as the rectangle allows, narrowed a little where four
// characters would not fit their width, and only then smaller.
void paintCount(QPainter &painter, const QRect &rect, const QString &countText,
                const QColor &colour);
