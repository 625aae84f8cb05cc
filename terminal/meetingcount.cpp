#include "meetingcount.h"

#include "cityclock.h"
#include "clocksetwatcher.h"
#include "countformat.h"
#include "filedescriptor.h"
#include "numbers.h"
#include "terminalcount.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace MeetingCount {

namespace {

constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;

timespec realTimeNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

std::int64_t millisecondsNow()
{
    const timespec now = realTimeNow();
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / nanosecondsPerMillisecond;
}

CityClock clockOf(const City &city)
{
    return city.timeZone ? CityClock(*city.timeZone) : CityClock::ofComputer();
}

// The moment the request names, on the date given or, without one, on the
// first city's date at a moment.
std::int64_t momentOf(const Request &request, std::int64_t onTheDayOf, int daysLater = 0)
{
    const City &first = request.cities.constFirst();
    const CityClock clock = clockOf(first);
    const QDate date = request.when.date.value_or(
        clock.readingAt(std::time_t(Numbers::floorDivide(onTheDayOf, 1000)))
            .date.addDays(daysLater));
    return Meeting::momentOn(request.when, date, {clock, first.offsetMinutes});
}

// The lines of every city at the moment; false when one gives no count.
bool writeLines(const Request &request, std::int64_t moment)
{
    QByteArray lines;
    for (const City &city : request.cities) {
        const Clock::Reading reading =
            clockOf(city).readingAt(std::time_t(Numbers::floorDivide(moment, 1000)));
        const auto count = reading.beatCount(city.offsetMinutes);
        if (!count) {
            std::fprintf(
                stderr, "tempelo: %s gives no count at that moment.\n",
                qPrintable(city.city.isEmpty() ? QStringLiteral("the saved location") : city.city));
            return false;
        }
        const CountFormat::Moment shown{*count,       city.city, city.continent, reading.timeOfDay,
                                        reading.date, moment};
        lines += CountFormat::formatted(request.format, shown).toUtf8() + '\n';
    }
    return TerminalCount::write(lines) != TerminalCount::Written::Failed;
}

// Sleeps as --follow does: the wait runs on the boot-time clock, which
// goes on counting while the machine sleeps, and a timer far ahead on the
// real-time clock, which the kernel cancels when that clock is set, says
// when to look again. Nothing runs in between.
class Waiter
{
public:
    explicit Waiter(const sigset_t &endSignals)
        : m_wait(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC)),
          m_clockSet(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)),
          m_end(signalfd(-1, &endSignals, SFD_NONBLOCK | SFD_CLOEXEC))
    {
    }

    // True once the real-time clock has reached the moment, false on an
    // end signal; nothing when the timers cannot be had.
    std::optional<bool> waitFor(std::int64_t moment)
    {
        if (!m_wait.isValid() || !m_clockSet.isValid() || !m_end.isValid()) {
            std::fprintf(stderr, "tempelo: cannot set up the timers: %s\n", std::strerror(errno));
            return std::nullopt;
        }
        watchClockSet();
        pollfd watched[] = {
            {m_wait.get(), POLLIN, 0}, {m_clockSet.get(), POLLIN, 0}, {m_end.get(), POLLIN, 0}};
        for (;;) {
            const timespec now = realTimeNow();
            const std::int64_t left =
                (moment - std::int64_t(now.tv_sec) * 1000) * nanosecondsPerMillisecond -
                now.tv_nsec;
            if (left <= 0)
                return true;
            arm(left);
            if (::poll(watched, std::size(watched), -1) < 0) {
                if (errno == EINTR)
                    continue;
                std::fprintf(stderr, "tempelo: cannot wait for the moment: %s\n",
                             std::strerror(errno));
                return std::nullopt;
            }
            if (watched[2].revents & POLLIN)
                return false;
            drain(m_wait.get());
            if (watched[1].revents & POLLIN) {
                // ECANCELED: the clock was set, and the timer must be set anew.
                drain(m_clockSet.get());
                watchClockSet();
            }
        }
    }

private:
    static void drain(int fd)
    {
        std::uint64_t expiries = 0;
        [[maybe_unused]] const ssize_t done = ::read(fd, &expiries, sizeof expiries);
    }

    void arm(std::int64_t nanoseconds)
    {
        // A millisecond past the moment, so that a timer that runs a hair
        // fast never wakes the program just before it.
        constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
        const std::int64_t wait = nanoseconds + nanosecondsPerMillisecond;
        itimerspec once{};
        once.it_value.tv_sec = std::time_t(wait / nanosecondsPerSecond);
        once.it_value.tv_nsec = long(wait % nanosecondsPerSecond);
        timerfd_settime(m_wait.get(), 0, &once, nullptr);
    }

    void watchClockSet() { armClockSetTimer(m_clockSet.get()); }

    const FileDescriptor m_wait;
    const FileDescriptor m_clockSet;
    const FileDescriptor m_end;
};

} // namespace

int at(const Request &request)
{
    // A reader that has gone (tempelo --at @750 | true) is told by the write.
    std::signal(SIGPIPE, SIG_IGN);
    return writeLines(request, momentOf(request, millisecondsNow())) ? EXIT_SUCCESS : EXIT_FAILURE;
}

int until(const Request &request)
{
    const std::int64_t now = millisecondsNow();
    std::int64_t moment = momentOf(request, now);
    if (moment < now) {
        if (request.when.date) {
            std::fprintf(stderr, "tempelo: %s has passed.\n", qPrintable(request.whenText));
            return EXIT_FAILURE;
        }
        moment = momentOf(request, now, 1);
    }
    const auto reached = Waiter(TerminalCount::blockEndSignals()).waitFor(moment);
    if (!reached)
        return EXIT_FAILURE;
    if (!*reached)
        return EXIT_SUCCESS;
    return writeLines(request, moment) ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace MeetingCount
