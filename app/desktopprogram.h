// The windows and the tray live in a program of their own, tempelo-desktop,
// so that tempelo itself loads the toolkit's core alone and the terminal
// modes start as fast as a small tool does. tempelo hands a window's or the
// tray's start over to it in the same process (exec), keeping its process
// id, which the tray item's name on the bus carries, its standard
// descriptors and its environment.
#pragma once

namespace DesktopProgram {

// Replaces this program with tempelo-desktop, given the same arguments: the
// installed one in the package's own folder beside the programs' folder
// first, else the one in this program's folder (a build folder). Returns
// only when neither can be started, having said so in one line; gives the
// exit status then.
int exec(char *argv[]);

} // namespace DesktopProgram
