#include "clock.h"
#include "clockevents.h"
#include "commandline.h"
#include "currentlocation.h"
#include "displaystart.h"
#include "look.h"
#include "mainwindow.h"
#include "standarddescriptors.h"
#include "traymode.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <optional>

int main(int argc, char *argv[])
{
    if (!StandardDescriptors::ensureOpen()) {
        std::fputs("tempelo: cannot open /dev/null for a closed standard input or output\n",
                   stderr);
        return EXIT_FAILURE;
    }
    // Before anything reads the computer's time-zone setting (the settings
    // file's times do): the C library would wait for good in the open of a
    // FIFO put in /etc/localtime's place.
    Clock::reloadTimeZone();
    // Help, version and the count on the terminal are answered before
    // anything of the windows is started, with or without a desktop.
    if (const auto status = CommandLine::answerWithoutWindow(argc, argv))
        return *status;
    // The windows are a few hundred pixels; shared-memory images gain them
    // nothing and make every repaint of a new count wait for the X server
    // to answer, one more wake-up of the program. Unless the user chose
    // otherwise, the count is sent along with the drawing request.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // The menu entry carries the program's reverse-DNS name; on Wayland the
    // window names it too, so that the desktop shows the entry's icon and
    // name for the window. On X the window's class, "tempelo", is named in
    // the entry instead.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brennaforge.tempelo"));
    std::optional<DisplayStart::Watch> displayStart(std::in_place,
                                                    CommandLine::displayTried(argc, argv));
    QApplication app(argc, argv);
    displayStart.reset();
    if (const auto status = CommandLine::refuseLeftovers(QCoreApplication::arguments()))
        return *status;
    // The windows have fixed places and sizes; one style everywhere keeps
    // every caption inside its control whatever the desktop's theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The windows set this font themselves; set for the whole program first,
    // no control is built in another face only to be changed.
    QApplication::setFont(Look::dialogFont());

    CurrentLocation location;
    // The one source of clock events in a run: the window's count and the
    // tray's follow its clock sets, wakes and time-zone reloads.
    const ClockEvents clockEvents;
    MainWindow mainWindow(location, clockEvents);
    if (CommandLine::inPanel(QCoreApplication::arguments()))
        return TrayMode::run(
            location, mainWindow, [&mainWindow] { mainWindow.openSetup(); }, clockEvents);
    mainWindow.show();
    return QApplication::exec();
}
