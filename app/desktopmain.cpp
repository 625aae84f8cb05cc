#include "clock.h"
#include "clockevents.h"
#include "commandline.h"
#include "currentlocation.h"
#include "desktopprogram.h"
#include "desktopreminders.h"
#include "displaystart.h"
#include "look.h"
#include "mainwindow.h"
#include "traymode.h"

#include <QApplication>
#include <QStyleFactory>

#include <optional>
#include <type_traits>

namespace {

int runWindows(int argc, char *argv[], const CommandLine::Command &command)
{
    QCoreApplication::setApplicationName(QStringLiteral("tempelo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEMPELO_VERSION));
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
    std::optional<DisplayStart::Watch> displayStart(std::in_place, command.displayTried);
    QApplication app(argc, argv);
    displayStart.reset();
    if (const auto refused = CommandLine::refuseLeftovers(QCoreApplication::arguments()))
        return CommandLine::report(*refused);
    // The windows have fixed places and sizes; one style everywhere keeps
    // every caption inside its control whatever the desktop's theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The windows set this font themselves; set for the whole program first,
    // no control is built in another face only to be changed.
    QApplication::setFont(Look::dialogFont());

    CurrentLocation location;
    // The one watch of the computer's time zone, its clock and its sleep in
    // a run: the window's count and the tray's follow it.
    const ClockEvents clockEvents;
    MainWindow mainWindow(location, clockEvents);
    const DesktopReminders reminders(location, clockEvents, mainWindow);
    if (command.mode == CommandLine::Mode::Tray)
        return TrayMode::run(
            location, mainWindow, [&mainWindow] { mainWindow.openSetup(); }, clockEvents);
    mainWindow.show();
    return QApplication::exec();
}

} // namespace

// The library's one entry, which tempelo opens for a window or the tray,
// the command line already read and the process set up.
extern "C" __attribute__((visibility("default"))) int
tempelo_run_desktop(int argc, char **argv, const CommandLine::Command *command)
{
    return runWindows(argc, argv, *command);
}
static_assert(std::is_same_v<decltype(tempelo_run_desktop), DesktopProgram::Entry>);
