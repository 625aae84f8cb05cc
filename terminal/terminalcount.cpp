#include "terminalcount.h"

#include "cityclock.h"
#include "clock.h"
#include "computerzone.h"
#include "wallclockwait.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <variant>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TerminalCount {

namespace {

using std::chrono::system_clock;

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

std::optional<Sample> sampleAt(const Clock::ReadingAt &readAt, system_clock::time_point now,
                               const Request &request)
{
    const Clock::Reading reading = readAt(Clock::secondOf(now));
    const auto count = reading.beatCount(request.offsetMinutes, request.basis);
    if (!count)
        return std::nullopt;
    return Sample{*count, reading.timeOfDay, reading.date, Clock::millisecondsOf(now)};
}

QByteArray lineFor(const Request &request, const Sample &sample)
{
    const CountFormat::Moment moment{sample.count,     request.city, request.continent,
                                     sample.timeOfDay, sample.date,  sample.at,
                                     request.basis};
    const QString text = CountFormat::formatted(request.format, moment);
    return (request.json ? CountFormat::jsonLine(text, moment) : text).toUtf8() + '\n';
}

// Follows the count in the one wall-clock wait: until the next change, a
// clock set or a wake, a change of the time zone, an end signal or a
// reader that has gone. Between two changes nothing runs.
class Follower
{
public:
    Follower(const Request &request, const sigset_t &endSignals)
        : m_request(request), m_endSignalSet(endSignals), m_readAt(clockFor(request)),
          m_followsText(CountFormat::shows(request.format, u'w') ||
                        CountFormat::shows(request.format, u'W')),
          m_wait(endSignals, {.timeZone = true, .reader = readerOfOutput()})
    {
    }

    // Writes the first line, then one at each change, until the end;
    // gives the exit status.
    int run()
    {
        if (const auto failure = m_wait.setUpFailure()) {
            std::fprintf(stderr, "tempelo: cannot set up the timers: %s\n",
                         std::strerror(*failure));
            return EXIT_FAILURE;
        }
        for (;;) {
            const auto next = update();
            if (const int *status = std::get_if<int>(&next))
                return *status;
            switch (m_wait.wait(std::get<system_clock::time_point>(next))) {
            case WallClockWait::Woke::MomentCame:
            case WallClockWait::Woke::ClockSet:
            case WallClockWait::Woke::TimeZoneReloaded:
                break;
            case WallClockWait::Woke::EndSignal:
            case WallClockWait::Woke::ReaderGone:
                return EXIT_SUCCESS;
            case WallClockWait::Woke::Failed:
                std::fprintf(stderr, "tempelo: cannot wait for the count: %s\n",
                             std::strerror(errno));
                return EXIT_FAILURE;
            }
        }
    }

private:
    // A status bar that restarts closes its end of the pipe: the program
    // ends then, not only when its next line finds nobody there.
    static int readerOfOutput()
    {
        struct stat output = {};
        const bool pipe = ::fstat(STDOUT_FILENO, &output) == 0 && S_ISFIFO(output.st_mode);
        return pipe ? STDOUT_FILENO : -1;
    }

    // A line when the count differs from the last one written; the moment
    // of the next change, or the exit status when the program ends.
    std::variant<system_clock::time_point, int> update()
    {
        const system_clock::time_point now = system_clock::now();
        const auto sample = sampleAt(m_readAt, now, m_request);
        const QByteArray line = sample ? lineFor(m_request, *sample) : QByteArray();
        if (sample && (m_followsText ? line != m_shownLine : sample->count != m_shown)) {
            m_shown = sample->count;
            m_shownLine = line;
            const Written written = writeEndable(line, m_endSignalSet);
            if (written != Written::Done)
                return written == Written::ReaderGone ? EXIT_SUCCESS : EXIT_FAILURE;
        }
        const std::time_t change = Clock::nextChange(
            Clock::secondOf(now), sample ? std::optional(sample->count) : std::nullopt,
            m_request.offsetMinutes, m_request.basis, m_readAt);
        return system_clock::time_point(std::chrono::milliseconds(
            std::min(std::int64_t(change) * 1000, nextTextChange(Clock::millisecondsOf(now)))));
    }

