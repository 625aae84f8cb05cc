#!/usr/bin/env python3
"""A long run of the real program under a sped-up clock (see bench/README.md).

    soak.py PATH_TO_TEMPELO START SPEED DAYS

Runs tempelo with a saved Berlin location (Europe, Berlin, 60) in a settings
folder of its own, under libfaketime starting at START (local time in
Europe/Berlin, "2026-03-25 00:00:00") and running SPEED times as fast, on an
Xvfb server of its own, for DAYS simulated days. Every couple of real seconds
it reads the window title and the program's resident memory, checks the
count against the count from Berlin's standard time, and at the end prints a
table. Exit status 0 when every count was right, 1 otherwise.
"""

import math
import os
import shutil
import sys
import tempfile
import time
from datetime import datetime
from zoneinfo import ZoneInfo

# The desktop and what the tests know of the program are the test suite's.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from checks import Failure, expect, main, part  # noqa: E402
from desktop import X11Desktop  # noqa: E402
from program import COUNT_TITLE, STORE_NAME, count_in_time_zone  # noqa: E402

FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
ZONE_NAME = "Europe/Berlin"
OFFSET_MINUTES = 60
SAMPLE_SECONDS = float(os.environ.get("SAMPLE_SECONDS", "2"))
# A sample is read up to one tick after the tick that set the title, and the
# program's clock started a little after the moment this script noted.
TICK_SECONDS = 3.0
MARGIN_REAL_SECONDS = float(os.environ.get("MARGIN_REAL_SECONDS", "0.25"))

zone = ZoneInfo(ZONE_NAME)


def counts_between(start, end):
    return {count_in_time_zone(s, ZONE_NAME, OFFSET_MINUTES)
            for s in range(math.floor(start), math.ceil(end) + 1)}


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def soak():
    program, start_text, speed, days = sys.argv[1], sys.argv[2], float(sys.argv[3]), \
        float(sys.argv[4])
    scratch = tempfile.mkdtemp(prefix="tempelo-soak.")
    desktop = X11Desktop(scratch)
    try:
        with part("soak"):
            simulated_days(desktop, program, start_text, speed, days)
    finally:
        desktop.close()
        if os.environ.get("KEEP_FILES") == "1":
            print(f"soak: files kept in {scratch}", file=sys.stderr)
        else:
            shutil.rmtree(scratch, ignore_errors=True)


def simulated_days(desktop, program, start_text, speed, days):
    desktop.start_server()
    with open(os.path.join(desktop.config, STORE_NAME), "w") as store:
        store.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")
    fake_env = dict(desktop.env, LANG="C.UTF-8", QT_QPA_PLATFORM="xcb", TZ=ZONE_NAME,
                    LD_PRELOAD=FAKETIME_LIBRARY, FAKETIME_NO_CACHE="1",
                    FAKETIME=f"@{start_text} x{speed:g}")

    begin = datetime.strptime(start_text, "%Y-%m-%d %H:%M:%S").replace(tzinfo=zone)
    fake_start = begin.timestamp()
    real_start = time.time()
    tempelo = desktop.start([program], env=fake_env)

    def fake_now(real):
        return fake_start + (real - real_start) * speed

    def x(*command):
        return desktop.run(*command, may_fail=True)

    window = ""
    deadline = time.monotonic() + 30
    while not window and time.monotonic() < deadline:
        window = (x("xdotool", "search", "--pid", str(tempelo.pid), "--name",
                    "Tempelo V1.2").split() or [""])[0]
        time.sleep(0.1)
    if not window:
        raise Failure("the main window did not appear")

    real_end = real_start + days * 86400 / speed
    samples = checked = wrong = 0
    largest_step = 0
    previous = None
    memory = []
    memory_after_a_day = None
    wrong_examples = []
    while time.time() < real_end:
        if tempelo.poll() is not None:
            raise Failure(f"tempelo ended with status {tempelo.returncode}")
        before = time.time()
        title = x("xdotool", "getwindowname", window)
        after = time.time()
        kib = resident_kib(tempelo.pid)
        samples += 1
        if kib is not None:
            memory.append(kib)
            # Caches fill during the first day; growth after it would
            # be a leak.
            if memory_after_a_day is None and fake_now(after) - fake_start >= 86400:
                memory_after_a_day = kib
        match = COUNT_TITLE.fullmatch(title)
        if match:
            count = int(match.group(1))
            checked += 1
            allowed = counts_between(
                fake_now(before) - TICK_SECONDS - MARGIN_REAL_SECONDS * speed,
                fake_now(after) + 1)
            if count not in allowed:
                wrong += 1
                if len(wrong_examples) < 3:
                    moment = datetime.fromtimestamp(fake_now(after), zone)
                    wrong_examples.append(
                        f"{moment:%Y-%m-%d %H:%M:%S %Z}: shown {count}, "
                        f"expected {min(allowed)}..{max(allowed)}")
            if previous is not None:
                # The fall at midnight is the day's, not a step.
                step = (count - previous + 500) % 1000 - 500
                largest_step = max(largest_step, abs(step))
            previous = count
        time.sleep(max(0.0, SAMPLE_SECONDS - (time.time() - before)))

    first = datetime.fromtimestamp(fake_start, zone)
    last = datetime.fromtimestamp(fake_now(time.time()), zone)
    print(f"soak: {first:%Y-%m-%d %H:%M %Z} to {last:%Y-%m-%d %H:%M %Z} "
          f"at x{speed:g}, {ZONE_NAME}, offset {OFFSET_MINUTES}")
    rows = [("samples", samples), ("counts checked", checked), ("wrong counts", wrong),
            ("largest step between samples (beats)", largest_step),
            ("memory at start (VmRSS, KiB)", memory[0] if memory else "-"),
            ("memory after a simulated day (KiB)", memory_after_a_day or "-"),
            ("memory at end (VmRSS, KiB)", memory[-1] if memory else "-"),
            ("memory, largest (VmRSS, KiB)", max(memory) if memory else "-")]
    for label, value in rows:
        print(f"  {label:<40}{value}")
    for example in wrong_examples:
        print(f"  wrong: {example}")
    expect(checked > 0 and wrong == 0,
           f"every count the title showed was right: {checked} checked, {wrong} wrong")


if __name__ == "__main__":
    main(soak)
