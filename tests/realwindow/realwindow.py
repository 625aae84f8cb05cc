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

import calendar
import configparser
import ctypes
import math
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from fractions import Fraction

SKIPPED = 77
TOOLS = {"Xvfb": "xvfb", "openbox": "openbox", "xdotool": "xdotool",
         "xprop": "x11-utils", "xwininfo": "x11-utils"}
PROGRAM_TITLE = "Tempelo V1.2"
COUNT_TITLE = re.compile(r"(-?\d+) Beats \(Tempelo V1\.2\)")
DIALOG_TITLE = "Setup (Tempelo)"
STORE_NAME = "Brennaforge.conf"


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)
    print(f"ok: {what}", flush=True)


def summer_shift(t):
    """How far the local clock stands ahead of the zone's standard time: its
    offset now less the smaller of its offsets on 1 January and 1 July."""
    offsets = [time.localtime(calendar.timegm((t.tm_year, month, 1, 12, 0, 0))).tm_gmtoff
               for month in (1, 7)]
    return t.tm_gmtoff - min(offsets)


def beat_count(seconds_since_epoch, zone):
    """The count the program shows at that moment, from the local clock less
    its summer-time shift: halves go to the even neighbour, as Python's
    round() of a Fraction does."""
    t = time.localtime(seconds_since_epoch)
    seconds = t.tm_hour * 3600 + (t.tm_min - zone) * 60 + t.tm_sec - summer_shift(t)
    return round(Fraction(seconds * 1000, 86400))


def counts_between(start, end, zone):
    """Every count the display can have shown for a moment from start to end."""
    return {beat_count(s, zone) for s in range(math.floor(start), math.ceil(end) + 1)}


def die_with_this_test():
    # If this script is killed outright (a CTest timeout), its children are
    # asked to end too; SIGTERM lets Xvfb remove its lock file.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"{what} (waited {seconds} s)")
        time.sleep(0.1)


class Desktop:
    """An X server with a window manager, and the programs run on it."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.processes = []
        self.env = None
        self.log = open(os.path.join(scratch, "desktop.log"), "w")

    def start_session(self):
        self.display = self._start_server()
        # Nothing of the caller's desktop or Qt settings reaches the program.
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith("QT_") and key not in
                    ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER")}
        home = os.path.join(self.scratch, "home")
        self.config = os.path.join(self.scratch, "config")
        runtime = os.path.join(self.scratch, "runtime")
        for folder in (home, self.config, runtime):
            os.makedirs(folder, mode=0o700)
        self.env.update(DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=self.config,
                        XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        self.start(["openbox", "--sm-disable"])
        wait_for(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                 10, "openbox manages the screen")

    def _start_server(self):
        reader, writer = os.pipe()
        self.start(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp"], pass_fds=(writer,))
        os.close(writer)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            if not select.select([reader], [], [], max(0, deadline - time.monotonic()))[0]:
                raise Failure("Xvfb did not report a display number")
            chunk = os.read(reader, 16)
            if not chunk:
                raise Failure("Xvfb ended before it was ready")
            number += chunk
        os.close(reader)
        return ":" + number.decode().strip()

    def start(self, command, **options):
        process = subprocess.Popen(command, env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=self.log,
                                   stderr=self.log, preexec_fn=die_with_this_test, **options)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.log.close()

    def x(self, *command, may_fail=False):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                timeout=15)
        if result.returncode != 0 and not may_fail:
            raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout.strip()

    # What the window manager and a user see.

    def windows(self, pid, title):
        found = self.x("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                       "--name", "^" + re.escape(title) + "$", may_fail=True)
        return found.split()

    def title(self, window):
        return self.x("xdotool", "getwindowname", window)

    def client_size(self, window):
        info = self.x("xwininfo", "-id", window)
        width = re.search(r"^\s*Width: (\d+)", info, re.M).group(1)
        height = re.search(r"^\s*Height: (\d+)", info, re.M).group(1)
        return int(width), int(height)

    def properties(self, window):
        return self.x("xprop", "-id", window, "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE")

    def activate(self, window):
        self.x("xdotool", "windowactivate", "--sync", window)
        wait_for(lambda: self.x("xdotool", "getactivewindow", may_fail=True) == window,
                 5, f"window {window} takes the focus")

    def keys(self, *keys):
        self.x("xdotool", "key", "--clearmodifiers", "--delay", "50", *keys)


class Tempelo:
    """One run of the program under test."""

    def __init__(self, desktop, program):
        self.desktop = desktop
        self.started = time.time()
        self.process = desktop.start([program])
        self.main = wait_for(self._main_window, 15, "the main window appears")

    def _main_window(self):
        if self.process.poll() is not None:
            raise Failure(f"tempelo ended at start with status {self.process.returncode}")
        # The title is either the program's name or a count followed by it.
        found = self.desktop.x("xdotool", "search", "--all", "--onlyvisible", "--pid",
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
        dialog = wait_for(self.dialog, 5, f"{' '.join(keys)} opens the setup dialog")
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


def saved_location(path):
    store = configparser.ConfigParser(interpolation=None)
    store.read(path, encoding="utf-8")
    return dict(store["Tempelo"]) if store.has_section("Tempelo") else {}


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


def missing_tools():
    return [tool for tool in TOOLS if not shutil.which(tool)]


def main():
    if len(sys.argv) != 2:
        print("usage: realwindow.py PATH_TO_TEMPELO", file=sys.stderr)
        return 2
    program = sys.argv[1]
    missing = missing_tools()
    if missing:
        packages = " ".join(sorted({TOOLS[tool] for tool in missing}))
        if shutil.which("apt-get"):
            print(f"missing {' '.join(missing)}: install them with apt-get install {packages}"
                  " (./test.sh does)", file=sys.stderr)
            return 1
        print(f"skipped: {' '.join(missing)} cannot be installed on this machine")
        return SKIPPED

    # A termination signal ends the test through the same cleanup as a failure.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="tempelo-realwindow-") as scratch:
        return run_on_desktop(scratch, program, first_start, saved_berlin)


def run_on_desktop(scratch, program, *scenarios):
    """Starts an X server with a window manager and runs each scenario on it
    in turn: 0 when all hold, 1 at the first failure, shown with the end of
    what the desktop's programs printed. The desktop ends either way."""
    desktop = Desktop(scratch)
    try:
        desktop.start_session()
        print(f"X server {desktop.display} with openbox", flush=True)
        for scenario in scenarios:
            scenario(desktop, program)
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        desktop.log.flush()
        with open(desktop.log.name) as log:
            sys.stderr.write(log.read()[-4000:])
        return 1
    finally:
        desktop.close()


if __name__ == "__main__":
    sys.exit(main())
