#!/usr/bin/env python3
"""Runs the real program in a real X window and drives it as a user would.

    realwindow.py PATH_TO_TEMPELO

Starts its own Xvfb with openbox as the window manager, gives the program a
temporary HOME and XDG_CONFIG_HOME, and works it only from outside: keys
through xdotool, titles, sizes and window types through the X properties.
Everything it starts it ends again by process id, also when it fails or is
killed; no X server and no window outlives it.

Exit status 0 when every check holds, 1 at the first one that does not, and
77 (skipped) when the X tools are missing and cannot be installed here.
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import (STARTUP_SECONDS, Failure, X11Desktop, check,  # noqa: E402
                     missing_tools_status, run_on_desktop, wait_for)
from program import (COUNT_TITLE, DIALOG_TITLE, PROGRAM_TITLE, STORE_NAME,  # noqa: E402
                     counts_between, saved_location)

class DrivenDesktop(X11Desktop):
    """The X desktop as a user works it: keys through xdotool, titles, sizes
    and window types through the X properties."""

    TOOLS = {"xdotool": "xdotool", "xwininfo": "x11-utils"}

    def windows(self, pid, title):
        found = self.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                         "--name", "^" + re.escape(title) + "$", may_fail=True)
        return found.split()

    def title(self, window):
        return self.run("xdotool", "getwindowname", window)

    def client_size(self, window):
        info = self.run("xwininfo", "-id", window)
        width = re.search(r"^\s*Width: (\d+)", info, re.M).group(1)
        height = re.search(r"^\s*Height: (\d+)", info, re.M).group(1)
        return int(width), int(height)

    def properties(self, window):
        return self.run("xprop", "-id", window, "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE")

    def activate(self, window):
        self.run("xdotool", "windowactivate", "--sync", window)
        wait_for(lambda: self.run("xdotool", "getactivewindow", may_fail=True) == window,
                 5, f"window {window} takes the focus")

    def keys(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", "--delay", "50", *keys)


class Tempelo:
    """One run of the program under test."""

    def __init__(self, desktop, program):
        self.desktop = desktop
        self.started = time.time()
        self.process = desktop.start([program])
        self.main = wait_for(self._main_window, STARTUP_SECONDS, "the main window appears")

    def _main_window(self):
        if self.process.poll() is not None:
            raise Failure(f"tempelo ended at start with status {self.process.returncode}")
        # The title is either the program's name or a count followed by it.
        found = self.desktop.run("xdotool", "search", "--all", "--onlyvisible", "--pid",
                                 str(self.process.pid), "--name", re.escape(PROGRAM_TITLE),
                                 may_fail=True).split()
        return found[0] if found else None

    def dialog(self):
        found = self.desktop.windows(self.process.pid, DIALOG_TITLE)
        return found[0] if found else None

    def open_setup(self, *keys):
        """Presses the keys on the main window and gives back the dialog."""
        self.desktop.activate(self.main)
        self.desktop.keys(*keys)
        dialog = wait_for(self.dialog, STARTUP_SECONDS,
                          f"{' '.join(keys)} opens the setup dialog")
        self.desktop.activate(dialog)
        return dialog

    def count_in_title(self):
        match = COUNT_TITLE.fullmatch(self.desktop.title(self.main))
        return int(match.group(1)) if match else None

    def wait_for_count(self, zone, since, seconds, what):
        def shows_count_for_zone():
            count = self.count_in_title()
            return count is not None and count in counts_between(since, time.time(), zone)
        try:
            wait_for(shows_count_for_zone, seconds, what)
        except Failure:
            expected = sorted(counts_between(since, time.time(), zone))
            raise Failure(f"{what}: the title is {self.desktop.title(self.main)!r}, "
                          f"expected a count of {expected}")
        print(f"ok: {what}: {self.desktop.title(self.main)!r}", flush=True)

    def exit(self):
        self.desktop.activate(self.main)
        self.desktop.keys("alt+x")
        try:
            return self.process.wait(5)
        except subprocess.TimeoutExpired:
            raise Failure("Alt+X does not end the program")


def store_contents(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as store:
        return store.read(), os.stat(path).st_mtime_ns


def first_start(desktop, program):
    store = os.path.join(desktop.config, STORE_NAME)
    tempelo = Tempelo(desktop, program)
    check(desktop.title(tempelo.main) == PROGRAM_TITLE,
          f"first start on an empty store: the title is {PROGRAM_TITLE!r}")
    size = desktop.client_size(tempelo.main)
    check(size == (214, 67), f"the main window's client area is 214 x 67: {size}")
    # Return presses the focused button: Setup opens the dialog, Exit would end the program.
    tempelo.open_setup("Return")
    check(tempelo.process.poll() is None, "the focus starts on Setup: Return opens the setup dialog")
    check(tempelo.exit() == 0, "Alt+X ends the program with status 0")
    check(not os.path.exists(store), "opening the setup dialog and exiting save nothing")


def saved_berlin(desktop, program):
    store = os.path.join(desktop.config, STORE_NAME)
    with open(store, "w") as file:
        file.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")

    tempelo = Tempelo(desktop, program)
    count = tempelo.count_in_title()
    expected = counts_between(tempelo.started, time.time(), 60)
    check(count in expected,
          f"a saved Berlin: the first title is {desktop.title(tempelo.main)!r}, "
          f"the count for zone 60 (expected one of {sorted(expected)})")

    dialog = tempelo.open_setup("alt+e")
    size = desktop.client_size(dialog)
    check(size == (319, 141), f"Alt+E opens the dialog; its client area is 319 x 141: {size}")
    kinds = desktop.properties(dialog)
    check("_NET_WM_WINDOW_TYPE_UTILITY" in kinds or "_NET_WM_STATE_SKIP_TASKBAR" in kinds,
          f"the dialog is a tool window without a task-bar entry ({kinds.splitlines()[0]})")

    # End picks the last item of the focused list: on the city list Vienna,
    # then Tab to the continent list and Australia, back to its cities and Sydney.
    # Starting anywhere else would not end on Sydney.
    desktop.keys("End", "Tab", "End", "shift+Tab", "End")
    desktop.keys("alt+o")
    confirmed = time.time()
    wait_for(lambda: not tempelo.dialog(), 5, "Alt+O closes the dialog")
    check(saved_location(store) == {"land": "Australia", "city": "Sydney", "zone": "600"},
          "the focus starts on the city list; Alt+O saves Australia, Sydney, 600")
    tempelo.wait_for_count(600, confirmed, 4, "within 4 s the title shows the count for Sydney")

    saved = store_contents(store)
    tempelo.open_setup("alt+e")
    desktop.keys("Home", "Tab", "Home", "alt+c")
    wait_for(lambda: not tempelo.dialog(), 5, "Alt+C closes the dialog")
    check(store_contents(store) == saved, "another choice and Alt+C save nothing")

    dialog = tempelo.open_setup("alt+e")
    desktop.keys("Escape")
    desktop.activate(tempelo.main)
    desktop.keys("Escape")
    time.sleep(1)
    check(tempelo.dialog() == dialog and tempelo.process.poll() is None,
          "Escape closes neither the dialog nor the main window")
    tempelo.wait_for_count(600, confirmed, 1, "Alt+C and Escape leave the count at Sydney's")

    check(tempelo.exit() == 0, "Alt+X with the dialog open ends the program with status 0")
    check(store_contents(store) == saved, "exiting leaves the settings file as it was")


def main():
    if len(sys.argv) != 2:
        print("usage: realwindow.py PATH_TO_TEMPELO", file=sys.stderr)
        return 2
    program = sys.argv[1]
    status = missing_tools_status(DrivenDesktop.missing_tools())
    if status is not None:
        return status

    # A termination signal ends the test through the same cleanup as a failure.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="tempelo-realwindow-") as scratch:
        return run_on_desktop(DrivenDesktop(scratch), (first_start, saved_berlin), program)


if __name__ == "__main__":
    sys.exit(main())
