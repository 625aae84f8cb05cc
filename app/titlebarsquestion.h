// The question put to a Wayland compositor on how it decorates a window,
// in a module of its own, tempelo-titlebars.so: the one part of the
// program linked to libwayland-client, so that tempelo-desktop.so needs
// that library nowhere and opens the module only where the toolkit will
// show its windows on Wayland.
#pragma once

namespace TitleBarsQuestion {

// The module's one entry: connects to the compositor of WAYLAND_DISPLAY
// and gives true where it draws the title bars of a window that leaves the
// choice to it; false where it leaves them to the program, offers no
// choice, or does not answer.
using Entry = bool();
inline constexpr char entryName[] = "tempelo_compositor_draws_titlebars";
// Installed, and built, in the folder of tempelo-desktop.so.
inline constexpr char fileName[] = "tempelo-titlebars.so";

} // namespace TitleBarsQuestion
