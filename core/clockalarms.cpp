#include "clockalarms.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>

#include <sys/timerfd.h>

namespace {

void drain(int timer)
{
    // A cancelled timer's read fails with ECANCELED, which is the news.
    std::uint64_t expiries = 0;
    [[maybe_unused]] const ssize_t done = ::read(timer, &expiries, sizeof expiries);
}

} // namespace

WallClockAlarm::WallClockAlarm()
    : m_timer(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
}

void WallClockAlarm::setFor(std::int64_t moment, std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    const milliseconds nowMilliseconds = floor<milliseconds>(now.time_since_epoch());
    const nanoseconds intoMillisecond = now.time_since_epoch() - nowMilliseconds;
    const std::int64_t from = nowMilliseconds.count();
    constexpr std::int64_t farthest = std::numeric_limits<std::int64_t>::max();
    // A clock before 1970 and a moment near the end of the count would
    // overflow the difference; it is longer than any alarm anyway.
    const std::int64_t ahead = moment <= from                         ? 0
                               : from < 0 && moment > farthest + from ? farthest
                                                                      : moment - from;
    const milliseconds alarm = std::min(milliseconds(ahead), longestAlarm);
    // A timer set to nothing would never fire: a moment that has passed
    // fires after a nanosecond instead.
    const nanoseconds wait = std::max(
        duration_cast<nanoseconds>(alarm) - intoMillisecond + milliseconds(1), nanoseconds(1));
    const auto seconds = duration_cast<std::chrono::seconds>(wait);
    itimerspec once{};
    once.it_value.tv_sec = std::time_t(seconds.count());
    once.it_value.tv_nsec = long((wait - seconds).count());
    timerfd_settime(m_timer.get(), 0, &once, nullptr);
}

void WallClockAlarm::setFor(std::chrono::system_clock::time_point moment,
                            std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    setFor(ceil<milliseconds>(moment.time_since_epoch()).count(), now);
}

void WallClockAlarm::take() const
{
    drain(m_timer.get());
}

void WallClockAlarm::cancel()
{
    const itimerspec disarmed{};
    timerfd_settime(m_timer.get(), 0, &disarmed, nullptr);
}

ClockSetAlarm::ClockSetAlarm() : m_timer(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    watch();
}

void ClockSetAlarm::take() const
{
    drain(m_timer.get());
    watch();
}

void ClockSetAlarm::watch() const
{
    if (!m_timer.isValid())
        return;
    using namespace std::chrono;
    // Fifty years ahead is "never", also for a clock a test has put years
    // back.
    const auto now = floor<seconds>(system_clock::now().time_since_epoch());
    itimerspec farAhead{};
    farAhead.it_value.tv_sec = std::time_t((now + hours(24) * 365 * 50).count());
    timerfd_settime(m_timer.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &farAhead, nullptr);
}
