#include "desktopreminders.h"

#include "runningtempelo.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <utility>

namespace {

// How long the reminders wait for the window's first frame at most.
constexpr int firstFrameWaitMilliseconds = 1000;

} // namespace

DesktopReminders::DesktopReminders(const CurrentLocation &location, const CurrentBasis &basis,
                                   CurrentChime &chime, const ClockEvents &clockEvents,
                                   QWidget &window, DesktopNotifications &notifications)
    : m_location(location), m_basis(basis), m_chimeSetting(chime), m_clockEvents(clockEvents),
      m_window(window), m_notifications(notifications)
{
    m_window.installEventFilter(this);
    // Without a place for the lock nothing tells two Tempelos apart: each
    // fires, which is better than none.
    if (const QString folder = RunningTempelo::lockFolder(); !folder.isEmpty()) {
        m_guard = std::make_unique<InstanceGuard>(RunningTempelo::reminderLockPath(folder),
                                                  RunningTempelo::reminderFifoPath(folder));
        if (m_guard->claim() == InstanceGuard::Claim::HeldElsewhere) {
            connect(m_guard.get(), &InstanceGuard::taken, this, &DesktopReminders::startFiring);
            // Where the lock cannot be watched this one stays quiet as
            // before, until it is started again.
            m_guard->claimWhenFree();
            return;
        }
    }
    startFiring();
}

DesktopReminders::~DesktopReminders() = default;

void DesktopReminders::startFiring()
{
    const Clock::Now now = [] { return std::chrono::system_clock::now(); };
    m_watch = std::make_unique<ReminderWatch>(m_clockEvents, now);
    m_notifier = std::make_unique<ReminderNotifier>(m_location, now, m_notifications);
    m_chime = std::make_unique<HundredChime>(m_location, m_basis, m_chimeSetting, m_clockEvents,
                                             now, m_notifications);
    if (m_guard) {
        connect(m_guard.get(), &InstanceGuard::asked, m_watch.get(), &ReminderWatch::reload);
        connect(m_guard.get(), &InstanceGuard::asked, m_chime.get(), &HundredChime::reload);
    }
    connect(m_watch.get(), &ReminderWatch::fired, m_notifier.get(),
            &ReminderNotifier::showReminder);
    connect(m_notifier.get(), &ReminderNotifier::reminderAdded, m_watch.get(),
            &ReminderWatch::reload);
    connect(m_watch.get(), &ReminderWatch::firedTogether, m_notifier.get(),
            &ReminderNotifier::showTogether);
    connect(m_notifier.get(), &ReminderNotifier::unseen, this, &DesktopReminders::showBesideWindow);
    // The window is shown once the entry has built everything, this too:
    // whether it will be is known from the event loop's first turn on.
    QMetaObject::invokeMethod(this, &DesktopReminders::readOnceDrawn, Qt::QueuedConnection);
}

void DesktopReminders::readOnceDrawn()
{
    if (!m_window.isVisible() || m_windowDrawn) {
        readTheStore();
        return;
    }
    // A window that is never drawn (on a desktop that keeps it unmapped)
    // holds the reminders back no longer than this.
    QTimer::singleShot(firstFrameWaitMilliseconds, this, &DesktopReminders::readTheStore);
}

bool DesktopReminders::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Paint && !m_windowDrawn) {
        m_windowDrawn = true;
        // After the frame has gone to the screen.
        if (m_watch)
            QMetaObject::invokeMethod(this, &DesktopReminders::readTheStore, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void DesktopReminders::readTheStore()
{
    if (std::exchange(m_storeRead, true))
        return;
    m_watch->reload();
}

bool DesktopReminders::tellRemindersChanged()
{
    // Its own FIFO would reach it only after a turn of the event loop, and
    // not at all without a runtime folder.
    if (m_watch) {
        m_watch->reload();
        return true;
    }
    return RunningTempelo::tellRemindersChanged();
}

void DesktopReminders::showBesideWindow(const QString &summary, const QString &body,
                                        const std::optional<Reminders::Reminder> &reminder)
{
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
    auto *box = new QMessageBox(&m_window);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(QStringLiteral("Reminder (Tempelo)"));
    // The user's text, word for word: never markup that could lay it out
    // otherwise or load a picture from a file.
    box->setTextFormat(Qt::PlainText);
    box->setText(summary);
    box->setInformativeText(body);
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    // Enter dismisses it, as the one OK of an earlier version did.
    box->setDefaultButton(box->addButton(QStringLiteral("Dismiss"), QMessageBox::RejectRole));
    if (reminder) {
        QPushButton *snooze =
            box->addButton(QStringLiteral("In 10 beats"), QMessageBox::AcceptRole);
        snooze->setObjectName(QStringLiteral("snoozeButton"));
        connect(snooze, &QPushButton::clicked, m_notifier.get(),
                [notifier = m_notifier.get(), again = *reminder] { notifier->snooze(again); });
    }
    box->setObjectName(QStringLiteral("reminderBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->move(m_window.frameGeometry().topRight());
    box->show();
}
