"""The desktops the screen-reader checks run on, each with its own session.

A desktop here is a display server (Xvfb with openbox, or weston's headless
backend), a D-Bus session bus and the accessibility bus that Orca would
read, all started in a temporary folder of the test's own and ended again by
process id, also when a check fails or the test is killed.
"""

import glob
import importlib
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import (STARTUP_SECONDS, WESTON_TOOLS, Desktop, Failure, X11Desktop,  # noqa: E402
                     missing_qt_wayland, read_line, start_weston)


class AccessibleDesktop(Desktop):
    """What both desktops add to their display: the buses a screen reader
    listens on, and a place for what the test saves."""

    TOOLS = {"dbus-daemon": "dbus", "/usr/libexec/at-spi-bus-launcher": "at-spi2-core"}
    # Nothing of the caller's desktop, buses or Qt settings reaches the
    # programs started here.
    HIDDEN_PREFIXES = ("QT_", "DBUS_", "AT_SPI", "XDG_", "WAYLAND_")

    def __init__(self, scratch, output):
        super().__init__(scratch)
        self.output = output

    @classmethod
    def missing_tools(cls):
        missing = super().missing_tools()
        try:
            importlib.import_module("pyatspi")
        except ImportError:
            missing["pyatspi"] = "python3-pyatspi gir1.2-atspi-2.0"
        return missing

    def start_session(self):
        super().start_session()
        self.start_buses()

    def start_buses(self):
        # A session bus of the test's own, and on it the accessibility bus
        # that the program and the screen reader find through it.
        reader, writer = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", "--nosyslog",
                    f"--print-address={writer}"], pass_fds=(writer,))
        os.close(writer)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line(reader, STARTUP_SECONDS, "dbus-daemon")
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        # The screen reader in this process speaks on the same buses.
        os.environ.update(self.env)

    def banner(self):
        return f"desktop: {self.name}"

    def screenshot(self):
        """Saves the screen as a PNG in the output folder; gives its path,
        or None where the desktop takes none."""
        return None


class AccessibleX11Desktop(AccessibleDesktop, X11Desktop):
    name = "X11 (Xvfb with openbox)"


class WaylandDesktop(AccessibleDesktop):
    TOOLS = WESTON_TOOLS
    name = "Wayland (weston, headless)"

    @classmethod
    def missing_tools(cls):
        return {**super().missing_tools(), **missing_qt_wayland()}

    def start_display(self):
        start_weston(self)

    def screenshot(self):
        before = set(glob.glob(os.path.join(self.output, "*.png")))
        result = subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.output,
                                capture_output=True, text=True, timeout=15)
        if result.returncode != 0:
            raise Failure(f"weston-screenshooter failed: {result.stderr.strip()}")
        taken = sorted(set(glob.glob(os.path.join(self.output, "*.png"))) - before)
        if not taken:
            raise Failure("weston-screenshooter saved no picture")
        path = os.path.join(self.output, "wayland.png")
        os.replace(taken[-1], path)
        return path


DESKTOPS = {"x11": AccessibleX11Desktop, "wayland": WaylandDesktop}
