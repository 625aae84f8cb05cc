#!/usr/bin/env python3
"""Reads the real program through the accessibility bus, as Orca would.

    screenreader.py PATH_TO_TEMPELO OUTPUT_FOLDER [--part x11|wayland]...

Starts a desktop of its own (Xvfb with openbox, or weston's headless
backend), a D-Bus session with the AT-SPI bus on it, and turns the screen
reader on the way Orca does; then runs the program and works it only through
the bus: names, descriptions and events, and the buttons' actions. On
Wayland it also saves a screenshot into OUTPUT_FOLDER/wayland and prints its
path.

Exit status 0 when every check holds, 1 at the first one that does not, and
77 (skipped) when the tools are missing and cannot be installed here.
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, chosen, main, passed, require  # noqa: E402
from desktop import STARTUP_SECONDS, missing_tools_status, run_on_desktop, wait_for  # noqa: E402
from desktops import DESKTOPS  # noqa: E402
from program import (COUNT_TITLE, DIALOG_TITLE, PROGRAM_TITLE, STORE_NAME,  # noqa: E402
                     counts_between, saved_location)

BERLIN = {"land": "Europe", "city": "Berlin", "zone": "60"}
SPOKEN_COUNT = re.compile(r"(-?\d+) beats?")


class ScreenReader:
    """The client side of the accessibility bus: what Orca reads and hears."""

    def __init__(self):
        # Imported only now: the buses of this test's session are in the
        # environment from here on.
        from gi.repository import Gio, GLib
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def call(name, path, interface, method, arguments):
            return session.call_sync(name, path, interface, method, arguments, None,
                                     Gio.DBusCallFlags.NONE, 5000, None).unpack()
        # Until the launcher owns its name, asking for it would start a
        # second one through D-Bus activation.
        wait_for(lambda: call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "NameHasOwner",
                              GLib.Variant("(s)", ("org.a11y.Bus",)))[0],
                 10, "the accessibility bus launcher is on the session bus")
        # Orca tells the desktop a screen reader runs; Qt then turns its
        # accessibility bridge on, in programs running and starting.
        call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
             GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                    GLib.Variant("b", True))))
        import pyatspi
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        pyatspi.Registry.registerEventListener(
            self._heard, "object:property-change:accessible-description",
            "object:property-change:accessible-name")

    def _heard(self, event):
        # Qt hands the changed object with the event, not its new text, so
        # a screen reader reads the text from the object when it hears it.
        source = event.source
        new = source.description if event.type.endswith("description") else source.name
        self.events.append((event.type, source, new))

    def pump(self):
        # Events arrive through the main loop of this process.
        while self.context.iteration(False):
            pass
        time.sleep(0.05)

    def wait_for(self, predicate, seconds, what):
        return wait_for(predicate, seconds, what, pump=self.pump)

    def application(self, pid):
        for application in self.pyatspi.Registry.getDesktop(0):
            try:
                if application is not None and application.get_process_id() == pid:
                    return application
            except Exception:
                continue  # an application that left the bus meanwhile
        return None

    def showing(self, accessible):
        return accessible.getState().contains(self.pyatspi.STATE_SHOWING)

    def controls(self, window):
        """Every showing object in the window, in the order the tree gives them."""
        found = []

        def walk(accessible):
            for child in accessible:
                if child is not None and self.showing(child):
                    found.append(child)
                    walk(child)
        walk(window)
        return found

    def focusable(self, window):
        return [control for control in self.controls(window)
                if control.getState().contains(self.pyatspi.STATE_FOCUSABLE)]

    def press(self, control):
        action = control.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise Failure(f"{control.name!r} has no Press action: {names}")
        action.doAction(names.index("Press"))


class Tempelo:
    """One run of the program, seen through the bus."""

    def __init__(self, desktop, reader, program):
        self.reader = reader
        self.started = time.time()
        self.process = desktop.start([program])
        self.application = reader.wait_for(self._application, STARTUP_SECONDS,
                                           "the program appears on the accessibility bus")
        self.main = reader.wait_for(lambda: self.window(PROGRAM_TITLE), STARTUP_SECONDS,
                                    "the main window appears on the bus")

    def _application(self):
        if self.process.poll() is not None:
            raise Failure(f"tempelo ended at start with status {self.process.returncode}")
        return self.reader.application(self.process.pid)

    def window(self, title):
        """The showing window whose name holds the title, or None."""
        for window in self.application:
            if window is not None and title in window.name and self.reader.showing(window):
                return window
        return None

    def display(self):
        found = [control for control in self.reader.controls(self.main)
                 if control.name == "Beat count"]
        if len(found) != 1:
            raise Failure(f"one control on the main window is named 'Beat count': {found}")
        return found[0]

    def button(self, window, name):
        found = [control for control in self.reader.controls(window)
                 if control.getRoleName() == "push button" and control.name == name]
        if not found:
            raise Failure(f"a button {name!r} in {window.name!r}")
        return found[0]

    def open_setup(self):
        self.reader.press(self.button(self.main, "Setup..."))
        return self.reader.wait_for(lambda: self.window(DIALOG_TITLE), STARTUP_SECONDS,
                                    "Setup's Press action opens the setup dialog")

    def exit(self):
        self.reader.press(self.button(self.main, "Exit"))
        try:
            return self.process.wait(5)
        except subprocess.TimeoutExpired:
            raise Failure("Exit's Press action does not end the program")


def every_control_named(reader, window):
    nameless = [control.getRoleName() for control in reader.focusable(window)
                if not control.name.strip()]
    require(not nameless and reader.focusable(window),
            f"every focusable control in {window.name!r} has a name")


def lists_say_what_they_are_for(reader, dialog):
    lists = {control.description: control.name for control in reader.controls(dialog)
             if control.getRoleName() == "combo box"}
    require(lists == {"Continent": "Europe", "City": "Berlin"},
            f"the lists say what they are for and what they hold: {lists}")


def first_start(desktop, reader, program):
    """An empty store: Setup and OK through the bus save Berlin, and its
    count reaches the bus as a change of the display."""
    store = os.path.join(desktop.config, STORE_NAME)
    tempelo = Tempelo(desktop, reader, program)
    require(tempelo.main.name == PROGRAM_TITLE,
            f"the main window's name is its title: {tempelo.main.name!r}")
    display = tempelo.display()
    require(display.description == "",
            "with no location yet the display says no count")
    every_control_named(reader, tempelo.main)

    dialog = tempelo.open_setup()
    passed("Setup's Press action opens the setup dialog")
    every_control_named(reader, dialog)
    lists_say_what_they_are_for(reader, dialog)

    reader.events.clear()
    confirmed = time.time()
    reader.press(tempelo.button(dialog, "OK"))
    reader.wait_for(lambda: not tempelo.window(DIALOG_TITLE), 5,
                    "OK's Press action closes the dialog")
    require(saved_location(store) == BERLIN,
            f"OK saves the three keys: {saved_location(store)}")

    def count_heard():
        for kind, source, value in reader.events:
            if kind.endswith("accessible-description") and source == display:
                return value
        return None
    heard = reader.wait_for(count_heard, 4, "within 4 s the display's new count is an event")
    match = SPOKEN_COUNT.fullmatch(heard)
    expected = counts_between(confirmed, time.time(), 60)
    require(match and int(match.group(1)) in expected,
            f"the event says the count for Berlin: {heard!r} (one of {sorted(expected)})")
    title = f"{match.group(1)} Beats ({PROGRAM_TITLE})"
    reader.wait_for(lambda: tempelo.main.name == title, 2, f"the window's name is {title!r}")
    passed(f"the window's name follows: {tempelo.main.name!r}")
    require(tempelo.exit() == 0, "Exit's Press action ends the program with status 0")


def saved_berlin(desktop, reader, program):
    """A saved Berlin: from the start the display says the current count."""
    with open(os.path.join(desktop.config, STORE_NAME), "w") as file:
        file.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")
    tempelo = Tempelo(desktop, reader, program)
    display = tempelo.display()
    expected = counts_between(tempelo.started, time.time(), 60)
    spoken = SPOKEN_COUNT.fullmatch(display.description)
    require(spoken and int(spoken.group(1)) in expected,
            f"a saved Berlin: the display {display.name!r} says {display.description!r} "
            f"(one of {sorted(expected)})")
    titled = COUNT_TITLE.fullmatch(tempelo.main.name)
    require(titled and titled.group(1) == spoken.group(1),
            f"the main window's name is its title: {tempelo.main.name!r}")
    tempelo.open_setup()
    picture = desktop.screenshot()
    if picture:
        print(f"screenshot: {picture}", flush=True)
    require(tempelo.exit() == 0, "Exit's Press action with the dialog open ends the program")


def meet_rows(desktop, reader, program):
    """tempelo --meet: every control named, each city's row read whole,
    the night there in words, and each city's day line by its text."""
    process = desktop.start([program, "--meet", "--at", "2027-03-28@750", "--city", "Berlin",
                             "--city", "Sydney"])

    def application():
        if process.poll() is not None:
            raise Failure(f"tempelo --meet ended at start with status {process.returncode}")
        return reader.application(process.pid)
    found = reader.wait_for(application, STARTUP_SECONDS,
                            "tempelo --meet appears on the accessibility bus")

    def meet_window():
        for window in found:
            if window is not None and window.name == "Meet (Tempelo)" and reader.showing(window):
                return window
        return None
    window = reader.wait_for(meet_window, STARTUP_SECONDS, "the Meet window appears on the bus")
    every_control_named(reader, window)
    expected = ["Berlin, Europe: Sunday 2027-03-28, 20:00, the window shows 750",
                "Sydney, Australia: Monday 2027-03-29, 05:00, +1 day, night, the window shows "
                "-250"]

    def rows():
        return [control.name for control in reader.controls(window)
                if control.name.startswith(("Berlin, ", "Sydney, "))]
    reader.wait_for(lambda: rows() == expected, 5, f"the rows read {expected}: {rows()}")
    passed(f"the Meet window's rows read whole: {rows()}")
    strips = ["Berlin: working hours 09:00-17:00; 20:00, outside",
              "Sydney: working hours 09:00-17:00; 05:00, outside"]

    def day_lines():
        return [control.name for control in reader.controls(window)
                if control.name.startswith(("Berlin: ", "Sydney: "))]
    reader.wait_for(lambda: day_lines() == strips, 5,
                    f"each day line reads its text {strips}: {day_lines()}")
    passed(f"the Meet window's day lines read: {day_lines()}")
    process.terminate()
    process.wait(5)


def with_screen_reader(desktop, program):
    """The scenarios, read by one screen reader that listens from the
    moment the buses run."""
    reader = ScreenReader()
    first_start(desktop, reader, program)
    saved_berlin(desktop, reader, program)
    meet_rows(desktop, reader, program)


def screenreader():
    if len(sys.argv) != 3:
        print(f"usage: screenreader.py PATH_TO_TEMPELO OUTPUT_FOLDER "
              f"[--part {'|'.join(DESKTOPS)}]...", file=sys.stderr)
        return 2
    program, output = sys.argv[1:]
    kinds = chosen(DESKTOPS)
    missing = {tool: package for kind in kinds
               for tool, package in DESKTOPS[kind].missing_tools().items()}
    status = missing_tools_status(missing)
    if status is not None:
        return status

    # A termination signal ends the test through the same cleanup as a failure.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    for kind in kinds:
        os.makedirs(os.path.join(output, kind), exist_ok=True)
        with tempfile.TemporaryDirectory(prefix=f"tempelo-screenreader-{kind}-") as scratch:
            run_on_desktop(DESKTOPS[kind](scratch, os.path.join(output, kind)),
                           (with_screen_reader,), program)


if __name__ == "__main__":
    main(screenreader, DESKTOPS)
