#include "classicframe.h"

#include <QFontMetrics>
#include <QPainter>

ClassicFrame::ClassicFrame(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}

void ClassicFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineTop = metrics.height() / 2;

    // Etched: a dark line with a light one beside it.
    const QRect line = rect().adjusted(0, lineTop, -2, -2);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(line);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(line.translated(1, 1));

    // The caption stands on the line, with the window's colour behind it.
    constexpr int captionLeft = 6;
    constexpr int captionPadding = 2;
    const QRect caption(captionLeft, 0, metrics.horizontalAdvance(title()) + 2 * captionPadding,
                        metrics.height());
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter, title());
}
