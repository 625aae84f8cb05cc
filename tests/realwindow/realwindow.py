#!/usr/bin/env python3
"""Runs the real program in a real X window and drives it as a user would.

    realwindow.py PATH_TO_TEMPELO [OUTPUT_FOLDER] [--part PART]...

Starts its own Xvfb with openbox as the window manager, gives the program a
temporary HOME and XDG_CONFIG_HOME, and works it only from outside: keys
through xdotool, titles, sizes and window types through the X properties.
Everything it starts it ends again by process id, also when it fails or is
killed; no X server and no window outlives it. Each part has an X server
and a home of its own. Where tint2 is installed, its
task bar runs too: the main window has a button in it and the setup window
none (the screenshot, taskbar.png, goes into OUTPUT_FOLDER where given).
The Meet window, opened by tempelo --meet, is typed into, stepped with the
keys, given and rid of cities, moved to Biel Mean Time, read through the
clipboard with xclip, and sets a reminder that tempelo --reminders lists
and one a few seconds ahead that shows in the same run; opened from the main window's context menu, it is the same window each time. At the
ends of the calendar its steps stop at the first and last moments.
While Setup is open, a click on the strip of the main window it leaves in
sight brings the main window above it, and the Setup button shows Setup
above again, as _NET_CLIENT_LIST_STACKING tells.

Exit status 0 when every check holds, 1 at the first one that does not, and
77 (skipped) when the X tools are missing and cannot be installed here.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timedelta
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "support"), os.path.join(HERE, "..", "statusbars")]
from checks import Failure, chosen, main, require  # noqa: E402
from desktop import (STARTUP_SECONDS, X11Desktop, missing_tools_status,  # noqa: E402
                     run_on_desktop, wait_for)
from program import (COUNT_TITLE, DIALOG_TITLE, PROGRAM_TITLE, STORE_NAME,  # noqa: E402
                     counts_between, saved_location)
from pictures import grab_root  # noqa: E402

# tint2's task bar along the bottom of the screen, each task button a plain
# block of one colour whatever its state, so that a row of the panel above
# the buttons' text shows one block per window listed.
TASK_COLOUR = (255, 0, 0)
TASK_BAR_HEIGHT = 30
TINT2_CONFIG = """
rounded = 0
border_width = 0
background_color = #202020 100
border_color = #000000 0

rounded = 0
border_width = 0
background_color = #ff0000 100
border_color = #000000 0

