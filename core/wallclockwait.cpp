/*
 * Sleeps in a single poll over the alarm, the clock-set alarm, the end signals, the time-zone
 * watch and the reader, and says which of them ended the wait. Each round reads the clock first
 * and sets the alarm afresh from it. A wake-up that is no reason to return, such as an alarm
 * before the moment, just starts another round.
 */
#include "wallclockwait.h"

#include <cerrno>
#include <iterator>

#include <poll.h>
#include <sys/signalfd.h>

WallClockWait::WallClockWait(const sigset_t &endSignals) : WallClockWait(endSignals, Watches{}) {}

WallClockWait::WallClockWait(const sigset_t &endSignals, Watches watches)
    : m_endSignals(signalfd(-1, &endSignals, SFD_NONBLOCK | SFD_CLOEXEC)), m_reader(watches.reader)
{
    if (!m_alarm.isValid() || !m_clockSet.isValid() || !m_endSignals.isValid())
        m_setUpFailure = errno;
    if (watches.timeZone)
        m_timeZone.emplace();
}

WallClockWait::Woke WallClockWait::wait(std::chrono::system_clock::time_point moment)
{
    using namespace std::chrono;
    // Rounded up here while the clock is rounded down below, so the wait never ends early: 1000.4
    // ms becomes 1001, and a clock at 1000.9 still counts as 1000.
    return wait(ceil<milliseconds>(moment.time_since_epoch()).count());
}

WallClockWait::Woke WallClockWait::wait(std::int64_t moment)
{
    using namespace std::chrono;
    // Asked for no event, a pipe's writing end still reports that its
    // reader has gone.
    pollfd watched[] = {{m_alarm.descriptor(), POLLIN, 0},
                        {m_clockSet.descriptor(), POLLIN, 0},
                        {m_endSignals.get(), POLLIN, 0},
                        {m_timeZone ? m_timeZone->descriptor() : -1, POLLIN, 0},
                        {m_reader, 0, 0}};
    auto &[alarm, clockSet, end, timeZone, reader] = watched;
    for (;;) {
        const system_clock::time_point now = system_clock::now();
        if (floor<milliseconds>(now.time_since_epoch()).count() >= moment)
            return Woke::MomentCame;
        m_alarm.setFor(moment, now);
        const int reloadWait = m_timeZone ? m_timeZone->millisecondsUntilReload() : -1;
        if (::poll(watched, std::size(watched), reloadWait) < 0) {
            if (errno == EINTR)
                continue;
            return Woke::Failed;
        }
        // The signal is not read from the descriptor, so it stays pending there.
        if (end.revents & POLLIN)
            return Woke::EndSignal;
        if (reader.revents & (POLLERR | POLLHUP))
            return Woke::ReaderGone;
        // A descriptor that is not open would end every poll at once; poll skips -1, in later
        // waits too.
        if (reader.revents & POLLNVAL)
            reader.fd = m_reader = -1;
        if (alarm.revents & POLLIN)
            m_alarm.take();
        if (clockSet.revents & POLLIN) {
            m_clockSet.take();
            return Woke::ClockSet;
        }
        if (m_timeZone) {
            if (timeZone.revents & POLLIN)
                m_timeZone->takeChanges();
            // Also reached when the poll timed out, which is how a quiet change comes due.
            if (m_timeZone->reloadWhenQuiet())
                return Woke::TimeZoneReloaded;
        }
    }
}
