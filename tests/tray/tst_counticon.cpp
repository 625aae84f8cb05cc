#include "counticon.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The smallest rectangle holding every pixel the icon has drawn on.
QRect inkOf(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

QImage drawn(const QString &countText, int side, const QColor &colour = Qt::black)
{
    return countIcon(countText, colour)
        .pixmap(QSize(side, side))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The icon as a panel of that background shows it.
QImage laidOver(const QImage &icon, const QColor &background)
{
    QImage panel(icon.size(), QImage::Format_RGB32);
    panel.fill(background);
    QPainter painter(&panel);
    painter.drawImage(0, 0, icon);
    return panel;
}

// The share of the square's pixels whose lightness stands at least half
// the scale apart from the panel's: what makes digits plainly readable at
// a glance, where anti-aliased edges alone would not.
qreal shareStandingOut(const QImage &panel, const QColor &background)
{
    const int behind = qGray(background.rgb());
    int standingOut = 0;
    for (int y = 0; y < panel.height(); ++y) {
        for (int x = 0; x < panel.width(); ++x) {
            if (qAbs(qGray(panel.pixel(x, y)) - behind) >= 128)
                ++standingOut;
        }
    }
    return qreal(standingOut) / (panel.width() * panel.height());
}

} // namespace

class TestCountIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitsFillTheSquareAtEverySize_data()
    {
        QTest::addColumn<QString>("countText");
        QTest::addColumn<int>("side");
        for (const QString &count : {u"8"_s, u"657"_s, u"-394"_s, u"1319"_s}) {
            for (const int side : {16, 22, 24, 32, 48, 64, 128}) {
                QTest::addRow("%s at %d pixels", qPrintable(count), side) << count << side;
            }
        }
    }

    // Drawn for the size, the digits stay inside the square (drawn in the
    // middle of a larger picture, anything cut off at the icon's edge shows
    // outside it) and stand at least two fifths of its height even with
    // four characters: a panel's item at 16 pixels shows digits 7 pixels
    // tall.
    void digitsFillTheSquareAtEverySize()
    {
        QFETCH(QString, countText);
        QFETCH(int, side);
        QCOMPARE(drawn(countText, side).size(), QSize(side, side));
        QImage canvas(3 * side, 3 * side, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        const QRect square(side, side, side, side);
        {
            QPainter painter(&canvas);
            paintCount(painter, square, countText, Qt::black);
        }
        const QRect ink = inkOf(canvas);
        QVERIFY2(square.contains(ink), qPrintable(u"ink at %1,%2 %3x%4"_s.arg(ink.x() - side)
                                                      .arg(ink.y() - side)
                                                      .arg(ink.width())
                                                      .arg(ink.height())));
        QVERIFY2(ink.height() * 5 >= side * 2, qPrintable(QString::number(ink.height())));
        // Centred: the space left and right differs by a pixel at most.
        QVERIFY(qAbs((ink.left() - square.left()) - (square.right() - ink.right())) <= 1);
    }

    void digitsStandAsTallAsTheSquareAllows_data()
    {
        QTest::addColumn<QString>("countText");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("fifths");
        // Narrowed rather than made smaller: three digits, the most of a
        // day's counts, stand four fifths of the square (in a 27-pixel panel's
        // 24-pixel square 20 pixels, where at their full width they would
        // stand 13), four characters three fifths.
        for (const int side : {16, 22, 24, 32, 48, 64, 128}) {
            QTest::addRow("657 at %d pixels", side) << u"657"_s << side << 4;
            QTest::addRow("1319 at %d pixels", side) << u"1319"_s << side << 3;
            QTest::addRow("-394 at %d pixels", side) << u"-394"_s << side << 3;
        }
    }

    void digitsStandAsTallAsTheSquareAllows()
    {
        QFETCH(QString, countText);
        QFETCH(int, side);
        QFETCH(int, fifths);
        const QRect ink = inkOf(drawn(countText, side));
        QVERIFY2(ink.height() * 5 >= side * fifths,
                 qPrintable(u"%1 of %2 pixels"_s.arg(ink.height()).arg(side)));
    }

    void drawnInTheColourGivenWithinARim_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("rim");
        QTest::newRow("black digits in a white rim") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("white digits in a black rim") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("a theme's dark grey digits in a white rim")
            << QColor(0x31, 0x36, 0x3b) << QColor(Qt::white);
    }

    // Every fully drawn pixel is the digits' colour, the rim's, or on their
    // edge a blend of the two; both show.
    void drawnInTheColourGivenWithinARim()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, rim);
        const QImage icon = drawn(u"657"_s, 32, colour);
        bool digitsSeen = false, rimSeen = false;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QRgb pixel = icon.pixel(x, y);
                if (qAlpha(pixel) < 255)
                    continue;
                const QColor seen(pixel);
                // How far it stands from the digits' colour towards the
                // rim's, by its red.
                const qreal towardsRim =
                    qreal(seen.red() - colour.red()) / (rim.red() - colour.red());
                const auto blended = [&](int from, int to) {
                    return from + towardsRim * (to - from);
                };
                QVERIFY2(towardsRim >= -0.01 && towardsRim <= 1.01 &&
                             qAbs(seen.green() - blended(colour.green(), rim.green())) <= 2 &&
                             qAbs(seen.blue() - blended(colour.blue(), rim.blue())) <= 2,
                         qPrintable(seen.name()));
                digitsSeen |= seen == colour;
                rimSeen |= seen == rim;
            }
        }
        QVERIFY(digitsSeen);
        QVERIFY(rimSeen);
    }

    void readsOnDarkAndLightPanels_data()
    {
        QTest::addColumn<QString>("countText");
        QTest::addColumn<int>("side");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        const QList<std::pair<const char *, QColor>> themes = {
            {"a desktop without a theme's black text", Qt::black},
            {"a dark theme's white text", Qt::white}};
        const QList<std::pair<const char *, QColor>> panels = {
            {"a dark panel", QColor(0x22, 0x22, 0x22)},
            {"a light panel", QColor(0xee, 0xee, 0xee)}};
        for (const auto &[theme, colour] : themes) {
            for (const auto &[panel, background] : panels) {
                for (const int side : {16, 22, 32, 48, 64, 128}) {
                    for (const QString &count : {u"8"_s, u"-394"_s}) {
                        QTest::addRow("%s on %s, %s at %d pixels", theme, panel, qPrintable(count),
                                      side)
                            << count << side << colour << background;
                    }
                }
            }
        }
    }

    // Digits of the desktop's text colour alone, on a panel of the same
    // lightness, are all but invisible (34 of 255 at the most for black on
    // #222, none of the square standing out); the rim stands out where the
    // digits do not, a tenth of the square and more at every size.
    void readsOnDarkAndLightPanels()
    {
        QFETCH(QString, countText);
        QFETCH(int, side);
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        const qreal share =
            shareStandingOut(laidOver(drawn(countText, side, colour), background), background);
        QVERIFY2(share >= 0.08, qPrintable(QString::number(share)));
    }

    void drawnAsItsWholeOutlineWouldBe_data()
    {
        QTest::addColumn<QString>("countText");
        QTest::addColumn<int>("side");
        QTest::addColumn<QColor>("colour");
        for (const QString &count : {u"8"_s, u"657"_s, u"-394"_s, u"1319"_s, u"111"_s}) {
            for (const int side : {16, 22, 24, 32, 48, 64, 128}) {
                QTest::addRow("%s at %d pixels", qPrintable(count), side)
                    << count << side << QColor(Qt::black);
            }
        }
        QTest::newRow("white digits in a black rim") << u"-394"_s << 32 << QColor(Qt::white);
    }

    // Laid together from each character's rim and fill, drawn once and
    // kept, the picture is the one the count's whole outline gives, stroked
    // with the rim and filled at once: where two rims meet, a pixel of
    // their edge may differ a little, and nowhere else.
    void drawnAsItsWholeOutlineWouldBe()
    {
        QFETCH(QString, countText);
        QFETCH(int, side);
        QFETCH(QColor, colour);
        const QSize size(side, side);
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing);
            const QPainterPath outline = countOutline(countText, size);
            const qreal rim = std::max(1.0, side / 16.0);
            painter.strokePath(outline, QPen(colour.lightnessF() < 0.5 ? Qt::white : Qt::black,
                                             2 * rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.fillPath(outline, colour);
        }
        const QImage laid = countPicture(countText, size, colour);
        int differing = 0, most = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QRgb one = laid.pixel(x, y), other = whole.pixel(x, y);
                const int apart =
                    std::max({qAbs(qAlpha(one) - qAlpha(other)), qAbs(qRed(one) - qRed(other)),
                              qAbs(qGreen(one) - qGreen(other)), qAbs(qBlue(one) - qBlue(other))});
                most = std::max(most, apart);
                differing += apart > 2;
            }
        }
        // One character alone is its outline's picture to the level.
        const qsizetype meetings = countText.size() - 1;
        QVERIFY2(differing <= 24 * meetings && most <= (meetings ? 96 : 2),
                 qPrintable(u"%1 pixels differ, by %2 at the most"_s.arg(differing).arg(most)));
    }

    void eachCountItsOwnPicture()
    {
        QVERIFY(drawn(u"657"_s, 22) != drawn(u"658"_s, 22));
        QVERIFY(drawn(u"-394"_s, 22) != drawn(u"394"_s, 22));
    }

    void offersThePanelsSizes()
    {
        const QList<QSize> sizes = countIcon(u"657"_s, Qt::black).availableSizes();
        for (const int side : {16, 22, 24, 32, 48, 64, 128})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    }
};

QTEST_MAIN(TestCountIcon)
#include "tst_counticon.moc"