panel_items = T
panel_size = 100% 30
panel_position = bottom center horizontal
panel_padding = 0 0 0
panel_background_id = 1
taskbar_padding = 0 0 8
taskbar_background_id = 0
task_icon = 0
task_text = 1
task_maximum_size = 200 30
task_padding = 8 0 0
task_font_color = #000000 100
task_active_font_color = #000000 100
task_background_id = 2
task_active_background_id = 2
task_iconified_background_id = 2
task_urgent_background_id = 2
tooltip = 0
"""

class DrivenDesktop(X11Desktop):
    """The X desktop as a user works it: keys through xdotool, titles, sizes
    and window types through the X properties."""

    TOOLS = {"xdotool": "xdotool", "xwininfo": "x11-utils", "xclip": "xclip"}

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

    def type(self, text):
        self.run("xdotool", "type", "--clearmodifiers", "--delay", "20", text)

    def clipboard(self):
        return self.run("xclip", "-o", "-selection", "clipboard", may_fail=True)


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

    def wait_for_count(self, offset, since, seconds, what):
        def shows_count_for_offset():
            count = self.count_in_title()
            return count is not None and count in counts_between(since, time.time(), offset)
        try:
            wait_for(shows_count_for_offset, seconds, what)
        except Failure:
            expected = sorted(counts_between(since, time.time(), offset))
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
    require(desktop.title(tempelo.main) == PROGRAM_TITLE,
            f"first start on an empty store: the title is {PROGRAM_TITLE!r}")
    size = desktop.client_size(tempelo.main)
    require(size == (214, 67), f"the main window's client area is 214 x 67: {size}")
    # Return presses the focused button: Setup opens the dialog, Exit would end the program.
    tempelo.open_setup("Return")
    require(tempelo.process.poll() is None, "the focus starts on Setup: Return opens the setup dialog")
    require(tempelo.exit() == 0, "Alt+X ends the program with status 0")
    require(not os.path.exists(store), "opening the setup dialog and exiting save nothing")


def saved_berlin(desktop, program):
    store = os.path.join(desktop.config, STORE_NAME)
    with open(store, "w") as file:
        file.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")

    tempelo = Tempelo(desktop, program)
    count = tempelo.count_in_title()
    expected = counts_between(tempelo.started, time.time(), 60)
    require(count in expected,
            f"a saved Berlin: the first title is {desktop.title(tempelo.main)!r}, "
            f"the count for offset 60 (expected one of {sorted(expected)})")

    dialog = tempelo.open_setup("alt+e")
    size = desktop.client_size(dialog)
    require(size == (319, 141), f"Alt+E opens the dialog; its client area is 319 x 141: {size}")
    kinds = desktop.properties(dialog)
    require("_NET_WM_WINDOW_TYPE_UTILITY" in kinds and "_NET_WM_STATE_SKIP_TASKBAR" in kinds,
            f"the dialog is a tool window that asks to stay out of the task bar ({kinds!r})")

    # End picks the last item of the focused list: on the city list Vienna,
    # then Tab to the continent list and Australia, back to its cities and Sydney.
    # Starting anywhere else would not end on Sydney.
    desktop.keys("End", "Tab", "End", "shift+Tab", "End")
    desktop.keys("alt+o")
    confirmed = time.time()
    wait_for(lambda: not tempelo.dialog(), 5, "Alt+O closes the dialog")
    require(saved_location(store) == {"land": "Australia", "city": "Sydney", "zone": "600"},
            "the focus starts on the city list; Alt+O saves Australia, Sydney, 600")
    tempelo.wait_for_count(600, confirmed, 4, "within 4 s the title shows the count for Sydney")

    saved = store_contents(store)
    tempelo.open_setup("alt+e")
    desktop.keys("Home", "Tab", "Home", "alt+c")
    wait_for(lambda: not tempelo.dialog(), 5, "Alt+C closes the dialog")
    require(store_contents(store) == saved, "another choice and Alt+C save nothing")

    dialog = tempelo.open_setup("alt+e")
    desktop.keys("Escape")
    desktop.activate(tempelo.main)
    desktop.keys("Escape")
    time.sleep(1)
    require(tempelo.dialog() == dialog and tempelo.process.poll() is None,
            "Escape closes neither the dialog nor the main window")
    tempelo.wait_for_count(600, confirmed, 1, "Alt+C and Escape leave the count at Sydney's")

    require(tempelo.exit() == 0, "Alt+X with the dialog open ends the program with status 0")
    require(store_contents(store) == saved, "exiting leaves the settings file as it was")


def stacking(desktop):
    """The managed windows from the bottom up, as the window manager stacks
    them, by their ids in xdotool's decimal."""
    listed = desktop.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [str(int(window, 16)) for window in re.findall(r"0x[0-9a-f]+", listed)]


def above(desktop, upper, lower):
    order = stacking(desktop)
    return upper in order and lower in order and order.index(upper) > order.index(lower)


def place(desktop, window):
    """Where a window's client area lies on the screen, and its size."""
    info = desktop.run("xwininfo", "-id", window)
    return tuple(int(re.search(rf"^\s*{name}: +(-?\d+)", info, re.M).group(1))
                 for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                              "Height"))


def frame(desktop, window):
    """The rectangle of a window with the frame openbox draws around it:
    left, top, right and bottom edges, the last two outside."""
    x, y, width, height = place(desktop, window)
    extents = desktop.run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    left, right, top, bottom = (int(value) for value in
                                re.findall(r"\d+", extents.split("=", 1)[1]))
    return x - left, y - top, x + width + right, y + height + bottom


