#!/usr/bin/env python3
"""A change of the computer's time zone while the program runs.

    zonechange.py PATH_TO_TEMPELO [--part PART]...

In a mount namespace of its own, with a copy of /etc in the place of /etc
and no TZ variable, starts the real program on its own X server with a
saved Berlin and then moves the computer to New York: once as timedatectl
does it, a new link put in the place of /etc/localtime, and once with
/etc/localtime a plain file rewritten in place, also with a time of change
in the second of the version read first. Each time the title must show New
York's count within 4 s. A FIFO put in /etc/localtime's place makes it
count in UTC until a zone file is back. The same move is followed with TZ naming
the zone file, as ":/etc/localtime" and as "/etc/localtime", as some
systems advise; with TZ naming a zone of its own the program stays on
that zone. The machine's own /etc is never touched. Each part starts the
program on an X server of its own.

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
from checks import SKIPPED, Failure, chosen, main, name_of, require  # noqa: E402
from desktop import run_on_desktop, wait_for  # noqa: E402
from program import STORE_NAME, count_in_time_zone  # noqa: E402
from realwindow import DrivenDesktop, Tempelo  # noqa: E402

ZONES = "/usr/share/zoneinfo"
LOCALTIME = "/etc/localtime"


def wait_for_zone(tempelo, zone_name, since, seconds, what):
    def counts():
        return {count_in_time_zone(s, zone_name, 60) for s in range(int(since), int(time.time()) + 2)}
    try:
        wait_for(lambda: tempelo.count_in_title() in counts(), seconds, what)
    except Failure:
        raise Failure(f"{what}: the title is {tempelo.desktop.title(tempelo.main)!r}, "
                      f"expected a count of {sorted(counts())}")
    print(f"ok: {what}: {tempelo.desktop.title(tempelo.main)!r}", flush=True)


def remove_localtime():
    if os.path.lexists(LOCALTIME):
        os.remove(LOCALTIME)


def zone_bytes(name):
    with open(os.path.join(ZONES, name), "rb") as zone:
        return zone.read()


def replaced_by_link(desktop, program):
    """As timedatectl does it: a new link, renamed over the old one."""
    remove_localtime()
    os.symlink(os.path.join(ZONES, "Europe/Berlin"), LOCALTIME)
    tempelo = Tempelo(desktop, program)
    wait_for_zone(tempelo, "Europe/Berlin", tempelo.started, 4,
                  "/etc/localtime links to Berlin: the title shows Berlin's count")
    os.symlink(os.path.join(ZONES, "America/New_York"), LOCALTIME + ".new")
    os.rename(LOCALTIME + ".new", LOCALTIME)
    moved = time.time()
    wait_for_zone(tempelo, "America/New_York", moved, 4,
                  "a new link to New York in its place: within 4 s the title follows")
    require(tempelo.exit() == 0, "Alt+X ends the program")


def rewritten_in_place(desktop, program):
    """/etc/localtime a plain file, overwritten with another zone's rules."""
    remove_localtime()
    with open(LOCALTIME, "wb") as zone:
        zone.write(zone_bytes("Europe/Berlin"))
    tempelo = Tempelo(desktop, program)
    wait_for_zone(tempelo, "Europe/Berlin", tempelo.started, 4,
                  "/etc/localtime holds Berlin's rules: the title shows Berlin's count")
    inode = os.stat(LOCALTIME).st_ino
    # A rewrite in a later second than the program's first reading; one in
    # the same second is the next scenario.
    time.sleep(1.2)
    with open(LOCALTIME, "r+b") as zone:
        zone.truncate(0)
        zone.write(zone_bytes("America/New_York"))
    moved = time.time()
    require(os.stat(LOCALTIME).st_ino == inode, "the file was rewritten in place")
    wait_for_zone(tempelo, "America/New_York", moved, 4,
                  "New York's rules written into it: within 4 s the title follows")
    require(tempelo.exit() == 0, "Alt+X ends the program")


