// How long the tray item takes to draw its icon once, at each size a panel
// asks for: the median of many draws of a four-character count.
#include "counticon.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    constexpr int draws = 400;
    for (const int side : {16, 22, 32, 64, 128}) {
        std::vector<qint64> taken;
        taken.reserve(draws);
        for (int i = 0; i < draws; ++i) {
            // A new icon each time, as at each change of the count.
            QElapsedTimer timer;
            timer.start();
            const QPixmap drawn =
                countIcon(QString::number(1000 + i % 300), Qt::black).pixmap(QSize(side, side));
            taken.push_back(timer.nsecsElapsed());
            if (drawn.isNull())
                return 1;
        }
        std::sort(taken.begin(), taken.end());
        std::printf("icon %d px: median %.1f us, slowest %.1f us\n", side,
                    double(taken[taken.size() / 2]) / 1000, double(taken.back()) / 1000);
    }
    return 0;
}