def uncovered_point(desktop, lower, upper):
    """A point of the lower window's frame that the upper one's leaves in
    sight."""
    left, top, right, bottom = frame(desktop, lower)
    over = frame(desktop, upper)
    for y in range(top, bottom):
        for x in range(left + 20, right):
            if not (over[0] <= x < over[2] and over[1] <= y < over[3]):
                return x, y
    raise Failure(f"Setup's frame {over} covers all of the main window's "
                  f"{(left, top, right, bottom)}")


def main_window_above_setup(desktop, program):
    """Setup lies over the main window, all but its title bar. A click there
    brings the main window above Setup, whose buttons can then be clicked;
    Setup stays a utility window out of the task bar, where it was, and its
    button shows it above the main window again."""
    store = os.path.join(desktop.config, STORE_NAME)
    with open(store, "w") as file:
        file.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")
    tempelo = Tempelo(desktop, program)
    dialog = tempelo.open_setup("alt+e")
    wait_for(lambda: above(desktop, dialog, tempelo.main), 5, "Setup opens above the main window")
    where = place(desktop, dialog)
    kinds = desktop.properties(dialog)

    # Setup's frame covers all of the main window's but a strip of its
    # title bar: a click there, where a user can reach the main window.
    x, y = uncovered_point(desktop, tempelo.main, dialog)
    desktop.run("xdotool", "mousemove", str(x), str(y), "click", "1")
    wait_for(lambda: above(desktop, tempelo.main, dialog), 5,
             "a click on the main window brings it above Setup")
    print(f"ok: the main window is above Setup: {stacking(desktop)}", flush=True)
    require(place(desktop, dialog) == where and desktop.properties(dialog) == kinds,
            f"Setup keeps its place {where} and its type {kinds!r}: "
            f"{place(desktop, dialog)} {desktop.properties(dialog)!r}")
    require(tempelo.dialog() == dialog, "Setup stays open beneath the main window")

    # The Setup button, now in sight, shows Setup above again.
    desktop.run("xdotool", "mousemove", "--window", tempelo.main, "170", "20", "click", "1")
    wait_for(lambda: above(desktop, dialog, tempelo.main), 5,
             "the main window's Setup button shows Setup above it again")
    print(f"ok: Setup is above the main window again: {stacking(desktop)}", flush=True)
    require(place(desktop, dialog) == where, "Setup shows where it was")
    desktop.activate(dialog)
    desktop.keys("Escape")
    require(tempelo.exit() == 0, "Alt+X ends the program")


def task_buttons(desktop):
    """How many task buttons tint2's panel shows."""
    picture = grab_root(desktop.display)
    row = picture.height - TASK_BAR_HEIGHT + 2
    inside = [picture.pixel(x, row) == TASK_COLOUR for x in range(picture.width)]
    return sum(1 for x in range(picture.width) if inside[x] and (x == 0 or not inside[x - 1])), \
        picture


def task_bar(output):
    """tint2's task bar lists the main window and not the setup window."""
    def scenario(desktop, program):
        if not shutil.which("tint2"):
            print("skipped: the task bar, tint2 is not installed", flush=True)
            return
        config = os.path.join(desktop.home, "tint2rc")
        with open(config, "w") as file:
            file.write(TINT2_CONFIG)
        desktop.start(["tint2", "-c", config])
        wait_for(lambda: desktop.run("xdotool", "search", "--classname", "tint2",
                                     may_fail=True), STARTUP_SECONDS, "tint2's panel appears")
        tempelo = Tempelo(desktop, program)
        # Another window comes and goes while the setup window is open: once
        # its button has gone, tint2 has looked at every window mapped
        # before, the setup window among them.
        other = desktop.start(["xlogo"])
        wait_for(lambda: task_buttons(desktop)[0] == 2, STARTUP_SECONDS,
                 "tint2 lists the main window and xlogo's")
        tempelo.open_setup("alt+e")
        other.terminate()
        other.wait(5)
        try:
            wait_for(lambda: task_buttons(desktop)[0] == 1, 5,
                     "with the setup window open and xlogo gone, tint2 lists only the main "
                     "window")
        finally:
            if output:
                task_buttons(desktop)[1].save_png(os.path.join(output, "taskbar.png"))
        print("ok: tint2's task bar lists the main window and not the setup window", flush=True)
        desktop.keys("Escape")
        require(tempelo.exit() == 0, "Alt+X ends the program")
    return scenario


