#include "meetingcount.h"

#include "cityclock.h"
#include "clock.h"
#include "countformat.h"
#include "numbers.h"
#include "terminalcount.h"
#include "wallclockwait.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace MeetingCount {

namespace {

using std::chrono::system_clock;
using TerminalCount::Written;

// The moment the request names, as the Meet window reads it: on the date
// given or, without one, on the first city's date at a moment, counted on
// the request's basis.
std::int64_t momentOf(const Request &request, std::int64_t onTheDayOf)
{
    return Meeting::momentOf(request.when, request.cities.constFirst(), onTheDayOf, 0,
                             request.basis);
}

// The offset a city's count is taken with at a moment, on the request's
// basis.
double countingOffset(const Request &request, const City &city, std::int64_t moment)
{
    return CountBasis::countingOffset(Places::offsetMinutesAt(city, moment), request.basis);
}

QString nameOf(const City &city)
{
    return city.name.isEmpty() ? QStringLiteral("the saved location") : city.name;
}

// Whether every city's line can be written at the moment, and, for a wait
// from now, whether the moment can be waited for; else the one line that
// says why, before anything is written or waited for.
bool refused(const Request &request, std::int64_t moment, std::optional<std::int64_t> waitFrom)
{
    for (const City &city : request.cities) {
        const CityClock clock = Places::clockOf(city);
        const Meeting::Frame frame{clock, countingOffset(request, city, moment)};
        const auto fault = waitFrom ? Meeting::waitFault(moment, *waitFrom, frame)
                                    : Meeting::lineFault(moment, frame);
        if (fault) {
            std::fprintf(stderr, "tempelo: %s: %s.\n", qPrintable(nameOf(city)),
                         qPrintable(Meeting::faultText(*fault)));
            return true;
        }
    }
    return false;
}

// The lines of every city at the moment; none when one gives no count.
std::optional<QByteArray> linesAt(const Request &request, std::int64_t moment)
{
    QByteArray lines;
    for (const City &city : request.cities) {
        const Clock::Reading reading =
            Places::clockOf(city).readingAt(std::time_t(Numbers::floorDivide(moment, 1000)));
        const auto count = reading.beatCount(Places::offsetMinutesAt(city, moment), request.basis);
        if (!count) {
            std::fprintf(stderr, "tempelo: %s gives no count at that moment.\n",
                         qPrintable(nameOf(city)));
            return std::nullopt;
        }
        const CountFormat::Moment shown{*count,       city.name, city.region,  reading.timeOfDay,
                                        reading.date, moment,    request.basis};
        lines += CountFormat::formatted(request.format, shown).toUtf8() + '\n';
    }
    return lines;
}

// Sleeps as --follow does, in the one wall-clock wait, the end signals given
// blocked: true once the wall clock has reached the moment, false on an end
// signal; nothing when the wait cannot be had.
std::optional<bool> waitFor(std::int64_t moment, const sigset_t &endSignals)
{
    WallClockWait wait(endSignals);
    if (const auto failure = wait.setUpFailure()) {
        std::fprintf(stderr, "tempelo: cannot set up the timers: %s\n", std::strerror(*failure));
        return std::nullopt;
    }
    for (;;) {
        switch (wait.wait(moment)) {
        case WallClockWait::Woke::MomentCame:
            return true;
        case WallClockWait::Woke::EndSignal:
            return false;
        case WallClockWait::Woke::Failed:
            std::fprintf(stderr, "tempelo: cannot wait for the moment: %s\n", std::strerror(errno));
            return std::nullopt;
        case WallClockWait::Woke::ClockSet:
        case WallClockWait::Woke::TimeZoneReloaded:
        case WallClockWait::Woke::ReaderGone:
            break;
        }
    }
}

} // namespace

int at(const Request &request)
{
    // A reader that has gone (tempelo --at @750 | true) is told by the write.
    std::signal(SIGPIPE, SIG_IGN);
    const std::int64_t moment = momentOf(request, Clock::millisecondsOf(system_clock::now()));
    if (refused(request, moment, std::nullopt))
        return EXIT_FAILURE;
    const auto lines = linesAt(request, moment);
    const bool written = lines && TerminalCount::write(*lines) != Written::Failed;
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}

std::optional<std::int64_t> nextMoment(const Request &request, std::int64_t now)
{
    const std::int64_t moment =
        Meeting::nextMomentOf(request.when, request.cities.constFirst(), now, request.basis);
    if (moment < now) {
        std::fprintf(stderr, "tempelo: %s has passed.\n", qPrintable(request.whenText));
        return std::nullopt;
    }
    if (refused(request, moment, now))
        return std::nullopt;
    return moment;
}

int until(const Request &request)
{
    const auto found = nextMoment(request, Clock::millisecondsOf(system_clock::now()));
    if (!found)
        return EXIT_FAILURE;
    const std::int64_t moment = *found;
    const sigset_t endSignals = TerminalCount::blockEndSignals();
    const auto reached = waitFor(moment, endSignals);
    if (!reached)
        return EXIT_FAILURE;
    if (!*reached)
        return EXIT_SUCCESS;
    const auto lines = linesAt(request, moment);
    const bool written =
        lines && TerminalCount::writeEndable(*lines, endSignals) != Written::Failed;
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace MeetingCount
