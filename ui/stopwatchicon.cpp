#include "stopwatchicon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Colours of the sixteen-colour palette.
const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor red(255, 0, 0);
const QColor darkGrey(128, 128, 128);
const QColor lightGrey(192, 192, 192);

// A point on the face: angle in degrees clockwise from twelve o'clock,
// radius as a fraction of the face's radius.
QPointF onFace(QPointF centre, qreal radius, qreal degrees, qreal fraction)
{
    const qreal radians = degrees * std::numbers::pi / 180.0;
    return centre + QPointF(std::sin(radians), -std::cos(radians)) * radius * fraction;
}

} // namespace

QPixmap stopwatchPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(size / 32.0, size / 32.0);
    // Drawn on a grid of 32; below that size every line is one whole pixel,
    // so that no half-covered pixel brings in a colour of its own.
    const auto pen = [size](const QColor &colour, qreal width) {
        return QPen(colour, size >= 32 ? width : 0, Qt::SolidLine, Qt::FlatCap);
    };

    // Crown and the two side buttons, behind the case.
    painter.setPen(pen(black, 1));
    painter.setBrush(darkGrey);
    painter.drawRect(QRectF(13.5, 0.5, 5, 4));
    painter.save();
    painter.translate(16, 18);
    for (const qreal angle : {-45.0, 45.0}) {
        painter.save();
        painter.rotate(angle);
        painter.drawRect(QRectF(-2, -16.5, 4, 4));
        painter.restore();
    }
    painter.restore();

    // Case and face.
    const QPointF centre(16, 18);
    painter.setBrush(lightGrey);
    painter.drawEllipse(centre, 13.5, 13.5);
    painter.setBrush(white);
    painter.setPen(pen(darkGrey, 1));
    painter.drawEllipse(centre, 11, 11);

    // Hour marks; at 16 pixels only the quarters have room.
    const qreal faceRadius = 11;
    painter.setPen(pen(red, 1));
    const int marks = size >= 32 ? 12 : 4;
    for (int mark = 0; mark < marks; ++mark) {
        const qreal angle = 360.0 * mark / marks;
        painter.drawLine(onFace(centre, faceRadius, angle, 0.72),
                         onFace(centre, faceRadius, angle, 0.92));
    }

    // Hands at ten past ten, the second hand on forty.
    painter.setPen(pen(black, 2));
    painter.drawLine(centre, onFace(centre, faceRadius, 305, 0.50));
    painter.drawLine(centre, onFace(centre, faceRadius, 60, 0.75));
    painter.setPen(pen(red, 1));
    painter.drawLine(centre, onFace(centre, faceRadius, 240, 0.85));
    return pixmap;
}

QIcon stopwatchIcon()
{
    QIcon icon;
    icon.addPixmap(stopwatchPixmap(16));
    icon.addPixmap(stopwatchPixmap(32));
    return icon;
}