def rewritten_in_the_same_second(desktop, program):
    """Rewritten in place with a time of change in the second of the
    version the program read first, as a rewrite within that second leaves
    it: the file's times cannot tell the C library of it."""
    remove_localtime()
    second = int(time.time())
    with open(LOCALTIME, "wb") as zone:
        zone.write(zone_bytes("Europe/Berlin"))
    os.utime(LOCALTIME, (second + 0.1, second + 0.1))
    tempelo = Tempelo(desktop, program)
    wait_for_zone(tempelo, "Europe/Berlin", tempelo.started, 4,
                  "/etc/localtime holds Berlin's rules: the title shows Berlin's count")
    with open(LOCALTIME, "r+b") as zone:
        zone.truncate(0)
        zone.write(zone_bytes("America/New_York"))
    os.utime(LOCALTIME, (second + 0.4, second + 0.4))
    wait_for_zone(tempelo, "America/New_York", time.time(), 4,
                  "New York's rules written into it with a time in the same second: within "
                  "4 s the title follows")
    require(tempelo.exit() == 0, "Alt+X ends the program")


def not_a_file(desktop, program):
    """A FIFO put in /etc/localtime's place: the window counts in UTC, with
    no hang in the C library's open, until a zone file is back."""
    remove_localtime()
    os.symlink(os.path.join(ZONES, "Europe/Berlin"), LOCALTIME)
    tempelo = Tempelo(desktop, program)
    wait_for_zone(tempelo, "Europe/Berlin", tempelo.started, 4,
                  "/etc/localtime links to Berlin: the title shows Berlin's count")
    os.mkfifo(LOCALTIME + ".new")
    os.rename(LOCALTIME + ".new", LOCALTIME)
    wait_for_zone(tempelo, "UTC", time.time(), 4,
                  "a FIFO in its place: within 4 s the title shows UTC's count")
    os.symlink(os.path.join(ZONES, "America/New_York"), LOCALTIME + ".new")
    os.rename(LOCALTIME + ".new", LOCALTIME)
    wait_for_zone(tempelo, "America/New_York", time.time(), 4,
                  "a link to New York back in its place: within 4 s the title follows")
    require(tempelo.exit() == 0, "Alt+X ends the program")


def followed_with_tz(tz):
    """A new link as timedatectl makes it, with TZ naming the zone file."""
    def scenario(desktop, program):
        desktop.env["TZ"] = tz
        try:
            remove_localtime()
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
            require(tempelo.exit() == 0, "Alt+X ends the program")
        finally:
            desktop.env.pop("TZ", None)
    return scenario


def kept_with_tz_naming_a_zone(desktop, program):
    """TZ naming a zone of its own: a change of the system's zone leaves it."""
    desktop.env["TZ"] = "Europe/Berlin"
    try:
        remove_localtime()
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
        require(tempelo.exit() == 0, "Alt+X ends the program")
    finally:
        desktop.env.pop("TZ", None)


def berlin_saved_and_no_tz(desktop, program):
    desktop.env.pop("TZ", None)
    with open(os.path.join(desktop.config, STORE_NAME), "w") as store:
        store.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")


def followed_with_colon_tz(desktop, program):
    followed_with_tz(":" + LOCALTIME)(desktop, program)


def followed_with_path_tz(desktop, program):
    followed_with_tz(LOCALTIME)(desktop, program)


PARTS = (replaced_by_link, rewritten_in_place, rewritten_in_the_same_second, not_a_file,
         followed_with_colon_tz, followed_with_path_tz, kept_with_tz_naming_a_zone)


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
            for scenario in chosen(PARTS):
                home = os.path.join(scratch, scenario.__name__)
                os.mkdir(home)
                run_on_desktop(DrivenDesktop(home), (berlin_saved_and_no_tz, scenario), program)
        finally:
            subprocess.run(["umount", "/etc"])


def zonechange():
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
    named = [argument for each in chosen(PARTS) for argument in ("--part", name_of(each))]
    return subprocess.run([unshare, "--mount", "--propagation", "private", sys.executable,
                           os.path.abspath(__file__), "--inside", sys.argv[1], *named]).returncode


if __name__ == "__main__":
    main(zonechange, PARTS)
