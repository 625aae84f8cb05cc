#include "counticon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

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

    void drawnInTheColourGiven()
    {
        const QImage light = drawn(u"657"_s, 32, Qt::white);
        bool opaqueSeen = false;
        for (int y = 0; y < light.height(); ++y) {
            for (int x = 0; x < light.width(); ++x) {
                const QRgb pixel = light.pixel(x, y);
                if (qAlpha(pixel) == 255) {
                    opaqueSeen = true;
                    QCOMPARE(QColor(pixel), QColor(Qt::white));
                }
            }
        }
        QVERIFY(opaqueSeen);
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
