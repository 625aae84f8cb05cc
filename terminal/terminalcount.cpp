#include "terminalcount.h"

#include "beat.h"
#include "cityclock.h"
#include "clock.h"
#include "clocksetwatcher.h"
#include "filedescriptor.h"
#include "timezonewatch.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace TerminalCount {

namespace {

// The count from the clock at a whole second, by the same steps as the
// main window's display, so that the two never differ.
struct Sample
{
    std::int16_t count = 0;
    QTime timeOfDay;
    QDate date;
    std::int64_t at = 0;
};

// The clock the count reads: the named city's own, or this computer's.
Clock::ReadingAt clockFor(const Request &request)
{
    if (!request.timeZone)
        return Clock::readingAt;
    return [clock = CityClock(*request.timeZone)](std::time_t moment) {
        return clock.readingAt(moment);
    };
}

std::optional<Sample> sampleAt(const Clock::ReadingAt &readAt, timespec now, double offsetMinutes)
{
    const Clock::Reading reading = readAt(now.tv_sec);
    const auto count = reading.beatCount(offsetMinutes);
    if (!count)
        return std::nullopt;
    return Sample{*count, reading.timeOfDay, reading.date,
                  std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000};
}

QByteArray lineFor(const Request &request, const Sample &sample)
{
    const CountFormat::Moment moment{sample.count,     request.city, request.continent,
                                     sample.timeOfDay, sample.date,  sample.at};
    const QString text = CountFormat::formatted(request.format, moment);
    return (request.json ? CountFormat::jsonLine(text, moment) : text).toUtf8() + '\n';
}

// The clock as the count reads it: to the nanosecond, for the wait until
// the next whole second; time() may lag a few milliseconds behind it.
timespec realTimeNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Follows the count with two timers. The wait for the next change runs on
// the boot-time clock, which goes on counting while the machine sleeps: a
// change that passed during a sleep fires at once on waking. The second
// timer never fires on its own: it is set on the real-time clock far
// ahead, and the kernel cancels it when that clock is set (and on waking),
// which is then the moment to look again. A change of the time zone comes
// from the time-zone watch, the end signals through a descriptor of their
// own. One poll waits on all of them, with no event loop of the toolkit's:
// between two changes nothing runs.
class Follower
{
public:
    Follower(const Request &request, const sigset_t &endSignals)
        : m_request(request), m_endSignalSet(endSignals), m_readAt(clockFor(request)),
          m_followsText(CountFormat::shows(request.format, u'w') ||
                        CountFormat::shows(request.format, u'W')),
          m_changeTimer(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC)),
          m_clockSetTimer(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)),
          m_endSignals(signalfd(-1, &endSignals, SFD_NONBLOCK | SFD_CLOEXEC))
    {
    }

    // Writes the first line, then one at each change, until the end;
    // gives the exit status.
    int run()
    {
        if (!m_changeTimer.isValid() || !m_clockSetTimer.isValid() || !m_endSignals.isValid()) {
            std::fprintf(stderr, "tempelo: cannot set up the timers: %s\n", std::strerror(errno));
            return EXIT_FAILURE;
        }
        watchClockSet();
        if (const auto status = update())
            return *status;
        // A status bar that restarts closes its end of the pipe: the
        // program ends then, not only when its next line finds nobody
        // there. Asked for no event, a pipe's writing end still reports
        // that its reader has gone.
        struct stat output = {};
        const bool pipe = ::fstat(STDOUT_FILENO, &output) == 0 && S_ISFIFO(output.st_mode);
        pollfd watched[] = {{m_changeTimer.get(), POLLIN, 0},
                            {m_clockSetTimer.get(), POLLIN, 0},
                            {m_endSignals.get(), POLLIN, 0},
                            {m_timeZoneWatch.descriptor(), POLLIN, 0},
                            {pipe ? STDOUT_FILENO : -1, 0, 0}};
        auto &[change, clockSet, end, timeZone, reader] = watched;
        for (;;) {
            if (::poll(watched, std::size(watched), m_timeZoneWatch.millisecondsUntilReload()) <
                0) {
                if (errno == EINTR)
                    continue;
                std::fprintf(stderr, "tempelo: cannot wait for the count: %s\n",
                             std::strerror(errno));
                return EXIT_FAILURE;
            }
            if ((end.revents & POLLIN) || (reader.revents & (POLLERR | POLLHUP)))
                return EXIT_SUCCESS;
            if (reader.revents & POLLNVAL)
                reader.fd = -1;
            bool look = false;
            if (change.revents & POLLIN) {
                drain(change.fd);
                look = true;
            }
            if (clockSet.revents & POLLIN) {
                // ECANCELED: the clock was set, and the timer must be set anew.
                drain(clockSet.fd);
                watchClockSet();
                look = true;
            }
            if (timeZone.revents & POLLIN)
                m_timeZoneWatch.takeChanges();
            if (m_timeZoneWatch.reloadWhenQuiet())
                look = true;
            if (look) {
                if (const auto status = update())
                    return *status;
            }
        }
    }

