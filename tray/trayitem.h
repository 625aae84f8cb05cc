// The count in the desktop's panel: an item in its tray (StatusNotifierItem
// over D-Bus, or XEmbed on an X11 panel) whose icon is the count, whose
// tooltip names the city, the local time and the count on the other basis,
// whose click shows or hides the main window and whose menu lists the
// window's actions (Meet..., Setup..., the count's basis, Exit: the same
// actions as the window's context menu, in the same order) beside the
// tray's own: the pending reminders (each with Remove, and Add... to open
// the Meet window), the start at login and the chime of the hundred beats.
//
// The item is renewed at each change of the count and at once after a
// change of the computer's time zone, a clock set or a wake from sleep
// (ClockEvents); between two changes nothing of it runs.
#pragma once

#include "clock.h"
#include "reminders.h"
#include "wallclocktimer.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class ClockEvents;
class CurrentBasis;
class CurrentChime;
class CurrentLocation;
class EmbeddedItem;
class QAction;
class QMenu;
class StatusNotifierItem;

class TrayItem : public QObject
{
    Q_OBJECT

public:
    // The window's actions, made once by the entry and listed in the
    // window's context menu too.
    struct SharedActions
    {
        QAction &meet;
        QAction &setup;
        QAction &bielMeanTime;
        QAction &exit;
    };

    // What the item works with: the run's owners of the location, the basis
    // and the chime, the window it shows and hides, the actions its menu
    // lists, and the clock's events. It reads the clock given at the moment
    // now gives; tests give their own.
    struct Parts
    {
        CurrentLocation &location;
        CurrentBasis &basis;
        CurrentChime &chime;
        QWidget &window;
        SharedActions actions;
        const ClockEvents &clockEvents;
        Clock::ReadingAt readAt = &Clock::readingAt;
        Clock::Now now = &std::chrono::system_clock::now;
    };

    // The item is renewed at once on the clock's events and a change of
    // the location or the basis.
    explicit TrayItem(const Parts &parts, QObject *parent = nullptr);
    ~TrayItem() override;

    // Puts the item in the panel and keeps the window hidden, once the
    // panel has answered (nothing waits for that answer). Where no panel
    // has a tray yet, shows the window, says so on standard error, and puts
    // the item in as soon as a tray appears.
    void startInTray();

    // Shows the main window in front, as a second start asks.
    void showWindow();

    // Lists the pending reminders in the menu's Reminders afresh from the
    // store: as the menu opens, after one is removed there, and whenever
    // the reminders are known to have changed. The count's ticks never read
    // the store.
    void listReminders();

    // Where a panel shows the item.
    enum class Tray { None, StatusNotifier, XEmbed };

    // What the item shows, in the panel or, before a tray is there, as it
    // will: the count its icon draws, the tooltip's title and text, and
    // the moment of its next renewal. Empty while no count is known.
    QString countText() const { return m_countText; }
    QString toolTipTitle() const { return m_toolTipTitle; }
    QString toolTipText() const { return m_toolTipText; }
    std::optional<std::chrono::system_clock::time_point> nextRenewal() const
    {
        return m_nextRenewal;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookForTray();
    // Why a look found no tray, as the window's line says.
    enum class NoTrayBecause { NoPanel, PanelSilent };
    // Puts the item in the tray a look found, or shows the window until
    // one appears.
    void takeTrayFound(Tray tray, NoTrayBecause why);
    // Puts the item in the panel's tray, and the window away.
    void putItemIn(Tray tray);
    void renewItem();
    void showInTray();
    void toggleWindow();
    void nameWindowAction();
    void setStartAtLogin(bool start);
    void removeReminder(const Reminders::Stored &stored);
    void setChime(bool on);
    void showChime();

    CurrentLocation &m_location;
    CurrentBasis &m_basis;
    CurrentChime &m_chime;
    QWidget &m_window;
    const SharedActions m_actions;
    const Clock::ReadingAt m_readAt;
    const Clock::Now m_now;
    QMenu *m_menu;
    QAction *m_windowAction;
    QAction *m_startAtLoginAction;
    QAction *m_chimeAction;
    QMenu *m_remindersMenu;
    // What the Reminders submenu lists now; nothing before the first list.
    std::optional<QList<Reminders::Stored>> m_listedReminders;
    // The store's entries that cannot be read, each named once a run.
    QSet<QString> m_namedUnreadable;
    // The item in the panel: one of the two, once a tray is there.
    StatusNotifierItem *m_notifierItem = nullptr;
    std::unique_ptr<EmbeddedItem> m_embeddedItem;
    // Whether a panel has taken the item and shows it.
    bool m_inPanel = false;
    // The wait for the next change, on the same timer as the terminal's
    // waits: it goes on counting while the machine sleeps.
    WallClockTimer m_nextChange;
    QTimer m_trayLook;
    bool m_lookingForTray = false;
    std::optional<std::int16_t> m_shown;
    QString m_countText;
    QString m_toolTipTitle;
    QString m_toolTipText;
    std::optional<std::chrono::system_clock::time_point> m_nextRenewal;
};
