#include "clocksetwatcher.h"

#include <cstdint>
#include <ctime>

#include <sys/timerfd.h>

void armClockSetTimer(int timer)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Fifty years ahead is "never", also for a clock a test has put years
    // back.
    itimerspec farAhead{};
    farAhead.it_value.tv_sec = now.tv_sec + std::time_t(50) * 365 * 86400;
    timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &farAhead, nullptr);
}

ClockSetWatcher::ClockSetWatcher(QObject *parent)
    : QObject(parent), m_timer(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)),
      m_notifier(m_timer.get(), QSocketNotifier::Read)
{
    m_notifier.setEnabled(m_timer.isValid());
    connect(&m_notifier, &QSocketNotifier::activated, this, &ClockSetWatcher::takeCancel);
    watch();
}

void ClockSetWatcher::watch()
{
    if (m_timer.isValid())
        armClockSetTimer(m_timer.get());
}

void ClockSetWatcher::takeCancel()
{
    // The read fails with ECANCELED; the timer must be set anew to hear of
    // the next one.
    std::uint64_t expiries = 0;
    [[maybe_unused]] const ssize_t done = ::read(m_timer.get(), &expiries, sizeof expiries);
    watch();
    Q_EMIT clockSet();
}
