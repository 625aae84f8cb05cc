#!/usr/bin/env python3
"""A change of the computer's time zone while the program runs.

    zonechange.py PATH_TO_TEMPELO

In a mount namespace of its own, with a copy of /etc in the place of /etc
and no TZ variable, starts the real program on its own X server with a
saved Berlin and then moves the computer to New York: once as timedatectl
does it, a new link put in the place of /etc/localtime, and once with
/etc/localtime a plain file rewritten in place. Each time the title must
show New York's count within 4 s. The same move is followed with TZ naming
the zone file, as ":/etc/localtime" and as "/etc/localtime", as some
systems advise; with TZ naming a zone of its own the program stays on
that zone. The machine's own /etc is never touched.

Exit status 0 when every check holds, 1 at the first one that does not, and
77 (skipped) where no private mount namespace can be made (it needs root).
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "support")]
from desktop import SKIPPED, Failure, check, run_on_desktop, wait_for  # noqa: E402
from program import STORE_NAME, count_in_zone  # noqa: E402
from realwindow import DrivenDesktop, Tempelo  # noqa: E402

ZONES = "/usr/share/zoneinfo"
LOCALTIME = "/etc/localtime"


def wait_for_zone(tempelo, zone_name, since, seconds, what):
    def counts():
        return {count_in_zone(s, zone_name, 60) for s in range(int(since), int(time.time()) + 2)}
    try:
        wait_for(lambda: tempelo.count_in_title() in counts(), seconds, what)
    except Failure:
        raise Failure(f"{what}: the title is {tempelo.desktop.title(tempelo.main)!r}, "
                      f"expected a count of {sorted(counts())}")
    print(f"ok: {what}: {tempelo.desktop.title(tempelo.main)!r}", flush=True)


def zone_bytes(name):
    with open(os.path.join(ZONES, name), "rb") as zone:
        return zone.read()


def replaced_by_link(desktop, program):
    """As timedatectl does it: a new link, renamed over the old one."""
    if os.path.lexists(LOCALTIME):
        os.remove(LOCALTIME)
    os.symlink(os.path.join(ZONES, "Europe/Berlin"), LOCALTIME)
    tempelo = Tempelo(desktop, program)
    wait_for_zone(tempelo, "Europe/Berlin", tempelo.started, 4,
                  "/etc/localtime links to Berlin: the title shows Berlin's count")
    os.symlink(os.path.join(ZONES, "America/New_York"), LOCALTIME + ".new")
    os.rename(LOCALTIME + ".new", LOCALTIME)
    moved = time.time()
    wait_for_zone(tempelo, "America/New_York", moved, 4,
                  "a new link to New York in its place: within 4 s the title follows")
    check(tempelo.exit() == 0, "Alt+X ends the program")


def rewritten_in_place(desktop, program):
    """/etc/localtime a plain file, overwritten with another zone's rules."""
    os.remove(LOCALTIME)
    with open(LOCALTIME, "wb") as zone:
        zone.write(zone_bytes("Europe/Berlin"))
    tempelo = Tempelo(desktop, program)
    wait_for_zone(tempelo, "Europe/Berlin", tempelo.started, 4,
                  "/etc/localtime holds Berlin's rules: the title shows Berlin's count")
    inode = os.stat(LOCALTIME).st_ino
    # The C library takes a rewritten file afresh only when its time of
    # change has moved on by a whole second since it was last read.
    time.sleep(1.2)
    with open(LOCALTIME, "r+b") as zone:
        zone.truncate(0)
        zone.write(zone_bytes("America/New_York"))
    moved = time.time()
    check(os.stat(LOCALTIME).st_ino == inode, "the file was rewritten in place")
    wait_for_zone(tempelo, "America/New_York", moved, 4,
                  "New York's rules written into it: within 4 s the title follows")
    check(tempelo.exit() == 0, "Alt+X ends the program")


