#!/usr/bin/env python3
"""What a meeting's moment costs (see bench/README.md): `tempelo --at` for
three cities from start to exit beside `tempelo --version` and the core
floor (bench/corefloor.cpp), and `tempelo --until` a minute ahead: the
wake-ups of its main thread while it waits, and how late its line comes
after the moment.

    meeting.py PATH_TO_TEMPELO WORK_FOLDER [PATH_TO_CORE_FLOOR]

Settings, as environment variables: STARTS (30). Measures and prints; the
exit status is 1 only when a program could not be run.
"""

import datetime
import os
import subprocess
import sys
import time
from zoneinfo import ZoneInfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal import (CORE_FLOOR, STARTS, floor_rows, say, spread, start_to_exit,  # noqa: E402
                      task_counters)

AT = ["--at", "2027-03-28@750", "--city", "Berlin", "--city", "New York", "--city", "Sydney"]
# How long --until waits, and the spell counted: from two seconds after
# its start to two seconds before its moment.
UNTIL_SECONDS = 60
MARGIN_SECONDS = 2


def main():
    program, work = sys.argv[1:3]
    floor = sys.argv[3:4]
    home = os.path.join(work, "meeting-home")
    os.makedirs(home, exist_ok=True)
    env = dict(PATH=os.environ["PATH"], HOME=home, XDG_CONFIG_HOME=home, LANG="C.UTF-8",
               TZ="Europe/Berlin", DBUS_SESSION_BUS_ADDRESS="disabled:")

    say(f"start to exit: {STARTS} starts of each, in turn, after one unmeasured start")
    commands = {"tempelo --at (three cities)": [program, *AT],
                "tempelo --version": [program, "--version"]}
    if floor:
        commands[CORE_FLOOR] = floor
    starts = start_to_exit(commands, env, work)
    names = list(commands)
    ratios = [a["wall"] / b["wall"] for a, b in zip(starts[names[0]], starts[names[1]])]

    say(f"tempelo --until {UNTIL_SECONDS} s ahead, its main thread's wake-ups counted")
    moment = datetime.datetime.now(ZoneInfo("Europe/Berlin")).replace(microsecond=0) + \
        datetime.timedelta(seconds=UNTIL_SECONDS)
    until = subprocess.Popen([program, "--until", moment.strftime("%Y-%m-%d %H:%M:%S"),
                              "--city", "Berlin"], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    time.sleep(MARGIN_SECONDS)
    before = task_counters(until.pid)
    time.sleep(max(0.0, moment.timestamp() - MARGIN_SECONDS - time.time()))
    after = task_counters(until.pid)
    line = until.stdout.readline()
    late = time.time() - moment.timestamp()
    status = until.wait(10)
    until.stdout.close()

    print()
    print(f"A meeting's moment: {os.cpu_count()} CPUs")
    print(f"start to exit over {STARTS} starts each: median [minimum-maximum]")
    print()
    print(f"{'':34}{'wall (ms)':22}{'CPU (ms)':20}")
    for name, runs in starts.items():
        print(f"{name:34}{spread([r['wall'] for r in runs], 1e-3, '{:.1f}'):22}"
              f"{spread([r['cpu'] for r in runs], 1e-3, '{:.1f}'):20}")
    print(f"--at / --version, start by start: {spread(ratios)} (at most 1.1)")
    for label, value, target, met in floor_rows(starts, names[:2], CORE_FLOOR):
        print(f"{label}, start by start: {value} ({target}, {'met' if met else 'missed'})")
    print()
    counted = UNTIL_SECONDS - 2 * MARGIN_SECONDS
    print(f"tempelo --until {UNTIL_SECONDS} s ahead: {after[1] - before[1]} wake-ups of the main "
          f"thread over {counted} s of its wait (at most 2), {after[2] - before[2]} of all "
          f"threads; its line {late * 1000:.0f} ms after the moment (status {status}): "
          f"{line.decode().strip()}")


if __name__ == "__main__":
    main()
