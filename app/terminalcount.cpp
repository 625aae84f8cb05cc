#include "terminalcount.h"

#include "beat.h"
#include "clock.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

    friend bool operator==(const Sample &, const Sample &) = default;
};

std::optional<Sample> sampleAt(std::time_t second, double zone)
{
    const Clock::Reading reading = Clock::readingAt(second);
    const QTime time = reading.timeOfDay;
    const auto count = Beat::beatCount(time.hour(), time.minute(), time.second(), zone,
                                       reading.summerShiftSeconds);
    if (!count)
        return std::nullopt;
    return Sample{*count, time};
}

std::optional<std::int16_t> countAt(std::time_t second, double zone)
{
    if (const auto sample = sampleAt(second, zone))
        return sample->count;
    return std::nullopt;
}

QByteArray lineFor(const Request &request, const Sample &sample)
{
    const CountFormat::Moment moment{sample.count, request.city, request.continent,
                                     sample.timeOfDay};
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

// A count lasts 86.4 seconds and a bit; nothing but a zone's rules changing
// its standard offset makes it last longer.
constexpr std::time_t longestWait = 1000;

// The first whole second after this one at which the count differs. The
// count changes when the rounded thousandths of a day do and at local
// midnight, where it drops by 1000; at a switch of summer time the clock
// and its shift move together and the count stays. Going second by second
// keeps all of that the count's own business.
std::time_t nextChange(std::time_t second, double zone)
{
    const auto count = countAt(second, zone);
    for (std::time_t later = second + 1; later < second + longestWait; ++later) {
        if (countAt(later, zone) != count)
            return later;
    }
    return second + longestWait;
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Follows the count with two timers. The wait for the next change runs on
// the boot-time clock, which goes on counting while the machine sleeps: a
// change that passed during a sleep fires at once on waking. The second
// timer never fires on its own: it is set on the real-time clock far
// ahead, and the kernel cancels it when that clock is set, which is then
// the moment to look again. A change of the time zone comes from the zone
// watch. Between two changes nothing runs.
class Follower
{
public:
    explicit Follower(const Request &request)
        : m_request(request),
          m_changeTimer(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC)),
          m_clockSetTimer(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    {
    }

    bool ready() const { return m_changeTimer.get() >= 0 && m_clockSetTimer.get() >= 0; }

    // Writes the first line and arms the timers; false when the end has come
    // already.
    bool start()
    {
        watchClockSet();
        connectTimer(m_changeTimer.get(), [this] { update(); });
        connectTimer(m_clockSetTimer.get(), [this] {
            watchClockSet();
            update();
        });
        QObject::connect(&m_zoneWatcher, &Clock::ZoneWatcher::zoneReloaded, &m_zoneWatcher,
                         [this] { update(); });
        update();
        return !m_ended;
    }

    bool ended() const { return m_ended; }
    int status() const { return m_status; }

private:
    template <typename Handler> void connectTimer(int fd, Handler handler)
    {
        auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &m_zoneWatcher);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, handler] {
            // The count of expiries, or ECANCELED after a clock set: either
            // way only the moment matters.
            std::uint64_t expiries = 0;
            if (::read(fd, &expiries, sizeof expiries) < 0 && errno == EAGAIN)
                return;
            handler();
        });
    }

    void watchClockSet()
    {
        // Fifty years ahead is "never", also for a clock that a test has
        // put years back.
        itimerspec farAhead{};
        farAhead.it_value.tv_sec = realTimeNow().tv_sec + std::time_t(50) * 365 * 86400;
        timerfd_settime(m_clockSetTimer.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET,
                        &farAhead, nullptr);
    }

    void update()
    {
        if (m_ended)
            return;
        const timespec now = realTimeNow();
        const auto sample = sampleAt(now.tv_sec, m_request.zoneMinutes);
        if (sample && (!m_shown || sample->count != *m_shown)) {
            m_shown = sample->count;
            const Written written = write(lineFor(m_request, *sample));
            if (written != Written::Done)
                return end(written == Written::ReaderGone ? EXIT_SUCCESS : EXIT_FAILURE);
        }
        armChangeTimer(now, nextChange(now.tv_sec, m_request.zoneMinutes));
    }

    void armChangeTimer(timespec now, std::time_t change)
    {
        // A millisecond past the change, so that a timer that runs a hair
        // fast never wakes the program just before it.
        constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
        constexpr std::int64_t margin = 1'000'000;
        const std::int64_t wait =
            (std::int64_t(change) - now.tv_sec) * nanosecondsPerSecond - now.tv_nsec + margin;
        itimerspec once{};
        once.it_value.tv_sec = std::time_t(wait / nanosecondsPerSecond);
        once.it_value.tv_nsec = long(wait % nanosecondsPerSecond);
        timerfd_settime(m_changeTimer.get(), 0, &once, nullptr);
    }

