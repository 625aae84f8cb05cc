#!/usr/bin/env python3
"""The program's count in the real status bars its users keep it in.

    statusbars.py PROGRAM OUTPUT_FOLDER [--part waybar|polybar]...

waybar runs on a headless sway with a custom module running
`tempelo --follow --json` for a saved Berlin, the computer's time zone
Europe/Berlin; polybar runs on Xvfb with openbox, with a custom/script
module running `tempelo --follow --city Sydney --format @%B` with
`tail = true`, the computer's time zone Australia/Sydney. Beside the program's bar each desktop has
a second bar of the same look whose module prints the count that Python's
own reading of the zone rules gives (reference.py). The program's module
must show exactly the pixels of the reference's, once at the start and
again after the count has changed; the screenshots are saved in
OUTPUT_FOLDER as BAR.png and BAR-after-change.png. Once the bar has gone,
the program ends by its next line at the latest. It writes nothing to its
error output and nothing to the settings.

Exit status 0 when every check holds, 1 at the first one that does not, and
77 (skipped) where the bar cannot be installed or run on this machine.
"""

import glob
import os
import shlex
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "support")]
from bars import DESKTOPS  # noqa: E402
from checks import SKIPPED, Failure, chosen, expect, main, passed, require  # noqa: E402
from desktop import missing_tools_status, run_on_desktop, wait_for  # noqa: E402
from program import STORE_NAME, count_in_time_zone  # noqa: E402

# What each bar is set up with: the computer's time zone, the city's offset, the
# saved settings (None: none at all), the program's options and the text of
# the module.
SETUPS = {
    "waybar": {
        "zone_name": "Europe/Berlin", "offset": 60,
        "settings": "[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n",
        "options": ["--follow", "--json"], "pattern": "%b", "json": True,
    },
    "polybar": {
        "zone_name": "Australia/Sydney", "offset": 600, "settings": None,
        "options": ["--follow", "--city", "Sydney", "--format", "@%B"], "pattern": "@%B",
        "json": False,
    },
}
# How long a bar may take to show its modules on a loaded machine.
START_SECONDS = 60
# A count lasts 86.4 s; the reference's next line comes within that, and the
# rest is room for a loaded machine.
CHANGE_SECONDS = 120
# Both modules write a new count within a fraction of a second of each
# other, and the bars draw it soon after.
SAME_SECONDS = 15
# How long the program may take to end after the line it could not write,
# on a loaded machine.
END_SLACK = 5
# A screenshot costs a little; twice a second is often enough.
BETWEEN_SHOTS = 0.5


def every_shot():
    time.sleep(BETWEEN_SHOTS)


class StatusBarTest:
    def __init__(self, desktop, program, output, setup):
        self.desktop = desktop
        self.program = program
        self.output = output
        self.setup = setup
        self.log = os.path.join(desktop.scratch, "reference.log")
        self.errors = os.path.join(desktop.scratch, "program-errors.txt")
        self.store = os.path.join(desktop.config, STORE_NAME)

    def prepare(self):
        if self.setup["settings"] is not None:
            with open(self.store, "w") as store:
                store.write(self.setup["settings"])
        self.desktop.env["TZ"] = self.setup["zone_name"]

    def start_bars(self):
        setup = self.setup
        reference = [sys.executable, os.path.join(HERE, "reference.py"), setup["zone_name"],
                     str(setup["offset"]), setup["pattern"], "--log", self.log]
        if setup["json"]:
            reference.append("--json")
        # polybar shows a module's error output in the bar, in the place of
        # its count, and waybar passes it on to its own: the program's goes
        # to a file of the test's instead, which is to stay empty.
        program = f"{shlex.join([self.program, *setup['options']])} 2>>{shlex.quote(self.errors)}"
        self.desktop.start_bars(program, shlex.join(reference))

    def reference_lines(self):
        """(moment, text) of each count the reference module has printed."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as log:
            return [(float(moment), text)
                    for moment, text in (line.split(" ", 1) for line in log.read().splitlines())]

    def shot(self):
        picture = self.desktop.screenshot()
        self.last_shot = picture
        return picture, self.desktop.boxes(picture)

    def both_shown(self):
        picture, (program_box, reference_box) = self.shot()
        return program_box and reference_box

    def same_as_reference(self, unlike=None):
        """The program's module's pixels where they are those of the
        reference's (and, given unlike, not those), else None."""
        picture, (program_box, reference_box) = self.shot()
        if not (program_box and reference_box):
            return None
        shown = picture.crop(program_box)
        # A box of one colour holds no text, which two bars can agree on too.
        if len(shown.colours()) < 2 or shown != picture.crop(reference_box) or shown == unlike:
            return None
        return shown

    def save(self, name):
        path = os.path.join(self.output, f"{name}.png")
        self.last_shot.save_png(path)
        print(f"screenshot: {path}", flush=True)
        return path

    def program_modules(self):
        """The process ids of the program run by this test's bar, as its
        module; another test's bars may run it too, with their own settings
        folder."""
        ours = b"XDG_CONFIG_HOME=" + os.fsencode(self.desktop.config)
        found = []
        for folder in glob.glob("/proc/[0-9]*"):
            try:
                with open(os.path.join(folder, "cmdline"), "rb") as file:
                    arguments = file.read().split(b"\0")
                with open(os.path.join(folder, "environ"), "rb") as file:
                    environment = file.read().split(b"\0")
            except OSError:
                continue
            # The program itself, or a script run by its interpreter.
            if (os.fsencode(self.program) in arguments[:2] and b"--follow" in arguments
                    and ours in environment):
                found.append(int(os.path.basename(folder)))
        return found

    def next_change(self, moment):
        """The first moment after the given one, to a tenth of a second,
        when the count is no longer what it was then."""
        def count(at):
            return count_in_time_zone(at, self.setup["zone_name"], self.setup["offset"])
        now = count(moment)
        step = 0
        while count(moment + step / 10) == now:
            step += 1
        return moment + step / 10

    def where(self):
        return f"TZ={self.setup['zone_name']}, offset {self.setup['offset']}"


