#!/usr/bin/env python3
"""The main window on Wayland keeps its title bar, and maps no GL driver
where the compositor draws the title bar.

    titlebars.py PATH_TO_TEMPELO [OUTPUT_FOLDER] [--part PART]...

The windows are drawn in shared memory, their title bars with them; a GL
driver mapped beside them (Mesa's EGL, its software driver, LLVM) costs some
50 MiB and draws nothing. Each part starts a compositor of its own on its
headless backend, with its own HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR,
and the program on it with a saved location:

- sway, which draws the title bars of the windows that leave it the choice:
  sway's tree shows the window with its title bar (border "normal", not
  "csd"), and no GL driver is mapped;
- sway again, with the user's own QT_WAYLAND_DISABLE_WINDOWDECORATION=0:
  the program leaves the user's choice as it is, and the toolkit takes its
  own way (the GL driver with it);
- weston, which leaves the title bars to the program: the toolkit draws the
  window's (its decoration plugin is mapped); it needs its GL driver for
  that, which stays.

In each the program writes nothing to its error output. The screenshots go
into OUTPUT_FOLDER, where given, as wayland-PART.png.

Exit status 0 when every check holds, 1 when one does not, and 77 (skipped)
when the compositors are missing and cannot be installed here.
"""

import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, chosen, expect, main, require  # noqa: E402
from desktop import (STARTUP_SECONDS, WESTON_TOOLS, Desktop, missing_qt_wayland,  # noqa: E402
                     missing_tools_status, run_on_desktop, start_sway, start_weston, wait_for)
from program import STORE_NAME  # noqa: E402

APP_ID = "org.brennaforge.tempelo"
GL_DRIVER = re.compile(r"[^/\s]*(?:EGL_mesa|GLX_mesa|_dri|gallium|LLVM)[^/\s]*\.so[.\d]*$",
                       re.MULTILINE)
TOOLKIT_TITLE_BAR = re.compile(r"/wayland-decoration-client/[^/\s]+\.so$", re.MULTILINE)


def mapped(pid, pattern):
    """The names of the libraries matching pattern that pid has mapped."""
    with open(f"/proc/{pid}/maps") as maps:
        return sorted(set(os.path.basename(name) for name in pattern.findall(maps.read())))


class WaylandDesktop(Desktop):
    """A compositor on its headless backend, drawing in memory."""

    HIDDEN_PREFIXES = ("QT_", "WAYLAND_", "SWAYSOCK")

    @classmethod
    def missing_tools(cls):
        return {**super().missing_tools(), **missing_qt_wayland()}

    def banner(self):
        return f"desktop: {self.name}"

    def window_shown(self, pid):
        """True once the program's window is on the screen, where the
        compositor can say; otherwise once its title bar is made."""
        raise NotImplementedError


class SwayDesktop(WaylandDesktop):
    """sway, with no input devices and no X server for X programs."""

    TOOLS = {"sway": "sway", "swaymsg": "sway", "grim": "grim", "unshare": "util-linux"}
    name = "sway (headless)"

    def start_display(self):
        start_sway(self, 640, 400, "#336699")
        self.env["QT_QPA_PLATFORM"] = "wayland"

    def view(self, pid):
        """The program's window in sway's tree, once mapped."""
        found = []

        def walk(node):
            if node.get("pid") == pid and node.get("app_id") == APP_ID:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.run("swaymsg", "-t", "get_tree", "-r")))
        return found[0] if found else None

    def window_shown(self, pid):
        return self.view(pid) is not None

    def screenshot(self, path):
        self.run("grim", path)


