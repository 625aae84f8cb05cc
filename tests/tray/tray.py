#!/usr/bin/env python3
"""The program's item in real panels' trays.

    tray.py PROGRAM OUTPUT_FOLDER REFERENCE_ICON
            [--part waybar|waybar_dark|trayer|trayer_without_bus|trayer_bus_then_none|
             trayer_none_then_bus|xfce|xfce_dark|xfce27|xfce27_192dpi|late|
             late_trayer|hung_watcher]...

waybar: waybar's tray module, a StatusNotifierItem host, on a headless sway
with a session bus of the test's own. `tempelo --tray` for a saved Berlin
(the computer's time zone Europe/Berlin) puts its item there with its window
hidden; over the bus, as the panel reads it, the item has its title,
status, a tooltip naming the count, Berlin and the local time (and beneath
it the count on Biel Mean Time alone), and
an icon at every size of 16 to 64 pixels, and the panel's reads do not
wake the program's main thread. The screenshot shows in the panel the
icon for the count this test works out from the zone's rules, drawn apart
from the program by REFERENCE_ICON; after the next change of the count
come a NewIcon signal, the new count in the tooltip and the new count's
icon in the panel. The menu's
"Meet..." opens the Meet window, "Setup..." the setup window, "Start at
login" writes and removes the autostart entry, "Count from Biel Mean Time"
is checked, saved and named in the tooltip, a click shows and hides the
window, a second start shows
the window and ends with 0 and "Exit" ends the program with 0.

waybar_dark: the same panel with a dark background (#222): the item's
icon there is the reference's too, and though the desktop's text is black
a tenth of its ink and more stands out from the panel, as on the light
one.

trayer: trayer's XEmbed tray on Xvfb; the item's window there shows the
icon the reference draws for the count at the window's size, and the main
window stays hidden. trayer_without_bus: the same on a desktop without a
session bus, where a second start shows the running one's window and ends
with 0. trayer_bus_then_none, trayer_none_then_bus: on a desktop with a
session bus, one start with the bus and one without it (a program started
with DBUS_SESSION_BUS_ADDRESS=disabled:), in either order: the second one
finds the first by its lock, shows its window and ends with 0.

xfce, xfce_dark: xfce4-panel's tray (StatusNotifierItem) on Xvfb, light
and dark: the icon it shows, scaled by the panel to its tray's size, stands
out from the panel as on waybar. xfce27, xfce27_192dpi: the panel at 27
pixels, at 96 dpi and at 192 (54 pixels of the screen): three digits stand
three fifths of its height and more.

hung_watcher: trayer's XEmbed tray, while a panel that holds the watcher's
name on the bus never answers (tempelo-test-silent-watcher, beside
REFERENCE_ICON): the program's main thread answers calls to it at once
all the while, the item is in trayer's tray within a few seconds of the
start and a second start is answered at once; once the silent panel has
gone, a click on the item hides the window and another shows it.

late, late_trayer: no panel at the start: the window shows and one line
on standard error says why; waybar (or trayer) started 5 s later gets the
item, and the window goes.

The screenshots are saved in OUTPUT_FOLDER as tray-NAME*.png. Exit status 0
when every check holds, 1 at the first one that does not, 77 (skipped)
where the panel cannot be run here.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "support"), os.path.join(HERE, "..", "statusbars")]
from checks import SKIPPED, Failure, chosen, main, passed, require  # noqa: E402
from desktop import (STARTUP_SECONDS, die_with_this_test, missing_tools_status,  # noqa: E402
                     run_on_desktop, wait_for)
from item import Bus, Item, argb_picture  # noqa: E402
from panels import (BACKGROUND, ICON_SIZE, PANEL_HEIGHT, DarkWaybarTray,  # noqa: E402
                    DarkXfcePanelTray, SmallXfcePanelTray, SmallXfcePanelTrayAtTwiceTheDensity,
                    TrayerTray, TrayerWithoutBus, WaybarTray, XfcePanelTray)
from program import (DIALOG_TITLE, PROGRAM_TITLE, STORE_NAME,  # noqa: E402
                     count_in_time_zone, main_thread_switches)

ZONE_NAME, OFFSET = "Europe/Berlin", 60
SETTINGS = "[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n"
# A count lasts 86.4 s; the rest is room for a loaded machine.
CHANGE_SECONDS = 120
NO_TRAY_LINE = "tempelo: no panel with a tray yet; the window shows until one appears."
# The longest a start may take to put its item in an XEmbed tray while a
# panel that never answers holds the watcher's name: the item asks the
# watcher for 5 s at most, and the rest is room for a loaded machine.
HUNG_WATCHER_SECONDS = 12
# How long the item waits for the watcher's answer.
LOOK_SECONDS = 5
# The longest a call to the program's main thread may take to be answered,
# a gdbus started for it included, on a loaded machine.
ANSWER_SECONDS = 2
PROGRAM_SERVICE, PROGRAM_PATH = "org.brennaforge.tempelo", "/org/brennaforge/tempelo"
INTROSPECT = "org.freedesktop.DBus.Introspectable.Introspect"
# How long after the program the late panel starts.
LATE_SECONDS = 5
# The text's colour of a desktop without a theme, which the digits take.
TEXT_COLOUR = "#000000"
# What the main window's title holds, whatever the count.
MAIN_WINDOW = f"({PROGRAM_TITLE})"
# Reads of the item's icon and tooltip, as a panel makes at each change.
PANEL_READS = 10


def count_now():
    return count_in_time_zone(time.time(), ZONE_NAME, OFFSET)


def ink(picture, top, bottom, background=BACKGROUND):
    """The smallest box holding every pixel between the rows that is not
    the panel's background, or None."""
    found = None
    background = bytes(background)
    for y in range(top, bottom):
        row = picture.rows[y]
        xs = [x for x in range(picture.width) if row[3 * x:3 * x + 3] != background]
        if xs:
            box = [min(xs), y, max(xs) + 1, y + 1]
            found = box if found is None else [min(found[0], box[0]), found[1],
                                               max(found[2], box[2]), y + 1]
    return tuple(found) if found else None


