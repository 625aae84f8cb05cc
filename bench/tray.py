#!/usr/bin/env python3
"""tempelo --tray left alone in a panel's tray, its window hidden: the main
thread's wake-ups against the count's changes over the time, and its memory
against the main window's.

    tray.py PROGRAM ICON_BENCH

Both run on each of the tray test's desktops (waybar's StatusNotifierItem
tray on a headless sway, trayer's XEmbed tray on Xvfb, each with a session
bus of its own), one after the other, with a saved Berlin and three
reminders pending, days ahead. TRAY_SECONDS
(600) is the time counted on each, SETTLE_SECONDS (10) the wait before
memory is read. A wake-up is a voluntary context switch of the main
thread: it slept and something woke it; the involuntary ones, where the
kernel gave its processor to another thread for a moment, are shown
beside them, and the time on the CPU of all its threads over the same
time. ICON_BENCH times one icon's drawing.
"""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests", "tray"), os.path.join(HERE, "..", "tests", "support")]
from desktop import STARTUP_SECONDS, wait_for  # noqa: E402
from item import Bus  # noqa: E402
from panels import TrayerTray, WaybarTray  # noqa: E402
from program import (PROGRAM_TITLE, STORE_NAME, count_in_time_zone,  # noqa: E402
                     main_thread_switches)

ZONE_NAME, OFFSET = "Europe/Berlin", 60


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))


def cpu_ms(pid):
    """The time on the CPU of all the process's threads, in milliseconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
            total += int(schedstat.read().split()[0])
    return total / 1e6


def pending_reminders(now):
    """Three reminders a day and more ahead, as the store keeps them: the
    tray is to sleep as long with them as without."""
    group = "[TempeloReminders]\n"
    for key, days in ((1, 1), (2, 2), (3, 7)):
        moment = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(now + days * 86400))
        group += (f"{key}\\moment={moment}\n{key}\\count=500\n{key}\\basis=UTC\n"
                  f"{key}\\text=Pending {key}\n")
    return group


def changes_between(start, end):
    """How many times the count changed from the one moment to the other."""
    counts = [count_in_time_zone(second, ZONE_NAME, OFFSET) for second in range(int(start), int(end) + 1)]
    return sum(1 for one, other in zip(counts, counts[1:]) if one != other)


def measure(kind, program, counted, settle):
    with tempfile.TemporaryDirectory(prefix="tempelo-bench-tray-") as scratch:
        desktop = kind(scratch)
        try:
            desktop.start_session()
            with open(os.path.join(desktop.config, STORE_NAME), "w") as store:
                store.write("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n"
                            + pending_reminders(time.time()))
            desktop.env["TZ"] = ZONE_NAME
            desktop.start_panel()
            bus = Bus(desktop.env)
            if kind is WaybarTray:
                wait_for(bus.host_registered, STARTUP_SECONDS, "waybar's tray is on the bus")
            else:
                wait_for(lambda: desktop.run("xdotool", "search", "--onlyvisible", "--class",
                                             "trayer", may_fail=True),
                         STARTUP_SECONDS, "trayer shows its panel")

            window = desktop.start([program], env=desktop.program_env())
            wait_for(lambda: desktop.window_shown(f"({PROGRAM_TITLE})"), STARTUP_SECONDS,
                     "the main window shows")
            time.sleep(settle)
            window_rss = rss_kib(window.pid)
            window.terminate()
            window.wait(10)

            tray = desktop.start([program, "--tray"], env=desktop.program_env())
            time.sleep(settle)
            tray_rss = rss_kib(tray.pid)
            before, start = main_thread_switches(tray.pid), time.time()
            cpu_before = cpu_ms(tray.pid)
            time.sleep(counted)
            after, end = main_thread_switches(tray.pid), time.time()
            cpu = cpu_ms(tray.pid) - cpu_before
            hidden = not desktop.window_shown(f"({PROGRAM_TITLE})")
            tray.terminate()
            tray.wait(10)
        finally:
            desktop.close()
    wakeups, preempted = after[0] - before[0], after[1] - before[1]
    changes = changes_between(start, end)
    ratio = tray_rss / window_rss
    print(f"{desktop.name}: over {end - start:.0f} s, the window hidden: {hidden}")
    print(f"  main-thread wake-ups {wakeups} (and {preempted} involuntary switches),"
          f" count changes {changes}: target <= {changes + 2},"
          f" {'met' if wakeups <= changes + 2 else 'missed'}")
    print(f"  CPU time {cpu:.1f} ms over {end - start:.0f} s, all threads")
    print(f"  RSS after {settle} s: tray {tray_rss / 1024:.2f} MiB, main window"
          f" {window_rss / 1024:.2f} MiB, ratio {ratio:.3f}: target <= 1.10,"
          f" {'met' if ratio <= 1.10 else 'missed'}", flush=True)


def main():
    program, icon_bench = sys.argv[1:3]
    counted = int(os.environ.get("TRAY_SECONDS", "600"))
    settle = int(os.environ.get("SETTLE_SECONDS", "10"))
    for kind in (WaybarTray, TrayerTray):
        measure(kind, program, counted, settle)
    drawn = subprocess.run([icon_bench], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                           capture_output=True, text=True, timeout=120)
    print("icon drawing:\n  " + drawn.stdout.strip().replace("\n", "\n  "))
    return 0


if __name__ == "__main__":
    sys.exit(main())