def followed_with_tz(tz):
    """A new link as timedatectl makes it, with TZ naming the zone file."""
    def scenario(desktop, program):
        desktop.env["TZ"] = tz
        try:
            os.remove(LOCALTIME)
            os.symlink(os.path.join(ZONES, "Europe/Berlin"), LOCALTIME)
            tempelo = Tempelo(desktop, program)
            wait_for_zone(tempelo, "Europe/Berlin", tempelo.started, 4,
                          f"TZ={tz}, /etc/localtime links to Berlin: the title shows "
                          "Berlin's count")
            os.symlink(os.path.join(ZONES, "America/New_York"), LOCALTIME + ".new")
            os.rename(LOCALTIME + ".new", LOCALTIME)
            moved = time.time()
            wait_for_zone(tempelo, "America/New_York", moved, 4,
                          f"TZ={tz}, a new link to New York in its place: within 4 s the title "
                          "follows")
            check(tempelo.exit() == 0, "Alt+X ends the program")
        finally:
            desktop.env.pop("TZ", None)
    return scenario


def kept_with_tz_naming_a_zone(desktop, program):
    """TZ naming a zone of its own: a change of the system's zone leaves it."""
    desktop.env["TZ"] = "Europe/Berlin"
    try:
        os.remove(LOCALTIME)
        os.symlink(os.path.join(ZONES, "Europe/Berlin"), LOCALTIME)
        tempelo = Tempelo(desktop, program)
        wait_for_zone(tempelo, "Europe/Berlin", tempelo.started, 4,
                      "TZ=Europe/Berlin: the title shows Berlin's count")
        os.symlink(os.path.join(ZONES, "America/New_York"), LOCALTIME + ".new")
        os.rename(LOCALTIME + ".new", LOCALTIME)
        moved = time.time()
        # Long enough for the watch and the next tick to have seen the move.
        time.sleep(4)
        wait_for_zone(tempelo, "Europe/Berlin", moved, 1,
                      "TZ=Europe/Berlin, /etc/localtime moved to New York: the title stays "
                      "on Berlin")
        check(tempelo.exit() == 0, "Alt+X ends the program")
    finally:
        desktop.env.pop("TZ", None)


def berlin_saved_and_no_tz(desktop, program):
    desktop.env.pop("TZ", None)
    with open(os.path.join(desktop.config, STORE_NAME), "w") as store:
        store.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")


def inside_namespace(program):
    missing = DrivenDesktop.missing_tools()
    if missing:
        print(f"missing {' '.join(missing)} (./test.sh installs them)", file=sys.stderr)
        return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="tempelo-zonechange-") as scratch:
        etc = os.path.join(scratch, "etc")
        subprocess.run(["cp", "-a", "/etc", etc], check=True)
        subprocess.run(["mount", "--bind", etc, "/etc"], check=True)
        try:
            return run_on_desktop(DrivenDesktop(scratch),
                                  (berlin_saved_and_no_tz, replaced_by_link, rewritten_in_place,
                                   followed_with_tz(":" + LOCALTIME), followed_with_tz(LOCALTIME),
                                   kept_with_tz_naming_a_zone),
                                  program)
        finally:
            subprocess.run(["umount", "/etc"])


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        return inside_namespace(sys.argv[2])
    if len(sys.argv) != 2:
        print("usage: zonechange.py PATH_TO_TEMPELO", file=sys.stderr)
        return 2
    unshare = shutil.which("unshare")
    if os.geteuid() != 0 or not unshare or subprocess.run(
            [unshare, "--mount", "true"], capture_output=True).returncode != 0:
        print("skipped: no private mount namespace here (unshare --mount needs root)")
        return SKIPPED
    return subprocess.run([unshare, "--mount", "--propagation", "private", sys.executable,
                           os.path.abspath(__file__), "--inside", sys.argv[1]]).returncode


if __name__ == "__main__":
    sys.exit(main())
