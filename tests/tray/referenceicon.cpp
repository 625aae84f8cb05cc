// The tray test's reference: the icon for a count the test works out
// itself, drawn apart from the running program, as the bytes a panel reads
// of a StatusNotifierItem's icon (four per pixel, alpha red green blue, row
// by row) on standard output.
//
//     tempelo-test-reference-icon COUNT_TEXT SIDE|WIDTHxHEIGHT COLOUR
#include "counticon.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // A panel's icon is square; an XEmbed tray may give the item a window
    // of another shape, which the icon is drawn into whole.
    const QStringList sides = arguments.value(2).split(u'x');
    bool isNumber = false, isSecondNumber = true;
    const int width = sides.value(0).toInt(&isNumber);
    const int height = sides.size() == 2 ? sides.value(1).toInt(&isSecondNumber) : width;
    const QColor colour = QColor::fromString(arguments.value(3));
    if (arguments.size() != 4 || sides.size() > 2 || !isNumber || !isSecondNumber || width <= 0 ||
        height <= 0 || !colour.isValid()) {
        std::fputs("usage: tempelo-test-reference-icon COUNT_TEXT SIDE|WIDTHxHEIGHT COLOUR\n",
                   stderr);
        return 2;
    }
    const QImage image = countIcon(arguments.at(1), colour)
                             .pixmap(QSize(width, height), 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const unsigned char argb[] = {static_cast<unsigned char>(qAlpha(pixel)),
                                          static_cast<unsigned char>(qRed(pixel)),
                                          static_cast<unsigned char>(qGreen(pixel)),
                                          static_cast<unsigned char>(qBlue(pixel))};
            std::fwrite(argb, 1, sizeof argb, stdout);
        }
    }
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
