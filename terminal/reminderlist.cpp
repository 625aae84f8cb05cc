/*
 * Saves a reminder in the store and lists the stored ones; the store carries the data, and a
 * running instance is only told that it has changed.
 */
#include "reminderlist.h"

#include "clock.h"
#include "reminders.h"
#include "runningtempelo.h"
#include "showntext.h"
#include "terminalcount.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace ReminderList {

int remind(const MeetingCount::Request &moment, const QString &text)
{
    const auto found =
        MeetingCount::nextMoment(moment, Clock::millisecondsOf(std::chrono::system_clock::now()));
    // The short circuit keeps the dereference behind its check. When nextMoment() gives nothing it
    // has already said why on standard error.
    if (!found || !Reminders::add(Reminders::at(*found, text, moment.basis)))
        return EXIT_FAILURE;
    // Told only after the save, so the new entry is there to be found; that nobody listens is no
    // failure.
    if (!RunningTempelo::tellRemindersChanged())
        std::fputs("tempelo: no Tempelo is running; the reminder waits for its next start.\n",
                   stderr);
    return EXIT_SUCCESS;
}

int list()
{
    QByteArray lines;
    for (const Reminders::Stored &stored : Reminders::read()) {
        const Reminders::Reminder &reminder = stored.reminder;
        // A tab or a line break in a text would split its line for a script.
        lines += (Reminders::momentText(reminder.moment) + u'\t' +
                  Reminders::countText(reminder.centibeats) + u'\t' +
                  ShownText::forTerminal(reminder.text) + u'\n')
                     .toUtf8();
    }
    return TerminalCount::write(lines) == TerminalCount::Written::Failed ? EXIT_FAILURE
                                                                         : EXIT_SUCCESS;
}

} // namespace ReminderList
