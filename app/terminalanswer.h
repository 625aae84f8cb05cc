// The modes that answer on the terminal and end: help, version, the city
// list, the count (--print, --follow), a meeting's lines (--at, --until)
// and the reminders (--remind, --reminders). They start nothing of the
// windows, so they work over ssh and in a console.
#pragma once

#include "commandline.h"

namespace TerminalAnswer {

// Answers a command whose mode is none of the window's; gives the exit
// status.
int answer(const CommandLine::Command &command);

} // namespace TerminalAnswer
