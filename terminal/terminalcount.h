// The count on standard output for status bars, prompts and scripts: one
// line and the end (--print), or a line at each change of the count
// (--follow). Neither starts anything of the windows or of the toolkit's
// display, so both work over ssh and in a console.
#pragma once

#include "countformat.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <signal.h>

namespace TerminalCount {

// What to count for, and how to write it.
struct Request
{
    QString format = CountFormat::plainCount;
    bool json = false;
    QString continent;
    QString city;
    double offsetMinutes = 0;
    // The tz database's zone of the city named on the command line, whose
    // clock the count then reads; none for the saved location, counted by
    // this computer's clock as the window counts it.
    std::optional<QByteArray> timeZone;
    // The basis the count, %w and %W are on.
    CountBasis::Basis basis = CountBasis::Basis::Utc;
};

// One line with the count now; gives the exit status.
int print(const Request &request);

// The first line at once, then a line each time the count changes and
// nothing in between, until an end signal (status 0) or until nobody reads
// the output any more (status 0, quietly). The count is followed
// across a change of the computer's time zone, a clock set, and a sleep of
// the whole machine.
int follow(const Request &request);

// Writes to standard output at once, unbuffered. A reader that has gone is
// no error of the program's: ReaderGone, quietly. Another failure is
// reported in one line on standard error, and Failed.
enum class Written { Done, ReaderGone, Failed };
Written write(const QByteArray &bytes);

// Ignores SIGPIPE, so that a reader that has gone shows as a write that
// fails, and blocks the end signals, so that they arrive as a readable
// descriptor beside a wait's timers; gives the set blocked. The end
// signals are SIGTERM, SIGINT and SIGHUP: a terminal that was closed is a
// reason to end as quietly as being asked to. Wherever one is let through,
// it ends the program on the spot, with status 0.
sigset_t blockEndSignals();

// Writes as write() does, with the end signals given let through while the
// write runs: a reader that stops reading (a terminal stopped with Ctrl-S,
// a full pipe) holds the write, for ever perhaps, and the end signals must
// end the program there too.
Written writeEndable(const QByteArray &bytes, const sigset_t &endSignals);

} // namespace TerminalCount
