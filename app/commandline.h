// The program's command line. Everything that needs no window is answered
// here, before and without one: help, version, the city list, and the
// count written to the terminal for status bars, prompts and scripts.
#pragma once

#include <QStringList>

#include <optional>

namespace CommandLine {

// Answers the options that need no window. Gives the exit status when the
// program ends here, nothing when the window is to start.
std::optional<int> answerWithoutWindow(int argc, char *argv[]);

// The display the toolkit is to open, as the environment and the command
// line name it, in one line fit for the terminal.
QByteArray displayTried(int argc, char *argv[]);

// Once the toolkit has taken the options it knows from the arguments: an
// exit status when anything is left that the program does not take.
std::optional<int> refuseLeftovers(const QStringList &arguments);

// Whether the program is to run in the panel's tray (--tray).
bool inPanel(const QStringList &arguments);

} // namespace CommandLine