def start_bars(desktop, test):
    test.start_bars()


def shows_the_count(desktop, test):
    wait_for(test.both_shown, START_SECONDS,
             f"the program's module and the reference's both show {desktop.box_means}",
             every_shot)
    passed(f"the program's module shows {desktop.box_means}")
    modules = test.program_modules()
    require(modules, f"the bar runs the program as its module (process {modules})")
    test.first = same_count(test, None, "at the start")
    test.save(desktop.name)


def follows_the_change(desktop, test):
    lines = len(test.reference_lines())
    wait_for(lambda: len(test.reference_lines()) > lines, CHANGE_SECONDS,
             "the reference module's next count")
    same_count(test, test.first, "after the count has changed")
    test.save(f"{desktop.name}-after-change")


def ends_with_its_bar(desktop, test):
    """A bar that restarts leaves its module behind with nobody to read it;
    the program must end by itself, at its next line at the latest (or at
    once, where the bar ends its modules itself)."""
    modules = test.program_modules()
    for bar in desktop.bars:
        bar.terminate()
        bar.wait(10)
    gone = time.time()
    change = test.next_change(gone)
    wait_for(lambda: not set(modules) & set(test.program_modules()), CHANGE_SECONDS,
             f"the program (process {modules}) ends once its bar has gone")
    ended = time.time()
    when = (f"{ended - change:.1f} s after" if ended >= change else "before")
    require(ended <= change + END_SLACK,
            f"the program ended {ended - gone:.1f} s after its bar, {when} the count's next change")


def same_count(test, unlike, when):
    try:
        shown = wait_for(lambda: test.same_as_reference(unlike), SAME_SECONDS,
                         f"the program's module shows the reference's count {when}", every_shot)
    except Failure:
        test.save(f"{test.desktop.name}-failed")
        lines = test.reference_lines()
        raise Failure(f"{when}, the program's module does not show what the reference shows"
                      f" ({lines[-1][1] if lines else 'nothing'!r}, {test.where()}) within"
                      f" {SAME_SECONDS} s: see the screenshot above")
    passed(f"{when} the program's module shows, pixel for pixel, the count"
           f" {test.reference_lines()[-1][1]!r} of the reference ({test.where()};"
           f" {len(shown.colours())} colours in the box)")
    return shown


def leaves_settings_alone(desktop, test):
    if test.setup["settings"] is None:
        require(not os.path.exists(test.store), "no settings file was written")
    else:
        with open(test.store) as store:
            require(store.read() == test.setup["settings"],
                    "the settings file is byte for byte as it was")


def quiet_to_the_end(test):
    """The program wrote nothing to its error output, up to its end with the
    bar (where a build with the sanitizers reports leaks)."""
    written = ""
    if os.path.exists(test.errors):
        with open(test.errors) as errors:
            written = errors.read()
    expect(not written, "the program wrote nothing to its error output, up to its end"
           + (f"; it wrote:\n{written}" if written else ""))


def statusbars():
    if len(sys.argv) != 3:
        print(f"usage: statusbars.py PROGRAM OUTPUT_FOLDER [--part {'|'.join(DESKTOPS)}]...",
              file=sys.stderr)
        return 2
    program, output = sys.argv[1:]
    bars = chosen(DESKTOPS)
    status = missing_tools_status({tool: package for bar in bars
                                   for tool, package in DESKTOPS[bar].missing_tools().items()})
    if status is not None:
        return status
    if "waybar" in bars and os.geteuid() == 0 and subprocess.run(
            ["unshare", "--user", "--map-user=1000", "--map-group=1000", "true"],
            capture_output=True).returncode != 0:
        print("skipped: sway does not run as root, and no user namespace can be made here")
        return SKIPPED
    os.makedirs(output, exist_ok=True)
    for bar in bars:
        show_in_bar(bar, program, output)


def show_in_bar(bar, program, output):
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix=f"tempelo-{bar}-") as scratch:
        desktop = DESKTOPS[bar](scratch)
        test = StatusBarTest(desktop, os.path.abspath(program), output, SETUPS[bar])
        test.prepare()
        run_on_desktop(desktop, (start_bars, shows_the_count, follows_the_change,
                                 ends_with_its_bar, leaves_settings_alone), test)
        # Also after a failure: what the program wrote may tell why.
        quiet_to_the_end(test)
    print(f"{bar}: {time.monotonic() - started:.1f} s", flush=True)


if __name__ == "__main__":
    main(statusbars, DESKTOPS)
