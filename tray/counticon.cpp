#include "counticon.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTransform>

#include <algorithm>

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
    // A panel's own colours are unknown here (a theme's dark panel under a
    // light palette, waybar's style sheet): digits of the text's colour in
    // a rim of the opposite one read on a dark panel and a light one alike.
    const qreal rim = std::max(1.0, std::min(rect.width(), rect.height()) / 16.0);
    const QColor rimColour = colour.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    const qreal height = rect.height() * filled - 2 * rim;
    const qreal width = rect.width() * filled - 2 * rim;
    if (height <= 0 || width <= 0)
        return;
    QFont font{QString(faceName)};
    font.setBold(true);
    // The digits' own outline, without the space a font keeps above and
    // below them, is what fills the square: drawn once at a large size and
    // scaled to the square, the digits keep their shapes at every size.
    constexpr int measured = 100;
    font.setPixelSize(measured);
    QPainterPath digits;
    digits.addText(0, 0, font, countText);
    const QRectF outline = digits.boundingRect();
    if (outline.isEmpty())
        return;
    qreal scale = height / outline.height();
    const qreal narrowed = std::clamp(width / (outline.width() * scale), narrowest, 1.0);
    if (outline.width() * scale * narrowed > width)
        scale = width / (outline.width() * narrowed);
    QTransform toSquare;
    toSquare.translate(QRectF(rect).center().x(), QRectF(rect).center().y());
    toSquare.scale(scale * narrowed, scale);
    toSquare.translate(-outline.center().x(), -outline.center().y());
    digits = toSquare.map(digits);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(digits,
                       QPen(rimColour, 2 * rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(digits, colour);
    painter.restore();
}
