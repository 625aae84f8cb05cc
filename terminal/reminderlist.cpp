/*
 * Saves a reminder from the command line and lists the pending ones. Saving runs in a fixed order:
 * find the moment, store the reminder, confirm it on standard output, then tell the running
 * program. Listing reads the store once and writes one tab-separated line for each reminder.
 * Messages about trouble go to standard error, so a script reading standard output gets only the
 * confirmation or the list.
 */
#include "reminderlist.h"

#include "clock.h"
#include "numbers.h"
#include "places.h"
#include "reminders.h"
#include "runningtempelo.h"
#include "showntext.h"
#include "terminalcount.h"
#include "timetext.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ReminderList {

namespace {

using namespace Qt::StringLiterals;

// "Reminder set for @750 Standup: Sun 2027-03-28 20:00 in Berlin": the
// reminder as it will fire, then the moment on the clock of the city it was
// read in.
QString setLine(const Reminders::Reminder &reminder, const MeetingCount::City &city)
{
    // The clock is read in whole seconds while a moment has milliseconds, as beats need not start
    // on a full second: one beat is 86.4 s, so 86400 ms into a day is read as second 86.
    const Clock::Reading reading =
        Places::clockOf(city).readingAt(std::time_t(Numbers::floorDivide(reminder.moment, 1000)));
    const QString day = TimeText::weekday(reading.date) + u' ' + TimeText::date(reading.date);
    return u"Reminder set for %1: %2 %3 in %4\n"_s.arg(
        ShownText::forTerminal(Reminders::summary(reminder)), day,
        TimeText::minutes(reading.timeOfDay), city.name);
}

// What the user is told where the running Tempelo did not hear of it.
const char *unheardLine(RunningTempelo::Told told)
{
    // A null result means there is nothing to say, and remind() then prints no note.
    switch (told) {
    case RunningTempelo::Told::Running:
        return nullptr;
    case RunningTempelo::Told::NoneRunning:
        return "tempelo: no Tempelo is running; the reminder waits for its next start.\n";
    case RunningTempelo::Told::RunningNotTold:
        return "tempelo: the running Tempelo could not be told (its FIFO is gone); the "
               "reminder waits for its next start.\n";
    case RunningTempelo::Told::NoFolder:
        return "tempelo: no folder of this user's own holds Tempelo's lock (the temporary "
               "folder's are another user's), so no running Tempelo could be told; the "
               "reminder waits for its next start.\n";
    }
    return nullptr;
}

// The store that could not be read, as --print names it.
QString unreadText(SettingsStore::ReadFault fault)
{
    // An empty text stands for a store that was read without fault; list() tests for just that.
    switch (fault) {
    case SettingsStore::ReadFault::None:
        break;
    case SettingsStore::ReadFault::CannotRead:
        return u"the settings file %1 cannot be read."_s.arg(SettingsStore::fileName());
    case SettingsStore::ReadFault::NotAFile:
        return u"%1 is not a regular file, so no reminders can be read from it."_s.arg(
            SettingsStore::fileName());
    }
    return {};
}

} // namespace

int remind(const MeetingCount::Request &moment, const QString &text)
{
    // The moment is settled first, and nextMoment() has already printed the reason when it gives
    // nothing, so the return below adds no message.
    const auto found =
        MeetingCount::nextMoment(moment, Clock::millisecondsOf(std::chrono::system_clock::now()));
    if (!found)
        return EXIT_FAILURE;
    const Reminders::Reminder reminder = Reminders::at(*found, text, moment.basis);
    // Stored before anyone is told, so that the running program can find the reminder when it
    // hears of it.
    if (!Reminders::add(reminder))
        return EXIT_FAILURE;
    const bool written =
        TerminalCount::write(setLine(reminder, moment.cities.constFirst()).toUtf8()) !=
        TerminalCount::Written::Failed;
    // Told even when the confirmation could not be written, because the reminder is already saved.
    // An unheard call prints its note but leaves the exit status alone, as the reminder still
    // waits in the store.
    if (const char *unheard = unheardLine(RunningTempelo::tellWhoFires()))
        std::fputs(unheard, stderr);
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}

int list()
{
    const Reminders::Pending pending = Reminders::readPending();
    if (const QString unread = unreadText(pending.fault); !unread.isEmpty()) {
        std::fprintf(stderr, "tempelo: %s\n", qPrintable(unread));
        return EXIT_FAILURE;
    }
    // With no reminders pending this stays empty, so nothing is written and the status is still
    // success.
    QByteArray lines;
    for (const Reminders::Stored &stored : pending.reminders) {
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
