// Renders the windows to PNG files, for the README and for looking at the
// windows on a machine without a desktop:
//   tempelo-screenshots OUTPUT_FOLDER
// The windows are shown at a fixed time of day, at a location in Europe,
// with a four-digit count in the calculator's beats field and a meeting of
// four cities on 2027-03-28@750 in the Meet window, counted from UTC and
// again from Biel Mean Time (meetwindow-bmt.png), and its reminder being set
// (reminderdialog.png) and set (meetwindow-reminder.png), a meeting planned
// across five cities with its day lines (meetwindow-planning.png), from a settings
// store in a temporary folder, so the user's own settings are never touched.
// The computer's zone is Berlin's for those; then UTC's, for the main window
// with its tooltip that says so (mainwindow-zonenote.png) and the setup
// window with its note beside the city (setupwindow-zonenote.png). The
// main window's context menu (mainwindow-menu.png) and the tray's menu
// (tray-menu.png) show the window's actions in their one order.
#include "clock.h"
#include "clockevents.h"
#include "currentbasis.h"
#include "currentchime.h"
#include "currentlocation.h"
#include "mainwindow.h"
#include "meetwindow.h"
#include "settingsstore.h"
#include "setupwindow.h"
#include "trayitem.h"
#include "windowactions.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QToolTip>

#include <cstdio>

