// GNOME Shell 43 and 44: the shell's modules through imports.
const {GLib, Gio, GObject, St, Clutter} = imports.gi;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
const PopupMenu = imports.ui.popupMenu;