class WestonDesktop(WaylandDesktop):
    TOOLS = WESTON_TOOLS
    name = "weston (headless)"

    def start_display(self):
        start_weston(self)

    def window_shown(self, pid):
        # weston names no window to its clients; the title bar the toolkit
        # makes for it is what the part looks for.
        return bool(mapped(pid, TOOLKIT_TITLE_BAR))

    def screenshot(self, path):
        # weston-screenshooter saves into the folder it runs in.
        before = set(glob.glob(os.path.join(self.scratch, "*.png")))
        result = subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.scratch,
                                capture_output=True, text=True, timeout=STARTUP_SECONDS)
        taken = sorted(set(glob.glob(os.path.join(self.scratch, "*.png"))) - before)
        if result.returncode != 0 or not taken:
            raise Failure(f"weston-screenshooter saved no picture: {result.stderr.strip()}")
        shutil.move(taken[-1], path)


def window(expected, user_env=None):
    """A scenario: the program's window on the desktop, with the user's
    own variables user_env, and what the part expects of it: whether the
    toolkit draws a title bar of its own, whether the GL driver is mapped
    (where the part says), and sway's border for it where sway draws one."""
    def scenario(desktop, program, output, part_name):
        with open(os.path.join(desktop.config, STORE_NAME), "w") as store:
            store.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")
        errors = open(os.path.join(desktop.scratch, "tempelo.err"), "w+")
        process = subprocess.Popen([program], env=dict(desktop.env, **(user_env or {})),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=errors)
        desktop.processes.append(process)
        wait_for(lambda: process.poll() is not None or desktop.window_shown(process.pid),
                 STARTUP_SECONDS, "the main window is shown")
        require(process.poll() is None, f"the program runs (status {process.returncode})")
        if "border" in expected:
            border = desktop.view(process.pid).get("border")
            expect(border == expected["border"],
                   f"sway draws the window's title bar: border {border!r}")
        drivers = mapped(process.pid, GL_DRIVER)
        if expected.get("gl_driver") is False:
            expect(not drivers, f"no GL driver is mapped: {drivers}")
        elif expected.get("gl_driver"):
            expect(drivers, f"the user's choice is left to the toolkit, which maps its GL driver:"
                   f" {drivers}")
        title_bar = mapped(process.pid, TOOLKIT_TITLE_BAR)
        expect(bool(title_bar) == expected["toolkit_title_bar"],
               f"the toolkit draws a title bar of its own: {title_bar or 'none'}")
        if output:
            picture = os.path.join(output, f"wayland-{part_name}.png")
            desktop.screenshot(picture)
            print(f"screenshot: {picture}", flush=True)
        process.terminate()
        process.wait(STARTUP_SECONDS)
        errors.seek(0)
        written = errors.read()
        expect(written == "", f"nothing on the error output: {written!r}")
    return scenario


PARTS = {
    "sway": (SwayDesktop, window({"border": "normal", "gl_driver": False,
                                  "toolkit_title_bar": False})),
    "sway_users_choice": (SwayDesktop, window({"border": "normal", "gl_driver": True,
                                               "toolkit_title_bar": False},
                                              {"QT_WAYLAND_DISABLE_WINDOWDECORATION": "0"})),
    # The toolkit (Qt 6.4) draws its own title bars only with its GL buffer
    # integration set up, and so with the driver.
    "weston": (WestonDesktop, window({"toolkit_title_bar": True})),
}


def titlebars():
    if len(sys.argv) not in (2, 3):
        print("usage: titlebars.py PATH_TO_TEMPELO [OUTPUT_FOLDER] [--part PART]...",
              file=sys.stderr)
        return 2
    program = sys.argv[1]
    output = sys.argv[2] if len(sys.argv) == 3 else None
    names = chosen(list(PARTS))
    missing = {}
    for name in names:
        missing.update(PARTS[name][0].missing_tools())
    status = missing_tools_status(missing)
    if status is not None:
        return status
    # A termination signal ends the test through the same cleanup as a failure.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    for name in names:
        kind, scenario = PARTS[name]
        with tempfile.TemporaryDirectory(prefix=f"tempelo-titlebars-{name}-") as scratch:
            run_on_desktop(kind(scratch), (scenario,), program, output, name)


if __name__ == "__main__":
    main(titlebars, list(PARTS))
