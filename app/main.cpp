#include "clock.h"
#include "commandline.h"
#include "desktopprogram.h"
#include "standarddescriptors.h"
#include "terminalanswer.h"

#include <cstdio>
#include <cstdlib>

// tempelo itself: the terminal modes, with the toolkit's core alone; the
// window and the tray are tempelo-desktop.so's, opened only for them.
int main(int argc, char *argv[])
{
    if (!StandardDescriptors::ensureOpen()) {
        std::fputs("tempelo: cannot open /dev/null for a closed standard input or output\n",
                   stderr);
        return EXIT_FAILURE;
    }
    // Before anything reads the computer's time-zone setting (the settings
    // file's times do): the C library would wait for good in the open of a
    // FIFO put in /etc/localtime's place.
    Clock::reloadTimeZone();
    const auto reading =
        CommandLine::parse(CommandLine::arguments(argc, argv), CommandLine::displayVariables());
    if (const auto *exit = std::get_if<CommandLine::Exit>(&reading))
        return CommandLine::report(*exit);
    const auto &command = std::get<CommandLine::Command>(reading);
    switch (command.mode) {
    case CommandLine::Mode::Window:
    case CommandLine::Mode::Tray:
    case CommandLine::Mode::Meet:
        return DesktopProgram::run(argc, argv, command);
    default:
        return TerminalAnswer::answer(command);
    }
}
