#include "counticon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <utility>

namespace {

// The share of the square the digits may fill: a panel draws its items
// edge to edge, and the digits of two items must not touch.
constexpr qreal filled = 0.92;
// Narrowed digits of this share of their width still read as the face's
// own (a condensed face's are about as narrow); in a panel's 24-pixel square
// three of them then stand 20 pixels tall where, at their full width, they
// would stand 11.
constexpr qreal narrowest = 0.5;
// The windows' face, whose digits the user knows from the main window;
// where Arial is not installed, fontconfig offers Liberation Sans.
constexpr auto faceName = QLatin1StringView("Arial");
// The size the digits' outlines are taken at, to be scaled to the square.
constexpr int measured = 100;
// The most characters' pictures kept, of every shape, size and colour.
constexpr qsizetype keptGlyphs = 1024;

QFont countFont()
{
    QFont font{QString(faceName)};
    font.setBold(true);
    font.setPixelSize(measured);
    // Each character in a place of its own, as on a watch: a count's digits
    // do not move as the count changes.
    font.setKerning(false);
    return font;
}

// Where a count of a given shape (its digits all written 0) lies in a
// picture of a given size: the scaling of the outlines into the picture,
// for a character in the first place, and how many whole pixels to the
// right each place lies from the first. Whole pixels, so that a character
// drawn once is the same picture in every place.
struct Layout
{
    QTransform toPicture;
    QList<int> places;
};

// A digit's outline at the measured size, its pen's point on the baseline;
// and how far the next character starts from it.
struct Glyph
{
    QPainterPath outline;
    qreal advance = 0;
};

// One character drawn in its place: its rim and its fill, each a picture
// whose corner lies at the offset given (whole pixels), so that it is laid
// in the icon's picture exactly as if drawn there.
struct DrawnGlyph
{
    QPoint offset;
    QImage rim;
    QImage fill;
};

// The outlines, places and drawn characters the icons are made of, made once
// and kept: a count changes every 86.4 s and each change draws its icon at
// every size a panel asks for, from the same few characters. The tray draws
// on the window's thread alone.
class CountPictures
{
public:
    QImage drawn(const QString &countText, QSize size, const QColor &colour)
    {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        const QString shape = shapeOf(countText);
        const Layout &layout = layoutFor(shape, size);
        if (layout.places.isEmpty())
            return picture;
        // Copies, which share the kept pictures: keeping the next one may
        // move those kept before.
        QList<DrawnGlyph> glyphs;
        for (const QChar character : countText)
            glyphs.append(drawnGlyph(character, shape, size, colour, layout));
        // Every rim first: a rim reaches over its neighbour's place, and
        // never over a digit.
        QPainter painter(&picture);
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            painter.drawImage(glyphs.at(i).offset + QPoint(layout.places.at(i), 0),
                              glyphs.at(i).rim);
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            painter.drawImage(glyphs.at(i).offset + QPoint(layout.places.at(i), 0),
                              glyphs.at(i).fill);
        return picture;
    }

    // The count's outline in the picture, as one path: what the drawn
    // characters are drawn from, for whoever wants it whole.
    QPainterPath outline(const QString &countText, QSize size)
    {
        const QString shape = shapeOf(countText);
        const Layout &layout = layoutFor(shape, size);
        QPainterPath path;
        for (qsizetype i = 0; i < layout.places.size(); ++i)
            path.addPath(placed(countText.at(i), layout).translated(layout.places.at(i), 0));
        return path;
    }

private:
    static QString shapeOf(const QString &countText)
    {
        QString shape = countText;
        for (QChar &character : shape) {
            if (character.isDigit())
                character = u'0';
        }
        return shape;
    }

    const Glyph &glyph(QChar character)
    {
        auto found = m_glyphs.find(character);
        if (found == m_glyphs.end()) {
            const QFont font = countFont();
            Glyph made;
            made.outline.addText(0, 0, font, QString(character));
            made.advance = QFontMetricsF(font).horizontalAdvance(character);
            found = m_glyphs.insert(character, std::move(made));
        }
        return *found;
    }

    // The box every count of the shape fits in, whatever its digits: the
    // digits keep one size as the count changes.
    QRectF shapeBox(const QString &shape, QList<qreal> &places)
    {
        QRectF box;
        qreal place = 0;
        for (const QChar character : shape) {
            places.append(place);
            if (character == u'0') {
                for (char16_t digit = u'0'; digit <= u'9'; ++digit)
                    box |= glyph(digit).outline.boundingRect().translated(place, 0);
            } else {
                box |= glyph(character).outline.boundingRect().translated(place, 0);
            }
            place += glyph(character).advance;
        }
        return box;
    }

