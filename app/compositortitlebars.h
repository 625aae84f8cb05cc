// Whether a Wayland compositor draws the windows' title bars itself.
//
// The toolkit (Qt 6.4) draws title bars of its own only once it has set up
// its GL buffer integration: EGL with the machine's GL driver (Mesa's
// software driver and LLVM, some 50 MiB), although the windows, their title
// bars with them, are drawn in memory and never through GL. It sets that up
// at the first window even where the compositor draws the title bars and
// the toolkit then draws none. Where the compositor says so,
// QT_WAYLAND_DISABLE_WINDOWDECORATION, set before the application is made,
// keeps the driver out without taking a title bar from the user; where it
// does not (weston, GNOME's), the toolkit's own title bars are the only
// ones, and the driver stays.
//
// The toolkit answers none of this before its application is made: the
// question is put on a connection of its own, by tempelo-titlebars.so
// (titlebarsquestion.h), which is opened only here and only where the
// toolkit will try Wayland, so that on X nothing loads libwayland-client.
#pragma once

namespace CompositorTitleBars {

// Asks the compositor that the toolkit will show the windows on how it
// decorates a window that leaves the choice to it, as the toolkit's windows
// do: true where it draws their title bars itself. False where it leaves
// them to the program or offers no choice, where the toolkit will not try
// Wayland or is handed a connection already made (WAYLAND_SOCKET), and
// where no compositor answers.
bool drawnByCompositor();

} // namespace CompositorTitleBars
