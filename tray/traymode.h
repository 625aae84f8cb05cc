// tempelo --tray: the program with its count in the panel's tray and the
// main window hidden until the item is clicked. One runs per session: a
// second start asks the first to show its window and ends.
#pragma once

#include "trayitem.h"

namespace TrayMode {

// Runs the program in the panel with the item's window hidden, or has the
// one running there show its window; gives the exit status.
int run(const TrayItem::Parts &parts);

} // namespace TrayMode
