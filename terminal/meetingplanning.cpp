/*
 * Answers two planning requests from the terminal, each built as one complete text and handed to
 * written(), which turns the result of the write into the exit status. The overlap search gives
 * every city the same hours and lists the spans found, while the invitation is planned and checked
 * for every city before its calendar text is made.
 */
#include "meetingplanning.h"

#include "clock.h"
#include "invitation.h"
#include "overlap.h"
#include "terminalcount.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace MeetingPlanning {

namespace {

std::int64_t now()
{
    return Clock::millisecondsOf(std::chrono::system_clock::now());
}

int written(const QByteArray &text)
{
    // A reader that has gone (tempelo --overlap | head -1) is told by the
    // write.
    std::signal(SIGPIPE, SIG_IGN);
    return TerminalCount::write(text) == TerminalCount::Written::Failed ? EXIT_FAILURE
                                                                        : EXIT_SUCCESS;
}

} // namespace

int overlap(const OverlapRequest &request)
{
    QList<Overlap::Member> members;
    for (const MeetingCount::City &city : request.cities)
        members.append({city, request.hours});
    // The current time passed here settles the day when the request names a time without a date.
    // The first city reads it, so the list of cities must not be empty.
    const std::int64_t from =
        request.from
            ? Meeting::momentOf(*request.from, request.cities.constFirst(), now(), 0, request.basis)
            : now();
    const std::int64_t to = from + Overlap::searchLength;
    const QList<Overlap::Span> spans = Overlap::everyoneSpans(members, from, to);
    QByteArray lines;
    for (const Overlap::Span &span : spans)
        lines += Overlap::spanLine(span, members, request.basis).toUtf8() + '\n';
    // The best span is worked out only when no span suits everyone, so there is a line to write
    // either way.
    if (spans.isEmpty())
        lines = Overlap::noSpanLine(Overlap::bestSpan(members, from, to), members, request.basis)
                    .toUtf8() +
                '\n';
    return written(lines);
}

int invitation(const MeetingCount::Request &request, int lengthMinutes, const QString &text)
{
    // Read once, so that the plan and the event's stamp rest on the same instant.
    const std::int64_t stamp = now();
    const MeetPlan::Plan plan =
        MeetPlan::planFor(request.when, request.cities, stamp, request.basis);
    // One city with a fault refuses the whole invitation, and standard output stays empty.
    for (const MeetPlan::Row &row : plan.rows) {
        if (row.fault) {
            std::fprintf(stderr, "tempelo: %s: %s.\n", qPrintable(row.place.name),
                         qPrintable(Meeting::faultText(*row.fault)));
            return EXIT_FAILURE;
        }
    }
    const Invitation::Event event =
        Invitation::eventOf(plan, lengthMinutes, text, Invitation::newUid(), stamp);
    return written(Invitation::calendarText(event));
}

} // namespace MeetingPlanning