    // Where the line shows the world's count, the first millisecond at
    // which that changes: every hundredth of a beat for %W, once a beat
    // for %w. Later than any change of the count where it shows neither.
    std::int64_t nextTextChange(std::int64_t moment) const
    {
        if (CountFormat::shows(m_request.format, u'W'))
            return CountBasis::nextSharedCentibeatChange(moment, m_request.basis);
        if (!m_followsText)
            return std::numeric_limits<std::int64_t>::max();
        const int shown = CountBasis::sharedCount(moment, m_request.basis);
        std::int64_t second = moment / 1000 + 1;
        while (CountBasis::sharedCount(second * 1000, m_request.basis) == shown)
            ++second;
        return second * 1000;
    }

    const Request m_request;
    const sigset_t m_endSignalSet;
    const Clock::ReadingAt m_readAt;
    // Whether the line shows the world's count, which changes apart from
    // the city's: a line then goes out at each change of its text.
    const bool m_followsText;
    QByteArray m_shownLine;
    WallClockWait m_wait;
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

// Standard output is not made non-blocking to poll it beside the signals:
// that flag belongs to the open file, which the shell and every other
// program on the same terminal or pipe share, and they would find their own
// writes failing. Instead the end signals are let through while the write
// runs, to a handler that ends the program on the spot. A signal that came
// before the write, or comes just as it starts, ends it as surely as one
// during the write; a handler that only took note would leave a write that
// has just begun to wait on.
Written writeEndable(const QByteArray &bytes, const sigset_t &endSignals)
{
    pthread_sigmask(SIG_UNBLOCK, &endSignals, nullptr);
    const Written written = write(bytes);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    return written;
}

namespace {

// An offset edited into the settings by hand can be a number and still
// give no count, at any time of day; the window then shows none either.
std::optional<Sample> sampleNowOrSay(const Request &request)
{
    const auto sample = sampleAt(clockFor(request), system_clock::now(), request);
    if (!sample)
        std::fputs("tempelo: the saved zone offset gives no count; choose a location in Setup "
                   "or give --city NAME.\n",
                   stderr);
    return sample;
}

// The saved location is counted by this computer's clock, which may be on
// another zone than the city's: said once, before the first line, where
// the user who runs it looks, and where a status bar reading the lines
// does not.
void sayZoneNote(const Request &request)
{
    if (request.timeZone)
        return;
    if (const auto note = ComputerZone::noteForCity(request.city))
        std::fprintf(stderr, "tempelo: %s.\n", qPrintable(*note));
}

} // namespace

int print(const Request &request)
{
    // A reader that has gone (tempelo --print | true) is told by the write.
    std::signal(SIGPIPE, SIG_IGN);
    const auto sample = sampleNowOrSay(request);
    if (!sample)
        return EXIT_FAILURE;
    sayZoneNote(request);
    return write(lineFor(request, *sample)) == Written::Failed ? EXIT_FAILURE : EXIT_SUCCESS;
}

int follow(const Request &request)
{
    const sigset_t endSignals = blockEndSignals();
    if (!sampleNowOrSay(request))
        return EXIT_FAILURE;
    sayZoneNote(request);
    return Follower(request, endSignals).run();
}

sigset_t blockEndSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    // An end signal that finds the program outside its wait (in a write)
    // ends it there, with the status it gives in the wait. Nothing is left
    // to flush: every line is written unbuffered.
    struct sigaction endAtOnce = {};
    endAtOnce.sa_handler = [](int) { _exit(EXIT_SUCCESS); };
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (const int endSignal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(endSignal, &endAtOnce, nullptr);
        sigaddset(&endSignals, endSignal);
    }
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    return endSignals;
}

} // namespace TerminalCount