private:
    static void drain(int fd)
    {
        std::uint64_t expiries = 0;
        [[maybe_unused]] const ssize_t done = ::read(fd, &expiries, sizeof expiries);
    }

    void watchClockSet() { armClockSetTimer(m_clockSetTimer.get()); }

    // A line when the count differs from the last one written, then the
    // wait for the next change; the exit status when the program ends.
    std::optional<int> update()
    {
        const timespec now = realTimeNow();
        const auto sample = sampleAt(m_readAt, now, m_request.offsetMinutes);
        const QByteArray line = sample ? lineFor(m_request, *sample) : QByteArray();
        if (sample && (m_followsText ? line != m_shownLine : sample->count != m_shown)) {
            m_shown = sample->count;
            m_shownLine = line;
            const Written written = writeEndable(line);
            if (written != Written::Done)
                return written == Written::ReaderGone ? EXIT_SUCCESS : EXIT_FAILURE;
        }
        const std::time_t change =
            Clock::nextChange(now.tv_sec, sample ? std::optional(sample->count) : std::nullopt,
                              m_request.offsetMinutes, m_readAt);
        armChangeTimer(now, std::min(std::int64_t(change) * 1000, nextTextChange(now)));
        return std::nullopt;
    }

    // A reader that stops reading fills the pipe, and the write then waits
    // for it, for ever perhaps; the end signals must end the program there
    // too. Standard output is not made non-blocking to poll it beside the
    // signals: that flag belongs to the open file, which the shell and every
    // other program on the same terminal or pipe share, and they would find
    // their own writes failing. Instead the end signals are let through
    // while the write runs, to a handler that ends the program on the spot.
    // A signal that came before the write, or comes just as it starts, ends
    // it as surely as one during the write; a handler that only took note
    // would leave a write that has just begun to wait on.
    Written writeEndable(const QByteArray &line) const
    {
        pthread_sigmask(SIG_UNBLOCK, &m_endSignalSet, nullptr);
        const Written written = write(line);
        pthread_sigmask(SIG_BLOCK, &m_endSignalSet, nullptr);
        return written;
    }

    // Where the line shows the world's count, the first millisecond at
    // which that changes: every hundredth of a beat for %W, once a beat
    // for %w. Later than any change of the count where it shows neither.
    std::int64_t nextTextChange(timespec now) const
    {
        const std::int64_t moment = std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
        if (CountFormat::shows(m_request.format, u'W'))
            return Beat::nextCentibeatChange(moment);
        if (!m_followsText)
            return std::numeric_limits<std::int64_t>::max();
        const int shown = Beat::worldCount(moment);
        std::int64_t second = moment / 1000 + 1;
        while (Beat::worldCount(second * 1000) == shown)
            ++second;
        return second * 1000;
    }

    void armChangeTimer(timespec now, std::int64_t changeMilliseconds)
    {
        // A millisecond past the change, so that a timer that runs a hair
        // fast never wakes the program just before it.
        constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
        constexpr std::int64_t margin = 1'000'000;
        const std::int64_t wait =
            (changeMilliseconds - std::int64_t(now.tv_sec) * 1000) * 1'000'000 - now.tv_nsec +
            margin;
        itimerspec once{};
        once.it_value.tv_sec = std::time_t(wait / nanosecondsPerSecond);
        once.it_value.tv_nsec = long(wait % nanosecondsPerSecond);
        timerfd_settime(m_changeTimer.get(), 0, &once, nullptr);
    }

    const Request m_request;
    const sigset_t m_endSignalSet;
    const Clock::ReadingAt m_readAt;
    // Whether the line shows the world's count, which changes apart from
    // the city's: a line then goes out at each change of its text.
    const bool m_followsText;
    QByteArray m_shownLine;
    const FileDescriptor m_changeTimer;
    const FileDescriptor m_clockSetTimer;
    const FileDescriptor m_endSignals;
    Clock::TimeZoneWatch m_timeZoneWatch;
    std::optional<std::int16_t> m_shown;
};

} // namespace

Written write(const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(STDOUT_FILENO, next, size_t(left));
        if (done >= 0) {
            next += done;
            left -= done;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN) {
            pollfd output{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&output, 1, -1);
            continue;
        }
        if (errno == EPIPE)
            return Written::ReaderGone;
        std::fprintf(stderr, "tempelo: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return Written::Failed;
    }
    return Written::Done;
}

namespace {

// An offset edited into the settings by hand can be a number and still
// give no count, at any time of day; the window then shows none either.
std::optional<Sample> sampleNowOrSay(const Request &request)
{
    const auto sample = sampleAt(clockFor(request), realTimeNow(), request.offsetMinutes);
    if (!sample)
        std::fputs("tempelo: the saved zone offset gives no count; choose a location in Setup "
                   "or give --city NAME.\n",
                   stderr);
    return sample;
}

} // namespace

int print(const Request &request)
{
    // A reader that has gone (tempelo --print | true) is told by the write.
    std::signal(SIGPIPE, SIG_IGN);
    const auto sample = sampleNowOrSay(request);
    if (!sample)
        return EXIT_FAILURE;
    return write(lineFor(request, *sample)) == Written::Failed ? EXIT_FAILURE : EXIT_SUCCESS;
}

int follow(const Request &request)
{
    // An end signal that finds the program outside its wait for the next
    // change (at the start, or in a write) ends it there, with the same
    // status. Nothing is left to flush: every line is written unbuffered.
    struct sigaction endAtOnce = {};
    endAtOnce.sa_handler = [](int) { _exit(EXIT_SUCCESS); };
    sigaction(SIGTERM, &endAtOnce, nullptr);
    sigaction(SIGINT, &endAtOnce, nullptr);
    if (!sampleNowOrSay(request))
        return EXIT_FAILURE;
    // Between two writes the end signals arrive beside the timers.
    return Follower(request, blockEndSignals()).run();
}

sigset_t blockEndSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    return endSignals;
}

} // namespace TerminalCount
