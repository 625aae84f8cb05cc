#include "desktopreminders.h"

#include "runningtempelo.h"

#include <QMessageBox>
#include <QWidget>

#include <chrono>

DesktopReminders::DesktopReminders(const CurrentLocation &location, const CurrentBasis &basis,
                                   const ClockEvents &clockEvents, QWidget &window)
    : m_location(location), m_basis(basis), m_clockEvents(clockEvents), m_window(window)
{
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
    m_notifier = std::make_unique<ReminderNotifier>(m_location, now);
    m_chime = std::make_unique<HundredChime>(m_location, m_basis, m_clockEvents, now);
    if (m_guard) {
        connect(m_guard.get(), &InstanceGuard::asked, m_watch.get(), &ReminderWatch::reload);
        connect(m_guard.get(), &InstanceGuard::asked, m_chime.get(), &HundredChime::reload);
    }
    connect(m_watch.get(), &ReminderWatch::fired, m_notifier.get(),
            &ReminderNotifier::showReminder);
    connect(m_notifier.get(), &ReminderNotifier::reminderAdded, m_watch.get(),
            &ReminderWatch::reload);
    connect(m_notifier.get(), &ReminderNotifier::unseen, this, &DesktopReminders::showBesideWindow);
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

void DesktopReminders::showBesideWindow(const QString &summary, const QString &body)
{
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Reminder (Tempelo)"),
                                summary, QMessageBox::Ok, &m_window);
    box->setInformativeText(body);
    box->setObjectName(QStringLiteral("reminderBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->move(m_window.frameGeometry().topRight());
    box->show();
}
