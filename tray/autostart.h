// The user's own entry in the desktop's autostart folder, which starts the
// program in the panel at login: $XDG_CONFIG_HOME/autostart/tempelo.desktop.
// Nothing else of the user's folders is touched, and an entry the user has
// made or changed by hand counts as there all the same.
#pragma once

#include <QByteArray>
#include <QString>

namespace Autostart {

// Where the entry lives: the autostart folder of the user's configuration
// folder (XDG_CONFIG_HOME, else ~/.config).
QString entryPath();

// The entry as it is written: a program started with --tray at login.
QByteArray entryText();

// Whether the entry exists and the desktop will start it: not one marked
// Hidden=true or X-GNOME-Autostart-enabled=false, nor a link to nothing.
bool isEnabled();

// Writes the entry (making the autostart folder where it is missing), or
// removes it; false when the file system refused, which leaves things as
// they were. A link in the entry's place is itself replaced or removed;
// what it points to is never touched.
bool enable();
bool disable();

} // namespace Autostart
