// The count in the desktop's panel: an item in its tray (StatusNotifierItem
// over D-Bus, or XEmbed on an X11 panel) whose icon is the count, whose
// tooltip names the city and the local time, whose click shows or hides
// the main window and whose menu opens Setup, sets the start at login and
// ends the program.
//
// The item is renewed at each change of the count and at once after a
// change of the computer's time zone, a clock set or a wake from sleep;
// between two changes nothing of it runs.
#pragma once

#include "clocksetwatcher.h"
#include "timezonewatch.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class CurrentLocation;
class QAction;
class QMenu;
class QSystemTrayIcon;
class StatusNotifierItem;

class TrayItem : public QObject
{
    Q_OBJECT

public:
    // The item shows and hides the program's window, and opens Setup by
    // the function given; it follows the time-zone watcher's reloads.
    TrayItem(CurrentLocation &location, QWidget &window, std::function<void()> openSetup,
             const Clock::TimeZoneWatcher &timeZoneWatcher, QObject *parent = nullptr);
    ~TrayItem() override;

    // Puts the item in the panel and keeps the window hidden. Where no
    // panel has a tray yet, shows the window, says so on standard error,
    // and puts the item in as soon as a tray appears.
    void startInPanel();

    // Shows the main window in front, as a second start asks.
    void showWindow();

    // Where a panel shows the item.
    enum class Tray { None, StatusNotifier, XEmbed };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookForTray();
    // Puts the item in the panel's tray, and the window away.
    void putItemIn(Tray tray);
    void renewItem();
    void toggleWindow();
    void nameWindowAction();
    void setStartAtLogin(bool start);

    CurrentLocation &m_location;
    QWidget &m_window;
    QMenu *m_menu;
    QAction *m_windowAction;
    QAction *m_startAtLoginAction;
    // The item in the panel: one of the two, once a tray is there.
    StatusNotifierItem *m_notifierItem = nullptr;
    QSystemTrayIcon *m_embeddedItem = nullptr;
    QTimer m_nextChange;
    QTimer m_trayLook;
    ClockSetWatcher m_clockSetWatcher;
    std::optional<std::int16_t> m_shown;
};