    const Layout &layoutFor(const QString &shape, QSize size)
    {
        const auto key = std::pair(shape, size);
        auto found = m_layouts.find(key);
        if (found != m_layouts.end())
            return *found;
        Layout layout;
        // A panel's own colours are unknown here (a theme's dark panel
        // under a light palette, waybar's style sheet): digits of the text's
        // colour in a rim of the opposite one read on a dark panel and a
        // light one alike, and the rim takes its share of the square.
        const qreal rim = rimWidth(size);
        const qreal height = size.height() * filled - 2 * rim;
        const qreal width = size.width() * filled - 2 * rim;
        QList<qreal> places;
        // The digits' own outline, without the space a font keeps above
        // and below them, is what fills the square: taken once at a large
        // size and scaled to the square, the digits keep their shapes at
        // every size.
        const QRectF box = shapeBox(shape, places);
        if (height > 0 && width > 0 && !box.isEmpty()) {
            qreal scale = height / box.height();
            const qreal narrowed = std::clamp(width / (box.width() * scale), narrowest, 1.0);
            if (box.width() * scale * narrowed > width)
                scale = width / (box.width() * narrowed);
            layout.toPicture.translate(size.width() / 2.0, size.height() / 2.0);
            layout.toPicture.scale(scale * narrowed, scale);
            layout.toPicture.translate(-box.center().x(), -box.center().y());
            for (const qreal place : std::as_const(places))
                layout.places.append(qRound(place * scale * narrowed));
        }
        return *m_layouts.insert(key, std::move(layout));
    }

    static qreal rimWidth(QSize size)
    {
        return std::max(1.0, std::min(size.width(), size.height()) / 16.0);
    }

    // A digit in the middle of the place every digit fits in: a count of
    // narrow digits ("111", "8") stands in the middle of the square as a
    // count of wide ones does.
    qreal centring(QChar character)
    {
        if (!character.isDigit())
            return 0;
        QRectF digits;
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            digits |= glyph(digit).outline.boundingRect();
        return digits.center().x() - glyph(character).outline.boundingRect().center().x();
    }

    // The character's outline in the picture, in the first place.
    QPainterPath placed(QChar character, const Layout &layout)
    {
        // Before the glyph is looked up: finding the digits' place may add
        // glyphs, and move those already kept.
        const qreal shift = centring(character);
        return layout.toPicture.map(glyph(character).outline.translated(shift, 0));
    }

    const DrawnGlyph &drawnGlyph(QChar character, const QString &shape, QSize size,
                                 const QColor &colour, const Layout &layout)
    {
        const GlyphKey key{shape, size, colour.rgba(), character};
        auto found = m_drawn.find(key);
        if (found != m_drawn.end())
            return *found;
        // A day's counts need some sixty of them in each colour; a desktop
        // that changes its colours often is not kept in memory for it.
        if (m_drawn.size() >= keptGlyphs)
            m_drawn.clear();
        const QPainterPath outline = placed(character, layout);
        const qreal rim = rimWidth(size);
        const QRect bounds =
            outline.boundingRect().adjusted(-rim - 1, -rim - 1, rim + 1, rim + 1).toAlignedRect();
        DrawnGlyph drawn{bounds.topLeft(),
                         QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied),
                         QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied)};
        const QPainterPath here = outline.translated(-bounds.topLeft());
        const QColor rimColour = colour.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
        drawn.rim.fill(Qt::transparent);
        drawn.fill.fill(Qt::transparent);
        {
            QPainter painter(&drawn.rim);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.strokePath(
                here, QPen(rimColour, 2 * rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        {
            QPainter painter(&drawn.fill);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(here, colour);
        }
        return *m_drawn.insert(key, std::move(drawn));
    }

    struct GlyphKey
    {
        QString shape;
        QSize size;
        QRgb colour;
        QChar character;
        bool operator==(const GlyphKey &) const = default;
        friend size_t qHash(const GlyphKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.shape, key.size.width(), key.size.height(), key.colour,
                              key.character);
        }
    };

    QHash<QChar, Glyph> m_glyphs;
    QHash<std::pair<QString, QSize>, Layout> m_layouts;
    QHash<GlyphKey, DrawnGlyph> m_drawn;
};

CountPictures &countPictures()
{
    static CountPictures pictures;
    return pictures;
}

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

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(countPicture(m_countText, size, m_colour));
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

QImage countPicture(const QString &countText, QSize size, const QColor &colour)
{
    if (countText.isEmpty() || size.isEmpty()) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        return picture;
    }
    return countPictures().drawn(countText, size, colour);
}

QPainterPath countOutline(const QString &countText, QSize size)
{
    if (countText.isEmpty() || size.isEmpty())
        return {};
    return countPictures().outline(countText, size);
}

void paintCount(QPainter &painter, const QRect &rect, const QString &countText,
                const QColor &colour)
{
    if (countText.isEmpty() || rect.isEmpty())
        return;
    // Drawn for the pixels of the device, which a painter for a screen of
    // twice the density has twice as many of.
    const qreal density = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (QSizeF(rect.size()) * density).toSize();
    QImage picture = countPicture(countText, pixels, colour);
    picture.setDevicePixelRatio(density);
    painter.drawImage(rect.topLeft(), picture);
}