MEET_TITLE = "Meet (Tempelo)"
REMIND_TITLE = "Remind me (Tempelo)"
REMINDER_TITLE = "Reminder (Tempelo)"


def meet_window(desktop, program):
    """tempelo --meet: the window alone, worked from the keyboard, its line
    read from the clipboard; it ends the program as it closes."""
    store = os.path.join(desktop.config, STORE_NAME)
    with open(store, "w") as file:
        file.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")
    process = desktop.start([program, "--meet", "--city", "Berlin", "--city", "Sydney"])

    def meet():
        if process.poll() is not None:
            raise Failure(f"tempelo --meet ended at start with status {process.returncode}")
        found = desktop.windows(process.pid, MEET_TITLE)
        return found[0] if found else None
    window = wait_for(meet, STARTUP_SECONDS, "tempelo --meet opens the Meet window")
    require(not desktop.windows(process.pid, PROGRAM_TITLE),
            "tempelo --meet shows the Meet window alone")
    desktop.activate(window)

    def copied(what, expected):
        desktop.keys("alt+c")
        wait_for(lambda: desktop.clipboard() == expected, 5,
                 f"{what}: Alt+C puts {expected!r} on the clipboard (it holds "
                 f"{desktop.clipboard()!r})")
        print(f"ok: {what}: {expected!r}", flush=True)

    # The moment's field has the focus at the start.
    desktop.keys("ctrl+a")
    desktop.type("2027-03-28@750")
    copied("a moment typed",
           "2027-03-28@750 (18:00 UTC): Berlin Sun 20:00 · Sydney Mon 05:00 (+1 day)")
    desktop.keys("alt+m", "Up")
    copied("Up a beat later",
           "2027-03-28@751 (18:01 UTC): Berlin Sun 20:01 · Sydney Mon 05:01 (+1 day)")
    desktop.keys("alt+m", "Prior")
    copied("Page Up a day later",
           "2027-03-29@751 (18:01 UTC): Berlin Mon 20:01 · Sydney Tue 05:01 (+1 day)")
    desktop.keys("alt+y")
    desktop.type("New York")
    desktop.keys("Return")
    copied("New York added", "2027-03-29@751 (18:01 UTC): Berlin Mon 20:01 · Sydney Tue "
           "05:01 (+1 day) · New York Mon 14:01")
    # From the list's first row, Down reaches Sydney.
    desktop.keys("alt+i", "Home", "Down", "Delete")
    copied("Sydney removed",
           "2027-03-29@751 (18:01 UTC): Berlin Mon 20:01 · New York Mon 14:01")
    # Told the count by someone who counts from Biel Mean Time.
    desktop.keys("alt+b")
    copied("Biel Mean Time chosen",
           "2027-03-29@751 BMT (17:01 UTC): Berlin Mon 19:01 · New York Mon 13:01")
    remind_me(desktop, process, program)
    desktop.activate(window)
    desktop.keys("Escape")
    try:
        status = process.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("Escape closes the Meet window, and tempelo --meet ends with it")
    require(status == 0, f"tempelo --meet ends with 0 as its window closes: {status}")
    kept = saved_location(store).get("meet", "")
    require("New York" in kept and "Sydney" not in kept and kept.startswith("Berlin"),
            f"the cities are kept for the next opening: meet={kept!r}")
    basis = saved_location(store).get("basis")
    require(basis == "BMT", f"the basis chosen is saved: basis={basis!r}")


