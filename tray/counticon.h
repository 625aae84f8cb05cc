// The count as a panel's icon: its digits drawn as large as the icon's
// square holds them, for the size the panel asks for rather than a picture
// scaled to it, so that four characters ("-394", "1319") stay legible down
// to 16 pixels.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// An icon that draws the count in the colour given, in a rim of the
// opposite lightness, at every size it is asked for; its sizes are those
// panels ask for, 16 to 64 pixels and their double for screens of twice
// the density.
QIcon countIcon(const QString &countText, const QColor &colour);

// The count drawn in a picture of the size given, in the colour given
// within a rim of white (of black for light digits), so that it reads on
// any panel: as tall as the picture allows, narrowed down to half its
// width where the characters would not fit their width at that height, and
// only then smaller. Every count of as many characters takes the same
// place. Each character's rim and fill are drawn once for a size and
// colour and kept, so that a new count is laid together from them.
QImage countPicture(const QString &countText, QSize size, const QColor &colour);

// The outline of the count in a picture of that size, as countPicture
// strokes and fills it, one character at a time.
QPainterPath countOutline(const QString &countText, QSize size);

// Draws the count's picture into the rectangle, at the density of the
// painter's device.
void paintCount(QPainter &painter, const QRect &rect, const QString &countText,
                const QColor &colour);