namespace {

// The window with the tooltip a pointer over one of its controls shows:
// the control's own, or else its window's, as the toolkit draws it, put
// beneath the window where the pointer's tooltip starts, so that the
// picture shows every text of both whole.
QPixmap withToolTip(QWidget &window, QWidget &control)
{
    const QPoint pointer = control.mapToGlobal(QPoint(control.width() / 2, control.height() / 2));
    const QString text = control.toolTip().isEmpty() ? window.toolTip() : control.toolTip();
    if (text.isEmpty())
        return window.grab();
    QToolTip::showText(pointer, text, &control);
    QApplication::processEvents();
    QWidget *tip = nullptr;
    for (QWidget *shown : QApplication::topLevelWidgets()) {
        if (shown->inherits("QTipLabel") && shown->isVisible())
            tip = shown;
    }
    const QPixmap picture = window.grab();
    if (!tip)
        return picture;
    const QPixmap tipPicture = tip->grab();
    const QPoint at(tip->pos().x() - window.mapToGlobal(QPoint(0, 0)).x(), window.height() + 4);
    const QRect whole = QRect(QPoint(0, 0), window.size()).united(QRect(at, tip->size()));
    QPixmap both(whole.size() * picture.devicePixelRatio());
    both.setDevicePixelRatio(picture.devicePixelRatio());
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(-whole.topLeft(), picture);
    painter.drawPixmap(at - whole.topLeft(), tipPicture);
    painter.end();
    QToolTip::hideText();
    QApplication::processEvents();
    return both;
}

// A menu as it opens: drawn at its own size, the pointer nowhere on it.
QPixmap openedMenu(QMenu &menu)
{
    menu.popup(QPoint(0, 0));
    QApplication::processEvents();
    const QPixmap picture = menu.grab();
    menu.hide();
    return picture;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (argc != 2) {
        std::fputs("usage: tempelo-screenshots OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "tempelo-screenshots: cannot create %s\n", argv[1]);
        return 1;
    }

    // The computer on Berlin's zone, as the city chosen: no note.
    qputenv("TZ", "Europe/Berlin");
    Clock::reloadTimeZone();
    QTemporaryDir store;
    // The tray's Start at login reads the autostart folder: the store's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(store.path()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    SettingsStore::saveLocation(QStringLiteral("Europe"), QStringLiteral("Berlin"),
                                QStringLiteral("60"));

    CurrentLocation location;
    CurrentBasis basis;
    const ClockEvents clockEvents;
    MainWindow mainWindow(location, basis, clockEvents,
                          [] { return Clock::Reading{QTime(14, 0, 0)}; });
    // The window's actions, as the entry makes them and hands them over; the
    // pictures run none of them.
    WindowActions actions(
        basis, [] {}, [] {}, [] {});
    mainWindow.addActions(actions.inMenuOrder());
    CurrentChime chime;
    TrayItem tray(
        {.location = location,
         .basis = basis,
         .chime = chime,
         .window = mainWindow,
         .actions = {actions.meet(), actions.setup(), actions.bielMeanTime(), actions.exit()},
         .clockEvents = clockEvents});
    mainWindow.show();
    SetupWindow &dialog = mainWindow.setupWindow();
    dialog.show();
    if (auto *beats = dialog.findChild<QLineEdit *>(QStringLiteral("beatsField")))
        beats->setText(QStringLiteral("1083"));
    // Nothing is kept: the pictures show the window, not a store.
    MeetWindow meet(location, basis, clockEvents,
                    {[] { return QString(); }, [](const QString &) {},
                     [](std::int64_t, const QString &, CountBasis::Basis) { return true; }});
    meet.fill(QStringLiteral("2027-03-28@750"),
              {QStringLiteral("Berlin"), QStringLiteral("New York"), QStringLiteral("Sydney"),
               QStringLiteral("Kyiv")});
    meet.show();
    QApplication::processEvents();

    bool saved = mainWindow.grab().save(output.filePath(QStringLiteral("mainwindow.png")));
    // The context menu the window opens: its actions, as the toolkit lists
    // them for a window whose actions are its context menu.
    QMenu contextMenu;
    contextMenu.addActions(mainWindow.actions());
    saved = openedMenu(contextMenu).save(output.filePath(QStringLiteral("mainwindow-menu.png"))) &&
            saved;
    if (auto *trayMenu = mainWindow.findChild<QMenu *>(QStringLiteral("trayMenu")))
        saved =
            openedMenu(*trayMenu).save(output.filePath(QStringLiteral("tray-menu.png"))) && saved;
    else
        saved = false;
    saved = dialog.grab().save(output.filePath(QStringLiteral("setupwindow.png"))) && saved;
    saved = meet.grab().save(output.filePath(QStringLiteral("meetwindow.png"))) && saved;
    basis.choose(CountBasis::Basis::BielMeanTime);
    QApplication::processEvents();
    saved = meet.grab().save(output.filePath(QStringLiteral("meetwindow-bmt.png"))) && saved;
    basis.choose(CountBasis::Basis::Utc);
    meet.findChild<QPushButton *>(QStringLiteral("remindButton"))->click();
    auto *reminder = meet.findChild<QDialog *>(QStringLiteral("reminderDialog"));
    reminder->findChild<QLineEdit *>()->setText(QStringLiteral("Standup"));
    QApplication::processEvents();
    saved = reminder->grab().save(output.filePath(QStringLiteral("reminderdialog.png"))) && saved;
    reminder->accept();
    QApplication::processEvents();
    saved = meet.grab().save(output.filePath(QStringLiteral("meetwindow-reminder.png"))) && saved;
    meet.hide();
    // A meeting planned across five cities, two of them 45 minutes off the
    // hour, with a team's name on the first row and the day lines beneath.
    MeetWindow planning(location, basis, clockEvents,
                        {[] {
                             return QStringLiteral(
                                 "Europe/Berlin;name=Design%20team|New York|Tokyo|"
                                 "Asia/Kathmandu|Pacific/Chatham");
                         },
                         [](const QString &) {},
                         [](std::int64_t, const QString &, CountBasis::Basis) { return true; }});
    planning.fill(QStringLiteral("2027-03-29@541.67"), {});
    planning.show();
    QApplication::processEvents();
    saved =
        planning.grab().save(output.filePath(QStringLiteral("meetwindow-planning.png"))) && saved;

    // The computer on UTC with Berlin chosen: the window's tooltip and the
    // setup window's note say so.
    planning.hide();
    qputenv("TZ", "UTC");
    Clock::reloadTimeZone();
    location.confirm(QStringLiteral("Europe"), QStringLiteral("Berlin"));
    SetupWindow &noted = mainWindow.setupWindow();
    noted.preselect({QStringLiteral("Europe"), QStringLiteral("Berlin")});
    mainWindow.openSetup();
    QApplication::processEvents();
    auto *display = mainWindow.findChild<QWidget *>(QStringLiteral("countLabel"));
    saved = withToolTip(mainWindow, *display)
                .save(output.filePath(QStringLiteral("mainwindow-zonenote.png"))) &&
            saved;
    auto *cities = noted.findChild<QComboBox *>(QStringLiteral("cityList"));
    saved = withToolTip(noted, *cities)
                .save(output.filePath(QStringLiteral("setupwindow-zonenote.png"))) &&
            saved;
    if (!saved) {
        std::fputs("tempelo-screenshots: could not write the pictures\n", stderr);
        return 1;
    }
    return 0;
}
