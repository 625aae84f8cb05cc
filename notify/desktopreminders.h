// The reminders in a running Tempelo, window or tray: the one Tempelo of
// the session that holds the reminders' lock waits for them (ReminderWatch)
// and shows each as the desktop's notification (ReminderNotifier); where no
// notification service takes one, the main window comes to the front with
// the reminder in a small box beside it. --remind tells it of a new one
// through the lock's FIFO. One that starts while another fires them takes
// over the moment that one exits, and fires what fell due meanwhile. The
// store's reminders are first read once the window has drawn its first
// frame, so that thousands of them, due or not, never hold back its start.
// The
// Tempelo that fires them chimes at each hundred beats while the user has
// the chime on (HundredChime).
#pragma once

#include "hundredchime.h"
#include "instanceguard.h"
#include "remindernotifier.h"
#include "reminderwatch.h"

#include <QObject>

#include <memory>
#include <optional>

class ClockEvents;
class CurrentBasis;
class CurrentChime;
class CurrentLocation;
class QWidget;

class DesktopReminders : public QObject
{
    Q_OBJECT

public:
    // The notifications are the run's one proxy, which the reminders and
    // the chime share.
    DesktopReminders(const CurrentLocation &location, const CurrentBasis &basis,
                     CurrentChime &chime, const ClockEvents &clockEvents, QWidget &window,
                     DesktopNotifications &notifications);
    ~DesktopReminders() override;

    // Tells the Tempelo that fires the reminders that one was added in this
    // process: this one re-reads the store at once where it fires them,
    // and otherwise tells the other through the lock's FIFO, as --remind
    // does. False where none fires them now.
    bool tellRemindersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startFiring();
    void readOnceDrawn();
    void readTheStore();
    void showBesideWindow(const QString &summary, const QString &body,
                          const std::optional<Reminders::Reminder> &reminder);

    const CurrentLocation &m_location;
    const CurrentBasis &m_basis;
    CurrentChime &m_chimeSetting;
    const ClockEvents &m_clockEvents;
    QWidget &m_window;
    DesktopNotifications &m_notifications;
    std::unique_ptr<InstanceGuard> m_guard;
    std::unique_ptr<ReminderWatch> m_watch;
    std::unique_ptr<ReminderNotifier> m_notifier;
    std::unique_ptr<HundredChime> m_chime;
    bool m_windowDrawn = false;
    bool m_storeRead = false;
};
