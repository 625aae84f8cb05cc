// The windows and the tray live in a library of their own, tempelo-desktop.so,
// so that tempelo itself loads the toolkit's core alone and the terminal
// modes start as fast as a small tool does. tempelo opens it only when a
// window or the tray is asked for, and runs them in its own process: one
// start of the toolkit's core, the process id that the tray item's name on
// the bus carries, its standard descriptors and its environment as they
// are.
#pragma once

#include "commandline.h"

namespace DesktopProgram {

// The library's one entry: the window's or the tray's run for a command
// already read, with the arguments as main() was given them (the toolkit
// takes its own options from them); gives the exit status.
using Entry = int(int argc, char **argv, const CommandLine::Command *command);
inline constexpr char entryName[] = "tempelo_run_desktop";

// Opens tempelo-desktop.so, the installed one in the package's own folder
// first, else the one in this program's folder (a build folder), and runs
// the command through it. Where neither can be opened, says so in one line
// and gives the exit status.
int run(int argc, char *argv[], const CommandLine::Command &command);

} // namespace DesktopProgram
