#!/usr/bin/env python3
"""What the count in GNOME's top bar costs (see bench/README.md): two
GNOME Shells side by side on their headless backends, each with buses and
folders of its own and Berlin saved, one with the top bar's extension
enabled and two without it, left alone for the same spell.

    topbar.py PATH_TO_TEMPELO EXTENSION_FOLDER WORK_FOLDER

Settings, as environment variables: SETTLE_SECONDS (10), TOPBAR_SECONDS
(600). Counts over the spell the changes of the count (worked out here from
Berlin's offset on a computer in UTC), the times the extension's own code
ran (its counter, read through org.gnome.Shell.Eval before and after), the
context switches of each shell's main thread and of all its threads, and
the follower's, with its CPU time. Measures and prints; the exit status is
1 only when a shell or the follower could not be run.
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
from checks import Failure  # noqa: E402
from gnomeshell import INDICATOR, ShellDesktop  # noqa: E402
from program import beat_count  # noqa: E402

SETTLE_SECONDS = float(os.environ.get("SETTLE_SECONDS", "10"))
TOPBAR_SECONDS = float(os.environ.get("TOPBAR_SECONDS", "600"))
OFFSET_MINUTES = 60
BERLIN_SAVED = "[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n"


def say(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


def switches(pid):
    """Context switches (voluntary, involuntary) of the main thread, of all
    threads, and the CPU time of all threads in milliseconds."""
    main = every = (0, 0)
    cpu = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as status:
            fields = dict(line.split(":", 1) for line in status)
        counted = (int(fields["voluntary_ctxt_switches"]),
                   int(fields["nonvoluntary_ctxt_switches"]))
        every = (every[0] + counted[0], every[1] + counted[1])
        if task == str(pid):
            main = counted
        with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
            cpu += int(schedstat.read().split()[0])
    return main, every, cpu / 1e6


def changes_between(start, end):
    """The changes of Berlin's count on a computer in UTC between two moments."""
    count = beat_count(int(start), OFFSET_MINUTES)
    changes = 0
    for second in range(int(start) + 1, int(end) + 1):
        now = beat_count(second, OFFSET_MINUTES)
        if now != count:
            changes += 1
            count = now
    return changes


def difference(after, before):
    return tuple(a - b for a, b in zip(after, before))


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    program, extension, work = sys.argv[1:]
    shells = {}
    try:
        # A second shell without it shows how far two alike shells differ.
        for name, enabled in (("with", True), ("without", False), ("without2", False)):
            folder = os.path.join(work, f"shell-{name}")
            os.makedirs(folder)
            desktop = ShellDesktop(folder, program, extension, enabled=enabled)
            desktop.save(BERLIN_SAVED)
            desktop.start_session()
            shells[name] = desktop
        with_extension = shells["with"]
        follower = with_extension.evaluate(f"{INDICATOR}.followerPid")
        if not follower:
            raise Failure("the extension runs no follower")
        say(f"two GNOME Shells run; the follower is {follower}; settling {SETTLE_SECONDS:.0f} s")
        time.sleep(SETTLE_SECONDS)
        ran_before = with_extension.evaluate(f"{INDICATOR}.wakeups")
        # The look through the bus wakes the shell too: read each shell's
        # counters right after it, and the other's at the same time.
        start = time.time()
        before = {name: switches(desktop.shell.pid) for name, desktop in shells.items()}
        follower_before = switches(follower)
        say(f"counting over {TOPBAR_SECONDS:.0f} s")
        time.sleep(TOPBAR_SECONDS)
        after = {name: switches(desktop.shell.pid) for name, desktop in shells.items()}
        follower_after = switches(follower)
        end = time.time()
        ran_after = with_extension.evaluate(f"{INDICATOR}.wakeups")
        same = with_extension.evaluate(f"{INDICATOR}.followerPid") == follower
    finally:
        for desktop in shells.values():
            desktop.close()
    changes = changes_between(start, end)
    print(f"GNOME Shell top bar over {end - start:.0f} s, Berlin on a computer in UTC:")
    print(f"  changes of the count:                    {changes}")
    print(f"  the extension's code ran:                {ran_after - ran_before} times"
          f"{'' if same else ' (the follower was started again!)'}")
    for name in ("with", "without", "without2"):
        main_thread = difference(after[name][0], before[name][0])
        every = difference(after[name][1], before[name][1])
        cpu = after[name][2] - before[name][2]
        print(f"  shell {name:8} the extension: main thread {main_thread[0]} voluntary "
              f"+ {main_thread[1]} involuntary, all threads {every[0]} + {every[1]}, "
              f"CPU {cpu:.0f} ms")
    extra = (difference(after["with"][0], before["with"][0])[0]
             - difference(after["without"][0], before["without"][0])[0])
    print(f"  main-thread wake-ups the extension adds:  {extra}"
          f" ({extra / changes:.1f} a change)" if changes else "")
    noise = (difference(after["without2"][0], before["without2"][0])[0]
             - difference(after["without"][0], before["without"][0])[0])
    print(f"  the same between two shells without it:  {noise}")
    follower_main = difference(follower_after[0], follower_before[0])
    print(f"  the follower: main thread {follower_main[0]} voluntary + {follower_main[1]} "
          f"involuntary, CPU {follower_after[2] - follower_before[2]:.1f} ms")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print(f"bench: {failure}", file=sys.stderr)
        sys.exit(1)
