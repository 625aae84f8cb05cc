// tempelo --remind and --reminders: a reminder saved from the terminal for
// the running Tempelo to fire, and the pending ones listed for scripts.
#pragma once

#include "meetingcount.h"

#include <QString>

namespace ReminderList {

// Saves a reminder with its text for the moment --until would wait for
// (the request's first city reads it), and tells the running Tempelo that
// fires the reminders; gives the exit status. Where none runs, one line on
// standard error says that it waits for the next start.
int remind(const MeetingCount::Request &moment, const QString &text);

// The pending reminders, one a line in the order they fire: the moment in
// UTC as the store keeps it, the shared count and the text, tab-separated;
// gives the exit status.
int list();

} // namespace ReminderList
