#include "clock.h"
#include "clockevents.h"
#include "commandline.h"
#include "compositortitlebars.h"
#include "currentbasis.h"
#include "currentchime.h"
#include "currentlocation.h"
#include "desktopnotifications.h"
#include "desktopprogram.h"
#include "desktopreminders.h"
#include "displaystart.h"
#include "look.h"
#include "mainwindow.h"
#include "meetwindow.h"
#include "reminders.h"
#include "settingsstore.h"
#include "traymode.h"
#include "windowactions.h"

#include <QApplication>
#include <QStyleFactory>

#include <optional>
#include <type_traits>

namespace {

// The Meet window's cities, kept in the settings under a key of their own;
// its reminders in the store's reminders, told to the Tempelo that fires
// them.
MeetKeeping storeKeeping(DesktopReminders &reminders)
{
    return {[] { return SettingsStore::read(SettingsStore::meetKey); },
            [](const QString &text) { SettingsStore::save(SettingsStore::meetKey, text); },
            [&reminders](std::int64_t moment, const QString &text, CountBasis::Basis basis) {
                if (!Reminders::add(Reminders::at(moment, text, basis)))
                    return false;
                reminders.tellRemindersChanged();
                return true;
            },
            [] { return SettingsStore::read(SettingsStore::meetSizeKey); },
            [](const QString &text) { SettingsStore::save(SettingsStore::meetSizeKey, text); }};
}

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
    // On Wayland the windows are drawn in memory, title bars and all; the
    // toolkit's own title bars would still have it load a GL driver of some
    // 50 MiB. Where the compositor draws the title bars itself, the toolkit
    // would draw none anyway, and is told so before it loads the driver.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION") &&
        CompositorTitleBars::drawnByCompositor())
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    // The menu entry carries the program's reverse-DNS name; on Wayland the
    // window names it too, so that the desktop shows the entry's icon and
    // name for the window. On X the window's class, "tempelo", is named in
    // the entry instead.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brennaforge.tempelo"));
    std::optional<DisplayStart::Watch> displayStart(std::in_place, command.displayTried,
                                                    command.mistakeUnlessTheToolkitTakesIt);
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
    CurrentBasis basis;
    basis.restore();
    if (command.basis)
        basis.choose(*command.basis);
    // Whether the hundred beats chime: the tray's entry and the chime follow it.
    CurrentChime chime;
    chime.restore();
    // The one watch of the computer's time zone, its clock and its sleep in
    // a run: the window's count and the tray's follow it.
    const ClockEvents clockEvents;
    MainWindow mainWindow(location, basis, clockEvents);
    // One proxy of the desktop's notifications a run, for the reminders
    // and the chime.
    DesktopNotifications notifications;
    DesktopReminders reminders(location, basis, chime, clockEvents, mainWindow, notifications);
    // One Meet window a run, whichever menu or the command line opens it.
    MeetOpener meet(location, basis, clockEvents, storeKeeping(reminders));
    // One set of the window's actions, listed by the window's context menu
    // and the tray's menu alike.
    WindowActions actions(
        basis, [&meet] { meet.open(); }, [&mainWindow] { mainWindow.openSetup(); },
        [&mainWindow] { mainWindow.close(); });
    mainWindow.addActions(actions.inMenuOrder());
    if (command.mode == CommandLine::Mode::Tray)
        return TrayMode::run(
            {.location = location,
             .basis = basis,
             .chime = chime,
             .window = mainWindow,
             .actions = {actions.meet(), actions.setup(), actions.bielMeanTime(), actions.exit()},
             .clockEvents = clockEvents});
    if (command.mode == CommandLine::Mode::Meet) {
        // The main window stays hidden, so the run ends as the Meet window
        // closes.
        mainWindow.hide();
        meet.open().fill(command.whenText, command.cities);
        return QApplication::exec();
    }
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