def lightness(colour):
    """A pixel's lightness, 0 to 255, weighted as the eye sees it."""
    red, green, blue = colour
    return (red * 11 + green * 16 + blue * 5) // 32


def standing_out(picture, background):
    """The share of the picture's pixels whose lightness stands at least
    half the scale apart from the background's: digits read at a glance,
    where anti-aliased edges alone would not."""
    behind = lightness(background)
    pixels = [tuple(row[x:x + 3]) for row in picture.rows for x in range(0, len(row), 3)]
    return sum(abs(lightness(pixel) - behind) >= 128 for pixel in pixels) / len(pixels)


def near(one, other, tolerance=2):
    """Whether two pictures have the same size and each sample within the
    tolerance of the other's: the panel lays the icon over its background
    with its own rounding."""
    if (one.width, one.height) != (other.width, other.height):
        return False
    return all(abs(a - b) <= tolerance for row, other_row in zip(one.rows, other.rows)
               for a, b in zip(row, other_row))


class TrayTest:
    def __init__(self, desktop, program, output, reference_tool):
        self.desktop = desktop
        self.program = program
        self.output = output
        self.reference_tool = reference_tool
        self.silent_watcher_tool = os.path.join(os.path.dirname(reference_tool),
                                                "tempelo-test-silent-watcher")
        self.references = {}
        self.bus = Bus(desktop.env)
        self.errors = os.path.join(desktop.scratch, "program-errors.txt")
        self.process = None
        self.last_shot = self.last_reference = None
        # Whether the program started next is on the desktop's session bus.
        self.program_on_bus = True

    def prepare(self):
        with open(os.path.join(self.desktop.config, STORE_NAME), "w") as store:
            store.write(SETTINGS)
        self.desktop.env["TZ"] = ZONE_NAME

    def start_program(self):
        self.process = self.started([self.program, "--tray"], stderr=self.errors,
                                    env=self.program_env())

    def program_env(self):
        env = self.desktop.program_env()
        # Under the sanitizers: Mesa's EGL driver, which Qt's Wayland plugin
        # loads, has no frame pointers, so the quick unwinder loses the
        # stack of what it keeps and the leak's library cannot be named to
        # forgive it; the slow one walks through.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        if not self.program_on_bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        return env

    def started(self, command, env=None, stdout=None, stderr=None):
        """A process on the desktop whose output goes to the files named, and
        the rest to the desktop's log; the desktop ends it at the close."""
        log = self.desktop.log
        process = subprocess.Popen(command, env=env or self.desktop.env,
                                   stdin=subprocess.DEVNULL,
                                   stdout=open(stdout, "w") if stdout else log,
                                   stderr=open(stderr, "w") if stderr else log,
                                   preexec_fn=die_with_this_test)
        self.desktop.processes.append(process)
        return process

    def error_output(self):
        with open(self.errors) as errors:
            return errors.read()

    def item(self):
        items = wait_for(self.bus.items, STARTUP_SECONDS, "the panel holds an item")
        require(len(items) == 1, f"the panel holds one item: {items}")
        return Item(self.bus, *items[0])

    def save(self, picture, name):
        path = os.path.join(self.output, f"tray-{name}.png")
        picture.save_png(path)
        print(f"screenshot: {path}", flush=True)

    def reference(self, count, width=ICON_SIZE, height=ICON_SIZE, background=None):
        """The icon for the count at the size given (the panel's), drawn by
        the reference tool and laid over the panel's background."""
        background = background or self.desktop.background
        key = (count, width, height, tuple(background))
        if key not in self.references:
            drawn = subprocess.run([self.reference_tool, str(count), f"{width}x{height}",
                                    TEXT_COLOUR],
                                   env=dict(self.desktop.env, QT_QPA_PLATFORM="offscreen"),
                                   capture_output=True, timeout=STARTUP_SECONDS, check=True)
            self.references[key] = argb_picture(width, height, drawn.stdout, background)
        return self.references[key]

    def wait_for_shown(self, name, shown, what):
        """Waits until shown() finds the icon of the count now in the panel,
        and gives what it found; a failure leaves the screenshot and the
        reference beside it."""
        try:
            return wait_for(shown, STARTUP_SECONDS, what, lambda: time.sleep(0.5))
        except Failure:
            self.save(self.last_shot, f"{name}-failed")
            if self.last_reference:
                self.save(self.last_reference, f"{name}-failed-reference")
            raise

    def wait_for_icon(self, name, unlike=None):
        """(its pixels, the count) of the icon in waybar's tray."""
        return self.wait_for_shown(name, lambda: self.shown_icon(unlike),
                                   "the panel shows the icon of the count now")

    def wait_for_xembed_icon(self, name):
        """The count of the icon in trayer's tray."""
        return self.wait_for_shown(name, self.shown_xembed_icon,
                                   "trayer's tray shows the icon of the count now")

    def shown_xembed_icon(self):
        """The count whose icon fills the item's window in trayer's tray, as
        the reference draws it at the window's size, else None."""
        tree = self.desktop.run("xwininfo", "-root", "-tree", may_fail=True)
        # The item's window, a child of trayer's, is named for the program.
        found = re.search(r'"tempelo": \("tempelo" "tempelo"\)\s+(\d+)x(\d+)\S*'
                          r'\s+\+(-?\d+)\+(-?\d+)', tree)
        if not found:
            return None
        width, height, left, top = map(int, found.groups())
        before = count_now()
        picture = self.desktop.screenshot()
        after = count_now()
        self.last_shot = picture
        # trayer tints its own background; its right end is free of items.
        background = picture.pixel(self.desktop.PANEL_WIDTH - 2, PANEL_HEIGHT // 2)
        shown = picture.crop((left, top, left + width, top + height))
        for count in dict.fromkeys((before, after)):
            self.last_reference = self.reference(count, width, height, background)
            if near(shown, self.last_reference):
                return count
        return None

    def shown_icon(self, unlike=None):
        """(the icon's pixels in the panel, its count) where they are the
        reference's for the count of the moment of the screenshot (and not
        those of unlike), else None."""
        before = count_now()
        picture = self.desktop.screenshot()
        after = count_now()
        self.last_shot = picture
        box = ink(picture, 0, PANEL_HEIGHT, self.desktop.background)
        if box is None:
            return None
        shown = picture.crop(box)
        for count in dict.fromkeys((before, after)):
            reference = self.reference(count)
            self.last_reference = reference
            reference_box = ink(reference, 0, reference.height, self.desktop.background)
            if (reference_box and near(shown, reference.crop(reference_box))
                    and shown != unlike):
                return shown, count
        return None


def item_appears(desktop, test):
    desktop.start_panel()
    wait_for(test.bus.host_registered, STARTUP_SECONDS, "the panel's tray is on the bus")
    test.start_program()
    test.item_now = test.item()
    passed(f"the item is on the bus as {test.item_now.name}{test.item_now.path}")


def reads_as_a_panel_does(desktop, test):
    item = test.item_now
    require(item.text("Title") == "Tempelo", f"Title {item.text('Title')!r}")
    require(item.text("Status") == "Active", f"Status {item.text('Status')!r}")
    before = count_now()
    title, text = item.tooltip()
    after = count_now()
    # The minutes the count spans, without seconds a panel would show late.
    minutes = r"\d\d:\d\d(\u2013\d\d:\d\d)?"
    found = re.fullmatch(rf"(-?\d+) beats in Berlin, {minutes}", title)
    require(found and int(found.group(1)) in {before, after}
            and re.fullmatch(r"Biel Mean Time @-?\d+", text),
            f"the tooltip {title!r}, {text!r} names the count {before}, the city and the local"
            " time in the title, and beneath it only the count on Biel Mean Time")
    sizes = item.pixmaps()
    require({16, 22, 24, 32, 48, 64} <= set(sizes),
            f"IconPixmap has the icon at 16 to 64 pixels: {sorted(sizes)}")
    for size, picture in sorted(sizes.items()):
        box = ink(picture, 0, picture.height)
        require(box and (box[3] - box[1]) >= size // 2,
                f"at {size} pixels the digits stand {box and box[3] - box[1]} pixels tall")
    require(not desktop.window_shown(MAIN_WINDOW), "the main window is hidden")


def panel_reads_leave_the_program_asleep(desktop, test):
    # Between two changes of the count, which wake the program anyway: a
    # change comes every 86.4 s, so the second try is clear of one.
    for _ in range(2):
        count, (before, _) = count_now(), main_thread_switches(test.process.pid)
        for _ in range(PANEL_READS):
            test.item_now.pixmaps()
            test.item_now.tooltip()
        woken = main_thread_switches(test.process.pid)[0] - before
        if count_now() == count:
            break
    # Each read waking it would be ten wakes at least; the room above none
    # is for a stray wake of the toolkit's own.
    require(woken <= 3, f"{PANEL_READS} reads of the icon and the tooltip woke the program's"
            f" main thread {woken} times")


def panel_shows_the_icon(desktop, test):
    test.first, count = test.wait_for_icon(desktop.name)
    test.save(test.last_shot, desktop.name)
    test.save(test.reference(count), f"{desktop.name}-reference")
    passed(f"the panel shows the {ICON_SIZE}-pixel icon for {count} as the reference draws it,"
           f" {test.first.width}x{test.first.height} pixels of ink")
    # On a dark panel as on a light one, though the desktop's text is black.
    share = standing_out(test.first, desktop.background)
    require(share >= 0.1, f"{share:.0%} of the icon's ink stands out from the panel")


def follows_the_change(desktop, test):
    monitor_log = os.path.join(desktop.scratch, "monitor.txt")
    monitor = test.started(["gdbus", "monitor", "--session", "--dest", test.item_now.name],
                           stdout=monitor_log)
    time.sleep(1)  # the monitor's match rules are in place once it prints nothing for a second
    first = count_now()
    wait_for(lambda: count_now() != first, CHANGE_SECONDS, "the count changes")
    changed = count_now()
    wait_for(lambda: "NewIcon" in open(monitor_log).read(), 10,
             "the item signals NewIcon at the change")
    passed(f"NewIcon came at the change from {first} to {changed}")
    title, _ = test.item_now.tooltip()
    require(title.split(" beats in ")[0] in {f"{changed}", f"{count_now()}"},
            f"the tooltip names the new count: {title!r}")
    _, shown = test.wait_for_icon(f"{desktop.name}-after-change", unlike=test.first)
    test.save(test.last_shot, f"{desktop.name}-after-change")
    test.save(test.reference(shown), f"{desktop.name}-after-change-reference")
    passed(f"the panel shows the icon for {shown} as the reference draws it")
    monitor.terminate()


def toggle_state(item, label):
    """The check mark of the menu's entry with that label as the panel
    reads it: 1 checked, 0 not, None for an entry without one."""
    _, entries, layout = item.menu()
    for entry_id, properties in re.findall(r"\((\d+), \{([^}]*)\}", layout):
        if int(entry_id) == entries.get(label):
            found = re.search(r"'toggle-state': <(-?\d+)>", properties)
            return int(found.group(1)) if found else None
    return None


def menu_works(desktop, test):
    item = test.item_now
    _, entries, layout = item.menu()
    require(["Show Tempelo", "Meet...", "Setup...", "Reminders", "No reminders", "Add...",
             "Start at login", "Count from Biel Mean Time", "Chime every hundred beats",
             "Exit"] ==
            [label for label in entries if label], f"the menu holds {list(entries)}")
    require(layout.count("'toggle-type': <'checkmark'>") == 3,
            "Start at login, Count from Biel Mean Time and Chime every hundred beats have a "
            "check mark")
    entry = os.path.join(desktop.config, "autostart", "tempelo.desktop")
    item.click("Start at login")
    wait_for(lambda: os.path.exists(entry), 10, "Start at login writes the autostart entry")
    with open(entry) as file:
        text = file.read()
    require("\nExec=tempelo --tray\n" in text and text.startswith("[Desktop Entry]\n"),
            "the entry starts tempelo --tray")
    # The menu the panel reads is renewed just after the entry is written.
    wait_for(lambda: toggle_state(item, "Start at login") == 1, 10, "Start at login is checked")
    item.click("Start at login")
    wait_for(lambda: not os.path.exists(entry), 10, "Start at login again removes the entry")
    # An entry removed by hand: the menu is checked afresh as it opens.
    item.click("Start at login")
    wait_for(lambda: toggle_state(item, "Start at login") == 1, 10, "Start at login is checked")
    os.remove(entry)
    path, _, _ = item.menu()
    opened = test.bus.call(item.name, path, "com.canonical.dbusmenu.AboutToShow", "0")
    require(opened == "(true,)" and toggle_state(item, "Start at login") == 0,
            f"the menu opens unchecked once the entry is gone by hand (AboutToShow {opened})")
    # The basis: checked, saved, and the tooltip gives UTC's count beside.
    item.click("Count from Biel Mean Time")
    wait_for(lambda: toggle_state(item, "Count from Biel Mean Time") == 1, 10,
             "Count from Biel Mean Time is checked")
    store = os.path.join(desktop.config, "Brennaforge.conf")
    wait_for(lambda: "basis=BMT" in open(store).read(), 10, "the basis BMT is saved")
    wait_for(lambda: item.tooltip()[1].startswith("UTC @"), 10,
             "the tooltip gives the count on UTC beside Biel Mean Time's")
    item.click("Count from Biel Mean Time")
    wait_for(lambda: toggle_state(item, "Count from Biel Mean Time") == 0, 10,
             "Count from Biel Mean Time is unchecked again")
    wait_for(lambda: item.tooltip()[1].startswith("Biel Mean Time @"), 10,
             "the tooltip gives the count on Biel Mean Time again")
    item.click("Setup...")
    wait_for(lambda: desktop.window_shown(DIALOG_TITLE), STARTUP_SECONDS,
             "Setup... opens the setup window")
    passed("Setup... opened the setup window")
    item.click("Meet...")
    wait_for(lambda: desktop.window_shown("Meet (Tempelo)"), STARTUP_SECONDS,
             "Meet... opens the Meet window")
    passed("Meet... opened the Meet window")
    item.activate()
    wait_for(lambda: desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
             "a click on the item shows the main window")
    wait_for(lambda: "Hide Tempelo" in item.menu()[1], 10, "the menu now offers Hide Tempelo")
    item.activate()
    wait_for(lambda: not desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
             "a second click hides it")
    # The menu's reader in waybar complains of every answer it cannot use
    # (and, once the program ends, of the reads it had under way).
    desktop.log.flush()
    with open(desktop.log.name) as log:
        complaints = [line for line in log if "LIBDBUSMENU" in line]
    require(not complaints, f"the panel read the menu without a complaint: {complaints[:3]}")


def second_start_shows_the_window(desktop, test):
    second = subprocess.run([test.program, "--tray"], env=test.program_env(),
                            capture_output=True, text=True, timeout=STARTUP_SECONDS)
    require(second.returncode == 0, f"a second start ends with 0 ({second.returncode},"
            f" {second.stderr.strip()!r})")
    wait_for(lambda: desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
             "the running one shows its window")
    require(len(test.bus.items()) == 1, "the panel still holds one item")


def second_start_finds_it_by_its_lock(desktop, test):
    second = subprocess.run([test.program, "--tray"], env=test.program_env(),
                            capture_output=True, text=True, timeout=STARTUP_SECONDS)
    require(second.returncode == 0 and second.stderr == "",
            f"a second start ends with 0 and says nothing ({second.returncode},"
            f" {second.stderr.strip()!r})")
    wait_for(lambda: desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
             "the running one shows its window")
    require(test.process.poll() is None, "the running one still runs")


def first_start_without_the_bus(desktop, test):
    test.program_on_bus = False
    xembed_item_appears(desktop, test)
    test.program_on_bus = True


def second_start_without_the_bus(desktop, test):
    test.program_on_bus = False
    second_start_finds_it_by_its_lock(desktop, test)


def exit_ends_it(desktop, test):
    test.item_now.click("Exit")
    status = test.process.wait(STARTUP_SECONDS)
    require(status == 0, f"Exit ends the program with status {status}")
    errors = test.error_output()
    require(errors == "", f"the program wrote nothing to its error output: {errors!r}")


def no_tray_at_start(desktop, test):
    test.start_program()
    wait_for(lambda: desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
             "without a tray the main window shows")
    wait_for(lambda: NO_TRAY_LINE in test.error_output(), STARTUP_SECONDS,
             "one line on standard error says why")
    require(test.error_output() == NO_TRAY_LINE + "\n", "and nothing else")
    time.sleep(LATE_SECONDS)  # a panel that starts later, as one does at login
    desktop.start_panel()
    if isinstance(desktop, TrayerTray):
        wait_for(lambda: not desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
                 "the window goes once the item is in the panel")
        count = test.wait_for_xembed_icon(f"late-{desktop.name}")
        test.save(test.last_shot.crop((0, 0, desktop.PANEL_WIDTH, PANEL_HEIGHT)),
                  f"late-{desktop.name}")
        passed(f"trayer started later shows the icon for {count} as the reference draws it")
        return
    test.item_now = test.item()
    passed("the panel started later holds the item")
    _, count = test.wait_for_icon("late")
    test.save(test.last_shot, "late")
    passed(f"the panel started later shows the icon for {count} as the reference draws it")
    wait_for(lambda: not desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
             "the window goes once the item is in the panel")


def xembed_item_appears(desktop, test):
    desktop.start_panel()
    # trayer takes the tray's selection before it maps its panel.
    wait_for(lambda: desktop.run("xdotool", "search", "--onlyvisible", "--class", "trayer",
                                 may_fail=True),
             STARTUP_SECONDS, "trayer shows its panel")
    test.start_program()
    count = test.wait_for_xembed_icon(desktop.name)
    test.save(test.last_shot.crop((0, 0, desktop.PANEL_WIDTH, PANEL_HEIGHT)), desktop.name)
    test.save(test.last_reference, f"{desktop.name}-reference")
    passed(f"trayer shows the icon for {count} as the reference draws it")
    require(not desktop.window_shown(MAIN_WINDOW), "the main window is hidden")
    errors = test.error_output()
    require(errors == "", f"the program wrote nothing to its error output: {errors!r}")


def hung_watcher_holds_nothing_up(desktop, test):
    desktop.start_panel()
    wait_for(lambda: desktop.run("xdotool", "search", "--onlyvisible", "--class", "trayer",
                                 may_fail=True),
             STARTUP_SECONDS, "trayer shows its panel")
    holding = os.path.join(desktop.scratch, "silent-watcher.txt")
    silent = test.started([test.silent_watcher_tool], stdout=holding)
    wait_for(lambda: "holding" in open(holding).read(), STARTUP_SECONDS,
             "a silent panel holds the watcher's name")
    started = time.monotonic()
    test.start_program()
    wait_for(lambda: test.bus.call(PROGRAM_SERVICE, PROGRAM_PATH, INTROSPECT, may_fail=True),
             STARTUP_SECONDS, "the program is on the bus")
    # Until the item is in the tray, the program's main thread, which
    # answers calls to its object, answers at once: nothing there waits on
    # the silent panel.
    slowest = 0
    while time.monotonic() - started < LOOK_SECONDS + 2:
        asked = time.monotonic()
        test.bus.call(PROGRAM_SERVICE, PROGRAM_PATH, INTROSPECT)
        slowest = max(slowest, time.monotonic() - asked)
        time.sleep(0.2)
    print(f"measured: the main thread's slowest answer {slowest * 1000:.0f} ms (with gdbus's"
          " own start)", flush=True)
    require(slowest <= ANSWER_SECONDS, f"the main thread answered within {slowest:.1f} s")
    count = test.wait_for_xembed_icon("hung-watcher")
    taken = time.monotonic() - started
    test.save(test.last_shot.crop((0, 0, desktop.PANEL_WIDTH, PANEL_HEIGHT)), "hung-watcher")
    print(f"measured: the item in trayer's tray {taken:.1f} s after the start", flush=True)
    require(taken <= HUNG_WATCHER_SECONDS, f"with a panel that never answers, the item is in"
            f" trayer's tray {taken:.1f} s after the start")
    passed(f"trayer shows the icon for {count} as the reference draws it")
    require(not desktop.window_shown(MAIN_WINDOW), "the main window is hidden")
    started = time.monotonic()
    second = subprocess.run([test.program, "--tray"], env=test.program_env(),
                            capture_output=True, text=True, timeout=STARTUP_SECONDS)
    taken = time.monotonic() - started
    require(second.returncode == 0 and taken <= HUNG_WATCHER_SECONDS,
            f"a second start ends with 0 after {taken:.1f} s ({second.returncode},"
            f" {second.stderr.strip()!r})")
    wait_for(lambda: desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
             "the running one shows its window")
    # The silent panel goes; the item in trayer's tray still works.
    silent.terminate()
    silent.wait(STARTUP_SECONDS)
    click_the_xembed_item(desktop)
    wait_for(lambda: not desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
             "a click on the item hides the window")
    click_the_xembed_item(desktop)
    wait_for(lambda: desktop.window_shown(MAIN_WINDOW), STARTUP_SECONDS,
             "a second click shows it again")
    errors = test.error_output()
    require(errors == "", f"the program wrote nothing to its error output: {errors!r}")


def click_the_xembed_item(desktop):
    tree = desktop.run("xwininfo", "-root", "-tree")
    found = re.search(r'"tempelo": \("tempelo" "tempelo"\)\s+(\d+)x(\d+)\S*'
                      r'\s+\+(-?\d+)\+(-?\d+)', tree)
    require(found, "the item's window is in trayer's tray")
    width, height, left, top = map(int, found.groups())
    desktop.run("xdotool", "mousemove", str(left + width // 2), str(top + height // 2),
                "click", "1")


def xfce_shows_the_icon(desktop, test):
    desktop.start_panel()
    wait_for(test.bus.host_registered, STARTUP_SECONDS, "the panel's tray is on the bus")
    test.start_program()
    test.item_now = test.item()
    passed(f"the item is on the bus as {test.item_now.name}{test.item_now.path}")
    # The panel scales the item's pixmap to its tray's icon size, so the
    # icon is not the reference's pixel for pixel: it is found as the ink
    # on the panel, whose colour its right end shows.
    size = desktop.PANEL_SIZE * desktop.SCALE

    def shown():
        picture = desktop.screenshot()
        test.last_shot = picture.crop((0, 0, 240, size))
        background = picture.pixel(picture.width - 2, size // 2)
        box = ink(test.last_shot, 0, size, background)
        return box and box[3] - box[1] >= size // 3 and (test.last_shot.crop(box), background)
    try:
        icon, background = wait_for(shown, STARTUP_SECONDS, "the panel shows the item's icon",
                                    lambda: time.sleep(0.5))
    finally:
        if test.last_shot:
            test.save(test.last_shot, desktop.name)
    require(background == desktop.background, f"the panel's background is {background}")
    print(f"measured: the digits stand {icon.height} of the panel's {size} pixels", flush=True)
    require(icon.height * 5 >= size * desktop.DIGITS_FIFTHS,
            f"the digits stand {icon.height} of the panel's {size} pixels")
    share = standing_out(icon, background)
    require(share >= 0.1, f"{share:.0%} of the icon's {icon.width}x{icon.height} pixels of ink"
            " stand out from the panel")
    require(not desktop.window_shown(MAIN_WINDOW), "the main window is hidden")


SCENARIOS = {
    "waybar": (WaybarTray, [item_appears, reads_as_a_panel_does,
                            panel_reads_leave_the_program_asleep, panel_shows_the_icon,
                            follows_the_change, menu_works, second_start_shows_the_window,
                            exit_ends_it]),
    "waybar_dark": (DarkWaybarTray, [item_appears, panel_shows_the_icon, exit_ends_it]),
    "trayer": (TrayerTray, [xembed_item_appears]),
    "trayer_without_bus": (TrayerWithoutBus, [xembed_item_appears,
                                              second_start_finds_it_by_its_lock]),
    "trayer_bus_then_none": (TrayerTray, [xembed_item_appears, second_start_without_the_bus]),
    "trayer_none_then_bus": (TrayerTray, [first_start_without_the_bus,
                                          second_start_finds_it_by_its_lock]),
    "xfce": (XfcePanelTray, [xfce_shows_the_icon, exit_ends_it]),
    "xfce_dark": (DarkXfcePanelTray, [xfce_shows_the_icon, exit_ends_it]),
    "xfce27": (SmallXfcePanelTray, [xfce_shows_the_icon, exit_ends_it]),
    "xfce27_192dpi": (SmallXfcePanelTrayAtTwiceTheDensity, [xfce_shows_the_icon, exit_ends_it]),
    "late": (WaybarTray, [no_tray_at_start]),
    "late_trayer": (TrayerTray, [no_tray_at_start]),
    "hung_watcher": (TrayerTray, [hung_watcher_holds_nothing_up]),
}


def tray():
    if len(sys.argv) != 4:
        print(f"usage: tray.py PROGRAM OUTPUT_FOLDER REFERENCE_ICON "
              f"[--part {'|'.join(SCENARIOS)}]...", file=sys.stderr)
        return 2
    program, output, reference_tool = sys.argv[1:]
    names = chosen(SCENARIOS)
    kinds = {SCENARIOS[name][0] for name in names}
    status = missing_tools_status({tool: package for kind in kinds
                                   for tool, package in kind.missing_tools().items()})
    if status is not None:
        return status
    if WaybarTray in kinds and os.geteuid() == 0 and subprocess.run(
            ["unshare", "--user", "--map-user=1000", "--map-group=1000", "true"],
            capture_output=True).returncode != 0:
        print("skipped: sway does not run as root, and no user namespace can be made here")
        return SKIPPED
    os.makedirs(output, exist_ok=True)
    for name in names:
        in_panel(name, program, output, reference_tool)


def in_panel(name, program, output, reference_tool):
    kind, scenarios = SCENARIOS[name]
    with tempfile.TemporaryDirectory(prefix=f"tempelo-tray-{name}-") as scratch:
        desktop = kind(scratch)
        test = TrayTest(desktop, os.path.abspath(program), output,
                        os.path.abspath(reference_tool))
        test.prepare()
        run_on_desktop(desktop, scenarios, test)


if __name__ == "__main__":
    main(tray, SCENARIOS)