def meet_window_ends(desktop, program):
    """The Meet window at the ends of the calendar: its steps stop at Berlin's
    last and first moments, each year written in four digits, and a long
    text typed by mistake leaves the window its width."""
    process = desktop.start([program, "--meet", "--city", "Berlin"])
    window = wait_for(lambda: desktop.windows(process.pid, MEET_TITLE), STARTUP_SECONDS,
                      "tempelo --meet opens the Meet window")[0]
    desktop.activate(window)

    def stepped(typed, key, expected):
        desktop.keys("alt+m", "ctrl+a")
        desktop.type(typed)
        desktop.keys(key, key, "alt+c")
        wait_for(lambda: desktop.clipboard() == expected, 5,
                 f"{key} twice from {typed} stops at the end: Alt+C puts {expected!r} on the "
                 f"clipboard (it holds {desktop.clipboard()!r})")
        print(f"ok: {key} from {typed}: {expected!r}", flush=True)

    last = "9999-12-31@958.33 (22:59 UTC): Berlin Fri 23:59"
    stepped("9999-12-31@999", "Up", last)
    stepped("9999-12-31@500", "Prior", last)
    # Berlin's clock stood 53 minutes 28 seconds ahead of UTC in year 1.
    first = "0000-12-31@962.88 (23:06 UTC): Berlin Mon 00:00"
    stepped("0001-01-01@-41", "Down", first)
    stepped("0001-01-01@000", "Next", first)

    width = desktop.client_size(window)[0]
    desktop.keys("alt+m", "ctrl+a")
    desktop.type("@" + "9" * 300)
    desktop.keys("alt+c")
    wait_for(lambda: desktop.clipboard() == first, 5, "a text that is no moment keeps the line")
    widened = desktop.client_size(window)[0]
    require(widened < 2 * width, f"300 digits typed leave the window its width: {widened} px, "
            f"from {width} px")
    desktop.keys("Escape")
    require(process.wait(10) == 0, "Escape closes the Meet window, and tempelo --meet with it")
