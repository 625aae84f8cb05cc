// tempelo --tray: the program with its count in the panel's tray and the
// main window hidden until the item is clicked. One runs per session: a
// second start asks the first to show its window and ends.
#pragma once

#include <functional>

class ClockEvents;
class CurrentBasis;
class CurrentLocation;
class QWidget;

namespace TrayMode {

// Runs the program in the panel with the window given hidden, or has the
// one running there show its window; gives the exit status.
int run(CurrentLocation &location, CurrentBasis &basis, QWidget &window,
        std::function<void()> openSetup, std::function<void()> openMeet,
        const ClockEvents &clockEvents);

} // namespace TrayMode
