// Times the Meet window's renewal of every row after one step of its
// moment, with every city of the table in the list:
//   tempelo-bench-meetstep [STEPS]
// Prints the median, the least and the most milliseconds over the steps
// (50 unless given), each a beat later than the one before, as Up gives,
// and on a second line the milliseconds of the plan alone; then the same
// for a drag on the day lines, a beat at a time, rows and strips renewed.
// Runs on the offscreen platform unless another is set, from a settings
// store in a temporary folder.
#include "clockevents.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "locations.h"
#include "meetplan.h"
#include "meetwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const int steps = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;

    QTemporaryDir store;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    QStringList cities;
    for (const QString &continent : Locations::continentNames())
        cities += Locations::cityList(continent).value_or(QStringList());

    CurrentLocation location;
    CurrentBasis basis;
    const ClockEvents clockEvents;
    MeetWindow window(location, basis, clockEvents,
                      {[] { return QString(); }, [](const QString &) {}, {}});
    window.fill(QStringLiteral("2027-03-28@750"), cities);
    window.show();
    QApplication::processEvents();
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("momentField"));

    std::vector<double> milliseconds;
    for (int step = 0; step < steps; ++step) {
        QElapsedTimer timer;
        timer.start();
        field->setText(MeetPlan::steppedText(window.plan(), 1, 0));
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("%zu rows, %d steps: median %.2f ms [%.2f-%.2f]\n",
                size_t(window.plan().rows.size()), steps, milliseconds[milliseconds.size() / 2],
                milliseconds.front(), milliseconds.back());

    QList<Places::Place> places;
    for (const MeetPlan::Row &row : window.plan().rows)
        places.append(row.place);
    const Meeting::When when = *Meeting::readWhen(u"2027-03-28@750");
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < steps; ++step)
        MeetPlan::planFor(when, places, 0);
    std::printf("the plan alone: %.2f ms\n", double(timer.nsecsElapsed()) / 1e6 / steps);

    // A drag along the first strip, a beat's width at a time; every step
    // renews the rows and every strip.
    auto *lines = window.findChild<QWidget *>(QStringLiteral("dayLines"));
    auto *strip = lines ? lines->findChild<QWidget *>(QStringLiteral("dayStrip")) : nullptr;
    if (!strip)
        return 1;
    const double beatWidth = (strip->width() - lines->width() / 4.0) / 1000.0;
    const int left = strip->width() / 2;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(left, 5),
                      strip->mapToGlobal(QPointF(left, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
    std::vector<double> dragged;
    for (int step = 1; step <= steps; ++step) {
        const QPointF at(left + std::max(1.0, beatWidth) * (step % 20), 5);
        QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QElapsedTimer dragTimer;
        dragTimer.start();
        QApplication::sendEvent(strip, &move);
        dragged.push_back(double(dragTimer.nsecsElapsed()) / 1e6);
    }
    std::sort(dragged.begin(), dragged.end());
    std::printf("a drag step on the day lines, rows and strips: median %.2f ms [%.2f-%.2f]\n",
                dragged[dragged.size() / 2], dragged.front(), dragged.back());
    return 0;
}