def meet_planning(desktop, program):
    """The Meet window planning a meeting: F3 and Shift+F3 through the
    spans that suit Berlin and New York, read back through Copy; Escape in
    the city completion keeps the window; the width stays as moments are
    typed and cities added; Export... writes a file that calcurse imports."""
    store = os.path.join(desktop.config, STORE_NAME)
    with open(store, "w") as file:
        file.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")
    process = desktop.start([program, "--meet", "--at", "2027-03-29@100", "--city", "Berlin",
                             "--city", "New York"])

    def meet():
        if process.poll() is not None:
            raise Failure(f"tempelo --meet ended at start with status {process.returncode}")
        found = desktop.windows(process.pid, MEET_TITLE)
        return found[0] if found else None
    window = wait_for(meet, STARTUP_SECONDS, "tempelo --meet opens the Meet window")
    desktop.activate(window)

    def copied(what, expected):
        desktop.keys("alt+c")
        wait_for(lambda: desktop.clipboard() == expected, 5,
                 f"{what}: Alt+C puts {expected!r} on the clipboard (it holds "
                 f"{desktop.clipboard()!r})")
        print(f"ok: {what}: {expected!r}", flush=True)

    desktop.keys("F3")
    copied("F3, the next span that suits everyone",
           "2027-03-29@541.67 (13:00 UTC): Berlin Mon 15:00 · New York Mon 09:00")
    desktop.keys("F3")
    copied("F3 again, the next day's",
           "2027-03-30@541.67 (13:00 UTC): Berlin Tue 15:00 · New York Tue 09:00")
    desktop.keys("shift+F3")
    copied("Shift+F3, the one before",
           "2027-03-29@541.67 (13:00 UTC): Berlin Mon 15:00 · New York Mon 09:00")

    width = desktop.client_size(window)[0]
    for moment in ("@1", "2027-03-28 02:30", "25:00", "someday@750", "@32767", "friday@9999",
                   "9999-12-31 23:00", "2027-10-31 02:30:15", "@-32767", "2027-03-29@541.67"):
        desktop.keys("alt+m", "ctrl+a")
        desktop.type(moment)
    for city in ("Chatham", "Kathmandu", "Port Moresby", "Newfoundland", "Tokyo"):
        desktop.keys("alt+y", "ctrl+a")
        desktop.type(city)
        desktop.keys("Return")
    copied("five cities added", "2027-03-29@541.67 (13:00 UTC): Berlin Mon 15:00 · New York "
           "Mon 09:00 · Chatham Tue 02:45 (+1 day) · Kathmandu Mon 18:45 · Port Moresby Mon "
           "23:00 · Newfoundland Mon 10:30 · Tokyo Mon 22:00")
    require(desktop.client_size(window)[0] == width,
            f"the width stays {width} px after ten moments and five cities: "
            f"{desktop.client_size(window)[0]} px")

    # The completion list is a window of its own; Escape closes it, not
    # the Meet window.
    desktop.keys("alt+y", "ctrl+a")
    desktop.type("Ber")

    def popups():
        return desktop.run("xdotool", "search", "--all", "--onlyvisible", "--pid",
                           str(process.pid), "--name", "^$", may_fail=True).split()
    wait_for(lambda: popups(), 5, "typing Ber shows the completion list")
    desktop.keys("Escape")
    wait_for(lambda: not popups(), 5, "Escape closes the completion list")
    require(process.poll() is None and desktop.windows(process.pid, MEET_TITLE),
            "the Meet window stays after Escape in the completion")

    if shutil.which("calcurse"):
        target = os.path.join(desktop.home, "standup.ics")
        desktop.keys("alt+x")
        dialog = wait_for(lambda: (desktop.windows(process.pid, "Export the invitation (Tempelo)")
                                   or [None])[0], 10, "Export... opens its dialog")
        desktop.activate(dialog)
        desktop.keys("ctrl+a")
        desktop.type(target)
        desktop.keys("Return")
        wait_for(lambda: os.path.exists(target), 10, "the invitation is written")
        calendar = os.path.join(desktop.home, "calcurse")
        os.makedirs(calendar)
        imported = subprocess.run(["calcurse", "-D", calendar, "-i", target],
                                  env=dict(desktop.env, TZ="Asia/Kathmandu"),
                                  capture_output=True, text=True, timeout=30)
        require(imported.returncode == 0 and "1 app" in imported.stdout,
                f"calcurse imports it: {imported.returncode} {imported.stdout!r}")
        with open(os.path.join(calendar, "apts")) as apts:
            entry = apts.read()
        require(entry.startswith("03/29/2027 @ 18:45 -> 03/29/2027 @ 19:45"),
                f"calcurse in Kathmandu has it at 18:45 for an hour: {entry!r}")
    else:
        print("skipped: Export, calcurse is not installed (./test.sh installs it)")
    desktop.activate(window)
    desktop.keys("Escape")
    try:
        status = process.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("Escape closes the Meet window once no list is open")
    require(status == 0, f"tempelo --meet ends with 0: {status}")


def remind_me(desktop, process, program):
    """Alt+E sets a reminder for the moment shown, on the window's basis,
    with the text typed in its dialog; tempelo --reminders lists it."""
    desktop.keys("alt+e")
    wait_for(lambda: desktop.windows(process.pid, REMIND_TITLE), 5,
             "Alt+E asks for the reminder's text")
    desktop.type("Standup")
    desktop.keys("Return")
    wait_for(lambda: not desktop.windows(process.pid, REMIND_TITLE), 5,
             "Enter sets the reminder and closes its dialog")
    listed = desktop.run(program, "--reminders")
    expected = "2027-03-29T17:01:26.400Z\t751\tStandup"
    require(listed == expected, f"tempelo --reminders lists it: {listed!r}, not {expected!r}")
    print(f"ok: Remind me sets {expected!r}", flush=True)


