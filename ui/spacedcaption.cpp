/*
 * Paints the label's text itself: each paint breaks it afresh for the current font and width, then
 * draws the lines downward from the top left.
 */
#include "spacedcaption.h"

#include <QFontMetricsF>
#include <QPainter>

void SpacedCaption::paintEvent(QPaintEvent *)
{
    const QFontMetricsF metrics(font());
    const QRectF area = contentsRect();
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    qreal baseline = area.top() + metrics.ascent();
    for (const QString &line : lines(metrics, area.width())) {
        // The spaces a line starts with carried the words down; they need
        // not indent them.
        qsizetype indent = 0;
        // A line of spaces alone draws nothing but still takes its height.
        while (indent < line.size() && line[indent] == u' ')
            ++indent;
        painter.drawText(QPointF(area.left(), baseline), line.sliced(indent));
        baseline += metrics.lineSpacing();
    }
}

QStringList SpacedCaption::lines(const QFontMetricsF &metrics, qreal width) const
{
    QStringList result;
    QString line;
    const QString caption = text();
    for (qsizetype start = 0; start < caption.size();) {
        // A word, or a single space.
        qsizetype end = start + 1;
        if (caption[start] != u' ') {
            while (end < caption.size() && caption[end] != u' ')
                ++end;
        }
        const QString piece = caption.sliced(start, end - start);
        // A piece that overflows starts the next line, even a space: at four equal characters
        // wide, "ab   cd" gives "ab  " and " cd". An empty line takes any piece, so a word wider
        // than the area stays whole.
        if (!line.isEmpty() && metrics.horizontalAdvance(line + piece) > width) {
            result.append(line);
            line.clear();
        }
        line += piece;
        start = end;
    }
    if (!line.isEmpty())
        result.append(line);
    return result;
}
