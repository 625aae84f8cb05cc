#include "counticon.h"

#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// The share of the square the digits may fill: a panel draws its items
// edge to edge, and the digits of two items must not touch.
constexpr qreal filled = 0.92;
// Digits narrowed to less than this are harder to read than smaller ones.
constexpr qreal narrowest = 0.7;
// The windows' face, whose digits the user knows from the main window;
// where Arial is not installed, fontconfig offers Liberation Sans.
constexpr auto faceName = QLatin1StringView("Arial");

class CountIconEngine : public QIconEngine
{
public:
    CountIconEngine(const QString &countText, const QColor &colour)
        : m_countText(countText), m_colour(colour)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        paintCount(*painter, rect, m_countText, m_colour);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap drawn(size);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return drawn;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : {16, 22, 24, 32, 48, 64, 128})
            sizes.append(QSize(side, side));
        return sizes;
    }

    QString key() const override { return QStringLiteral("tempelo-count"); }
    QIconEngine *clone() const override { return new CountIconEngine(m_countText, m_colour); }

private:
    QString m_countText;
    QColor m_colour;
};

} // namespace

QIcon countIcon(const QString &countText, const QColor &colour)
{
    return QIcon(new CountIconEngine(countText, colour));
}

void paintCount(QPainter &painter, const QRect &rect, const QString &countText,
                const QColor &colour)
{
    if (countText.isEmpty() || rect.isEmpty())
        return;
    const qreal height = rect.height() * filled;
    const qreal width = rect.width() * filled;
    QFont font{QString(faceName)};
    font.setBold(true);
    // The digits' own outline, without the space a font keeps above and
    // below them, is what fills the square; it grows with the size nearly
    // in proportion, so one measure at a large size gives the size to draw.
    constexpr int measured = 100;
    font.setPixelSize(measured);
    const QRectF outline = QFontMetricsF(font).tightBoundingRect(countText);
    if (outline.isEmpty())
        return;
    qreal scale = height / outline.height();
    qreal narrowed = std::clamp(width / (outline.width() * scale), narrowest, 1.0);
    if (outline.width() * scale * narrowed > width)
        scale = width / (outline.width() * narrowed);
    font.setPixelSize(std::max(1, int(std::floor(measured * scale))));
    const QRectF drawn = QFontMetricsF(font).tightBoundingRect(countText);
    narrowed = std::clamp(width / drawn.width(), narrowest, 1.0);

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(colour);
    painter.translate(QRectF(rect).center());
    painter.scale(narrowed, 1.0);
    painter.drawText(-drawn.center(), countText);
    painter.restore();
}
