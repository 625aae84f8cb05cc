"""The panels the tray test puts the program's item in, each on a desktop of
its own with a session bus of its own: waybar's tray module (a
StatusNotifierItem host) on sway's headless backend, and trayer (an XEmbed
tray) on Xvfb with openbox."""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "support"), os.path.join(HERE, "..", "statusbars")]
from bars import SwayDesktop  # noqa: E402
from desktop import STARTUP_SECONDS, X11Desktop, read_line  # noqa: E402
from pictures import grab_root  # noqa: E402

# The panel's background, found nowhere else on the screen, and the size
# it asks the item's icon for: waybar takes the largest pixmap an item
# gives and scales it to that size, so at the largest it shows the item's
# own pixels.
BACKGROUND = (0xf0, 0xf0, 0xe0)
# A dark panel's, as waybar's own style has it.
DARK_BACKGROUND = (0x22, 0x22, 0x22)
ICON_SIZE = 64
PANEL_HEIGHT = 72


class SessionBus:
    """A session bus of the desktop's own, which the panel and the program
    meet on."""

    TOOLS = {"dbus-daemon": "dbus", "gdbus": "libglib2.0-bin"}

    def start_bus(self):
        reader, writer = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", "--nosyslog",
                    f"--print-address={writer}"], pass_fds=(writer,))
        os.close(writer)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line(reader, STARTUP_SECONDS, "dbus-daemon")


class WaybarTray(SessionBus, SwayDesktop):
    TOOLS = {"waybar": "waybar", "swaymsg": "sway"}
    name = "waybar"
    WIDTH, HEIGHT = 320, 160
    background = BACKGROUND

    def start_session(self):
        self.start_bus()
        self.start_display()

    def start_panel(self):
        folder = os.path.join(self.config, "waybar")
        os.makedirs(folder, exist_ok=True)
        config = os.path.join(folder, "config")
        with open(config, "w") as file:
            json.dump({"position": "top", "height": PANEL_HEIGHT, "modules-left": ["tray"],
                       "tray": {"icon-size": ICON_SIZE, "spacing": 4}}, file, indent=2)
        style = os.path.join(folder, "style.css")
        colour = "#%02x%02x%02x" % self.background
        with open(style, "w") as file:
            file.write("* { border: none; border-radius: 0; min-height: 0; padding: 0;"
                       " margin: 0; }\n"
                       f"window#waybar {{ background: {colour}; }}\n"
                       "#tray { padding: 0 4px; }\n")
        self.panel = self.start(["waybar", "--config", config, "--style", style])
        return self.panel

    def program_env(self):
        return dict(self.env, QT_QPA_PLATFORM="wayland")

    def window_shown(self, title):
        """Whether sway shows a window whose title holds the text."""
        tree = subprocess.run(["swaymsg", "-t", "get_tree", "-r"], env=self.env,
                              capture_output=True, text=True, timeout=30)
        names = []

        def walk(node):
            names.append(node.get("name") or "")
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(tree.stdout or "{}"))
        return any(title in name for name in names)


class DarkWaybarTray(WaybarTray):
    """waybar on a dark panel, where digits of a desktop's black text alone
    would vanish."""

    name = "waybar-dark"
    background = DARK_BACKGROUND


class X11Tray(SessionBus, X11Desktop):
    """A panel on Xvfb with openbox, whose screen the test reads whole."""

    TOOLS = {"xdotool": "xdotool", "xwininfo": "x11-utils"}
    background = BACKGROUND

    def start_session(self):
        self.start_bus()
        self.start_display()

    def program_env(self):
        return dict(self.env, QT_QPA_PLATFORM="xcb")

    def screenshot(self):
        return grab_root(self.display)

    def window_shown(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                               env=self.env, capture_output=True, text=True, timeout=30)
        return bool(found.stdout.strip())


class TrayerTray(X11Tray):
    """trayer, an XEmbed tray and nothing else: the program's item reaches it
    through the X server alone."""

    TOOLS = {"trayer": "trayer"}
    name = "trayer"
    PANEL_WIDTH = 200

    def start_panel(self):
        self.panel = self.start(["trayer", "--edge", "top", "--align", "left",
                                 "--widthtype", "pixel", "--width", str(self.PANEL_WIDTH), "--heighttype",
                                 "pixel", "--height", str(PANEL_HEIGHT), "--transparent",
                                 "false", "--tint", "0x%02x%02x%02x" % BACKGROUND,
                                 "--iconspacing", "4"])
        return self.panel


class XfcePanelTray(X11Tray):
    """xfce4-panel across the top of the screen with its tray alone, a
    StatusNotifierItem host, in the panel's own size and its tray's icon
    size (32 and 22 pixels), its background set as a theme would set it."""

    TOOLS = {"xfce4-panel": "xfce4-panel"}
    name = "xfce"
    PANEL_SIZE = 32
    # The screen's pixels to the panel's.
    SCALE = 1
    # The least share of the panel's height, in fifths, three digits stand:
    # at 32 pixels the tray draws its icons at 22.
    DIGITS_FIFTHS = 2

    def start_panel(self):
        # The panel reads its settings through xfconfd, which the session
        # bus starts, from this file; without one it would ask the user.
        folder = os.path.join(self.config, "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(folder, exist_ok=True)
        shade = "".join(f'<value type="double" value="{value / 255:.6f}"/>'
                        for value in self.background)
        with open(os.path.join(folder, "xfce4-panel.xml"), "w") as file:
            file.write(f"""<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="{self.PANEL_SIZE}"/>
      <property name="background-style" type="uint" value="1"/>
      <property name="background-rgba" type="array">
        {shade}<value type="double" value="1"/>
      </property>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
""")
        self.panel = self.start(["xfce4-panel", "--disable-wm-check"])
        return self.panel


class SmallXfcePanelTray(XfcePanelTray):
    """xfce4-panel at 27 pixels, a common size, whose tray draws its icons
    in a 24-pixel square."""

    name = "xfce27"
    PANEL_SIZE = 27
    DIGITS_FIFTHS = 3


class SmallXfcePanelTrayAtTwiceTheDensity(SmallXfcePanelTray):
    """The 27-pixel panel on a screen of 192 dpi, as GTK draws it at twice
    the scale: 54 pixels of the screen."""

    name = "xfce27-192dpi"
    SCALE = 2

    def start_panel(self):
        self.env["GDK_SCALE"] = str(self.SCALE)
        return super().start_panel()


class DarkXfcePanelTray(XfcePanelTray):
    """xfce4-panel as a dark Xfce theme draws it."""

    name = "xfce-dark"
    background = DARK_BACKGROUND


class TrayerWithoutBus(TrayerTray):
    """trayer on a desktop without a session bus, as a bare X11 session
    may be: a second start finds the running one by its lock alone."""

    name = "trayer-without-bus"

    def start_session(self):
        self.start_display()
