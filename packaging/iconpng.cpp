// Writes the program's stopwatch icon as a PNG for the desktop's icon theme:
//   tempelo-iconpng SIZE OUTPUT_FILE
// The pixels are those the windows show in their title bars, so the menu
// entry and the running program look the same.
#include "stopwatchicon.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: tempelo-iconpng SIZE OUTPUT_FILE\n", stderr);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size <= 0) {
        std::fprintf(stderr, "tempelo-iconpng: not a size: %s\n", argv[1]);
        return 2;
    }
    if (!stopwatchPixmap(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "tempelo-iconpng: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