def meet_reminder_fires(desktop, program):
    """A reminder set in the Meet window a few seconds ahead fires in the
    same run at its moment: the window is told at once, not at its next
    start. Without a session bus, it shows as the small box."""
    process = desktop.start([program, "--meet", "--city", "Berlin"])
    window = wait_for(lambda: desktop.windows(process.pid, MEET_TITLE), STARTUP_SECONDS,
                      "tempelo --meet opens the Meet window")[0]
    desktop.activate(window)
    # Room for the typing on a loaded machine: a moment passed is refused.
    ahead = datetime.now(ZoneInfo("Europe/Berlin")) + timedelta(seconds=10)
    desktop.keys("ctrl+a")
    desktop.type(ahead.strftime("%Y-%m-%d %H:%M:%S"))
    desktop.keys("alt+e")
    wait_for(lambda: desktop.windows(process.pid, REMIND_TITLE), 5,
             "Alt+E asks for the reminder's text")
    desktop.keys("Return")
    wait_for(lambda: desktop.windows(process.pid, REMINDER_TITLE), 30,
             "the reminder set in the Meet window shows at its moment")
    print("ok: the reminder set in the Meet window fires in the same run", flush=True)
    require(process.poll() is None, "tempelo --meet runs on after the reminder")


def meet_from_the_menu(desktop, program):
    """A right click on the main window offers Meet..., which opens the Meet
    window; Escape closes it and leaves the main window running, and the
    next Meet... shows the same window again, with the moment typed."""
    tempelo = Tempelo(desktop, program)

    def shown():
        return desktop.run("xdotool", "search", "--all", "--onlyvisible", "--pid",
                           str(tempelo.process.pid), "--classname", ".", may_fail=True).split()
    for turn in range(2):
        desktop.activate(tempelo.main)
        before = shown()
        desktop.run("xdotool", "mousemove", "--window", tempelo.main, "20", "20", "click", "3")
        wait_for(lambda: len(shown()) > len(before), 5, "the right click opens the context menu")
        desktop.keys("m")
        meet = wait_for(lambda: desktop.windows(tempelo.process.pid, MEET_TITLE),
                        STARTUP_SECONDS, "the context menu's Meet... opens the Meet window")
        require(len(meet) == 1, f"one Meet window: {meet}")
        desktop.activate(meet[0])
        if turn == 0:
            desktop.keys("ctrl+a")
            desktop.type("2027-03-28@750")
        else:
            desktop.keys("alt+c")
            wait_for(lambda: desktop.clipboard().startswith("2027-03-28@750 (18:00 UTC): Berlin"),
                     5, "the second Meet... shows the same window, with the moment typed "
                     f"(the line copied is {desktop.clipboard()!r})")
        desktop.keys("Escape")
        wait_for(lambda: not desktop.windows(tempelo.process.pid, MEET_TITLE), 5,
                 "Escape closes the Meet window")
        require(tempelo.process.poll() is None, "the main window runs on after the Meet window")
    require(tempelo.exit() == 0, "Alt+X ends the program")


PARTS = ("first_start", "saved_berlin", "task_bar", "meet_window", "meet_window_ends",
         "meet_reminder_fires", "meet_from_the_menu", "main_window_above_setup", "meet_planning")


def realwindow():
    if len(sys.argv) not in (2, 3):
        print("usage: realwindow.py PATH_TO_TEMPELO [OUTPUT_FOLDER] [--part PART]...",
              file=sys.stderr)
        return 2
    program = sys.argv[1]
    output = sys.argv[2] if len(sys.argv) == 3 else None
    status = missing_tools_status(DrivenDesktop.missing_tools())
    if status is not None:
        return status

    scenarios = {"first_start": first_start, "saved_berlin": saved_berlin,
                 "task_bar": task_bar(output), "meet_window": meet_window,
                 "meet_window_ends": meet_window_ends,
                 "meet_reminder_fires": meet_reminder_fires,
                 "meet_from_the_menu": meet_from_the_menu,
                 "main_window_above_setup": main_window_above_setup,
                 "meet_planning": meet_planning}
    # A termination signal ends the test through the same cleanup as a failure.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    for name in chosen(PARTS):
        with tempfile.TemporaryDirectory(prefix=f"tempelo-realwindow-{name}-") as scratch:
            run_on_desktop(DrivenDesktop(scratch), (scenarios[name],), program)


if __name__ == "__main__":
    main(realwindow, PARTS)
