"""The program's tray item as a panel reads it over the session bus, with
gdbus: the StatusNotifierWatcher's list of items, the item's properties and
signals, and its menu (com.canonical.dbusmenu)."""

import re
import subprocess

from checks import Failure
from desktop import STARTUP_SECONDS
from panels import BACKGROUND
from pictures import Picture

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"


class Bus:
    def __init__(self, env):
        self.env = env

    def call(self, destination, path, method, *arguments, may_fail=False):
        command = ["gdbus", "call", "--session", "--dest", destination, "--object-path", path,
                   "--method", method, "--", *arguments]
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                timeout=STARTUP_SECONDS)
        if result.returncode != 0 and not may_fail:
            raise Failure(f"{' '.join(command[3:])} failed: {result.stderr.strip()}")
        return result.stdout.strip() if result.returncode == 0 else None

    def property(self, destination, path, interface, name, may_fail=False):
        return self.call(destination, path, "org.freedesktop.DBus.Properties.Get", interface,
                         name, may_fail=may_fail)

    def items(self):
        """(bus name, path) of each item the panel's watcher holds."""
        held = self.property(WATCHER, "/StatusNotifierWatcher", WATCHER,
                             "RegisteredStatusNotifierItems", may_fail=True)
        return [(name, "/" + path) for name, path in
                re.findall(r"'([^'/]+)/([^']*)'", held or "")]

    def host_registered(self):
        return "true" in (self.property(WATCHER, "/StatusNotifierWatcher", WATCHER,
                                        "IsStatusNotifierHostRegistered", may_fail=True) or "")


class Item:
    def __init__(self, bus, name, path):
        self.bus = bus
        self.name = name
        self.path = path

    def text(self, property_name):
        """A property of text, as the panel reads it."""
        value = self.bus.property(self.name, self.path, ITEM, property_name)
        found = re.match(r"\(<(?:objectpath )?'(.*)'>,\)$", value, re.S)
        if not found:
            raise Failure(f"{property_name} is no text: {value[:200]}")
        return found.group(1)

    def tooltip(self):
        """(title, text) of the ToolTip (icon name, pixmaps, title, text)."""
        value = self.bus.property(self.name, self.path, ITEM, "ToolTip")
        found = re.search(r"'((?:[^'\\]|\\.)*)', '((?:[^'\\]|\\.)*)'\)>,\)$", value, re.S)
        if not found:
            raise Failure(f"the ToolTip is not (name, pixmaps, title, text): {value[:300]}")
        # gdbus writes escapes and, as they are, the characters beyond
        # ASCII (the tooltip's dash, a city's accents): these become escapes
        # too, so that all of them read back as the characters they were.
        return tuple(part.encode("latin-1", "backslashreplace").decode("unicode_escape")
                     for part in found.groups())

    def pixmaps(self):
        """{size: Picture over the panel's background} of IconPixmap, each
        checked to hold its width times height ARGB pixels."""
        value = self.bus.property(self.name, self.path, ITEM, "IconPixmap")
        found = {}
        for width, height, data in re.findall(r"\((\d+), (\d+), \[([^\]]*)\]\)", value):
            width, height = int(width), int(height)
            argb = bytes(int(byte, 16) for byte in re.findall(r"0x([0-9a-f]{2})", data))
            if len(argb) != 4 * width * height:
                raise Failure(f"the {width}x{height} pixmap holds {len(argb)} bytes")
            found[width] = argb_picture(width, height, argb)
        return found

    def activate(self):
        self.bus.call(self.name, self.path, f"{ITEM}.Activate", "0", "0")

    def menu(self):
        """{label: id} of the menu's entries."""
        path = self.text("Menu")
        layout = self.bus.call(self.name, path, "com.canonical.dbusmenu.GetLayout", "0", "-1",
                               "@as []")
        entries = {}
        for entry_id, properties in re.findall(r"\((\d+), \{([^}]*)\}", layout):
            label = re.search(r"'label': <'([^']*)'>", properties)
            if label:
                entries[label.group(1).replace("_", "")] = int(entry_id)
        return path, entries, layout

    def click(self, label):
        path, entries, _ = self.menu()
        if label not in entries:
            raise Failure(f"the menu has no {label!r}: {sorted(entries)}")
        self.bus.call(self.name, path, "com.canonical.dbusmenu.Event", str(entries[label]),
                      "clicked", "<0>", "0", may_fail=label == "Exit")



def argb_picture(width, height, argb, background=BACKGROUND):
    """The pixmap laid over the background, as a panel draws it."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            alpha, *colour = argb[4 * (y * width + x):4 * (y * width + x) + 4]
            # Straight alpha, as the protocol has it.
            row += bytes(round(c * alpha / 255 + b * (255 - alpha) / 255)
                         for c, b in zip(colour, background))
        rows.append(bytes(row))
    return Picture(width, height, rows)