public:
    void end(int status)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_status = status;
        QCoreApplication::exit(status);
    }

private:
    const Request m_request;
    Descriptor m_changeTimer;
    Descriptor m_clockSetTimer;
    Clock::ZoneWatcher m_zoneWatcher;
    std::optional<std::int16_t> m_shown;
    bool m_ended = false;
    int m_status = EXIT_SUCCESS;
};

// A status bar that restarts closes its end of the pipe: the program ends
// then, not only when its next line finds nobody there.
void endWhenReaderGoes(QObject *parent, Follower &follower)
{
    struct stat kind
    {
    };
    if (::fstat(STDOUT_FILENO, &kind) != 0 || !S_ISFIFO(kind.st_mode))
        return;
    auto *notifier = new QSocketNotifier(STDOUT_FILENO, QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, &follower] {
        pollfd output{STDOUT_FILENO, 0, 0};
        if (::poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)))
            return follower.end(EXIT_SUCCESS);
        // A pipe also open for reading somewhere says "readable" for what
        // the program wrote itself; the next line will tell instead.
        notifier->setEnabled(false);
    });
}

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
        std::fprintf(stderr, "tempelo: cannot write the count: %s\n", std::strerror(errno));
        return Written::Failed;
    }
    return Written::Done;
}

int print(const Request &request)
{
    // A reader that has gone (tempelo --print | true) is told by the write.
    std::signal(SIGPIPE, SIG_IGN);
    const auto sample = sampleAt(realTimeNow().tv_sec, request.zoneMinutes);
    if (!sample) {
        std::fputs("tempelo: the zone offset gives no count; choose a location in Setup or give "
                   "--city NAME.\n",
                   stderr);
        return EXIT_FAILURE;
    }
    return write(lineFor(request, *sample)) == Written::Failed ? EXIT_FAILURE : EXIT_SUCCESS;
}

int follow(const Request &request, int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    // The end signals arrive as a readable descriptor among the timers,
    // blocked before anything else could start a thread that takes them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    const Descriptor signalDescriptor(signalfd(-1, &endSignals, SFD_NONBLOCK | SFD_CLOEXEC));

    const QCoreApplication loop(argc, argv);
    Follower follower(request);
    if (signalDescriptor.get() < 0 || !follower.ready()) {
        std::fprintf(stderr, "tempelo: cannot set up the timers: %s\n", std::strerror(errno));
        return EXIT_FAILURE;
    }
    QSocketNotifier endNotifier(signalDescriptor.get(), QSocketNotifier::Read);
    QObject::connect(&endNotifier, &QSocketNotifier::activated, &endNotifier,
                     [&follower] { follower.end(EXIT_SUCCESS); });
    QObject endWatch;
    endWhenReaderGoes(&endWatch, follower);
    if (!follower.start())
        return follower.status();
    QCoreApplication::exec();
    return follower.status();
}

} // namespace TerminalCount
