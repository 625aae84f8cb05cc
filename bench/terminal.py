#!/usr/bin/env python3
"""What the terminal modes cost (see bench/README.md): `tempelo --print`
from start to exit beside `tempelo --version`, `date +%s` and the core
floor (bench/corefloor.cpp: the least program on Qt's core that writes a
count's line), the files it opens, and `tempelo --follow` left idle beside
a shell loop that prints the count every 86 s.

    terminal.py PATH_TO_TEMPELO WORK_FOLDER [PATH_TO_CORE_FLOOR]

Settings, as environment variables: STARTS (30), SETTLE_SECONDS (10),
FOLLOW_SECONDS (600), SWITCH_SECONDS (180; 0 leaves the run across a
switch of summer time out). Measures and prints; the exit status is 1 only
when a program could not be run.
"""

import datetime
import os
import signal
import statistics
import subprocess
import sys
import threading
import time
from zoneinfo import ZoneInfo

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from program import STORE_NAME, count_in_time_zone  # noqa: E402

FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
ZONE_NAME = "Europe/Berlin"
OFFSET_MINUTES = 60
STARTS = int(os.environ.get("STARTS", "30"))
SETTLE_SECONDS = float(os.environ.get("SETTLE_SECONDS", "10"))
FOLLOW_SECONDS = float(os.environ.get("FOLLOW_SECONDS", "600"))
SWITCH_SECONDS = float(os.environ.get("SWITCH_SECONDS", "180"))
# The loop a status bar runs where nothing better exists.
LOOP_SECONDS = 86


def say(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


def spread(values, scale=1.0, form="{:.2f}"):
    """Median [minimum-maximum]."""
    values = [value / scale for value in values]
    return (f"{form.format(statistics.median(values))} "
            f"[{form.format(min(values))}-{form.format(max(values))}]")


def run_once(command, env, work):
    """Runs a command to its end: wall seconds, and its own accounting (CPU
    seconds, context switches); then once more under GNU time for its peak
    memory in KiB. A child's peak as wait4 gives it cannot be less than the
    peak of the process it was forked from, here this interpreter's; GNU
    time is a small program."""
    started = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - started
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"bench: {' '.join(command)} exited with "
                         f"{os.waitstatus_to_exitcode(status)}")
    peak_file = os.path.join(work, "peak")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file, *command], env=env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    with open(peak_file) as peak:
        kib = int(peak.read().split()[-1])
    return dict(wall=wall, peak=kib, cpu=usage.ru_utime + usage.ru_stime,
                switches=usage.ru_nvcsw + usage.ru_nivcsw)


def start_to_exit(commands, env, work):
    """Each command STARTS times, in turn, after one start of each that is
    not counted; the ratio of the first two is taken start by start, so
    that a drift of the machine's speed does not move it."""
    for command in commands.values():
        run_once(command, env, work)
    figures = {name: [] for name in commands}
    for _ in range(STARTS):
        for name, command in commands.items():
            figures[name].append(run_once(command, env, work))
    return figures


def ratio_by_start(starts, name, base):
    """The median of a command's wall time over another's, start by start."""
    return statistics.median(a["wall"] / b["wall"] for a, b in zip(starts[name], starts[base]))


def floor_rows(starts, names, floor_name):
    """The rows of the targets against the core floor, if it was measured."""
    if floor_name not in starts:
        return []
    rows = []
    for name in names:
        ratio = ratio_by_start(starts, name, floor_name)
        rows.append((f"{name.split(' (')[0]} / the core floor's", f"{ratio:.3f}", "<= 1.20",
                     ratio <= 1.20))
    return rows


CORE_FLOOR = "core floor"


def opened_files(program, env, work):
    """The files tempelo --print opens, from strace."""
    log = os.path.join(work, "print.strace")
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat,open", "-o", log, program,
                    "--print"], env=env, stdout=subprocess.DEVNULL, check=True)
    opened = []
    with open(log) as lines:
        for line in lines:
            if '"' in line and "ENOENT" not in line:
                opened.append(line.split('"')[1])
    return opened


class Lines:
    """Reads a program's output on a thread of its own, each line with the
    real moment it came; the thread sleeps until a line comes."""

    def __init__(self, process):
        self.lines = []
        self.thread = threading.Thread(target=self.read, args=(process.stdout,), daemon=True)
        self.thread.start()

    def read(self, stream):
        for line in stream:
            self.lines.append((time.time(), line.decode("utf-8", "replace").strip()))


def task_counters(pid):
    """CPU nanoseconds of all threads, context switches of the main thread
    and of all threads, and the number of threads."""
    cpu = main = every = threads = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
            cpu += int(schedstat.read().split()[0])
        with open(f"/proc/{pid}/task/{task}/status") as status:
            switches = sum(int(line.split()[1]) for line in status
                           if line.startswith(("voluntary_ctxt", "nonvoluntary_ctxt")))
        every += switches
        if task == str(pid):
            main = switches
        threads += 1
    return cpu, main, every, threads


def memory(pid):
    """VmRSS and VmHWM (the peak) in KiB."""
    with open(f"/proc/{pid}/status") as status:
        values = dict(line.split(":", 1) for line in status if line.startswith("Vm"))
    return int(values["VmRSS"].split()[0]), int(values["VmHWM"].split()[0])


def changes_between(start, end):
    """How many times the count changes from start to end."""
    counts = [count_in_time_zone(s, ZONE_NAME, OFFSET_MINUTES) for s in range(int(start), int(end) + 1)]
    return sum(1 for a, b in zip(counts, counts[1:]) if a != b)


def stale_share(lines, start, end):
    """The share of the seconds from start to end in which the last line
    printed was not the count of that second: how often a status bar fed by
    these lines shows a count that is no longer right."""
    wrong = total = 0
    for second in range(int(start) + 1, int(end)):
        # Halfway through the second, the count of that whole second.
        shown = [text for moment, text in lines if moment <= second + 0.5]
        total += 1
        if not shown or shown[-1] != str(count_in_time_zone(second, ZONE_NAME, OFFSET_MINUTES)):
            wrong += 1
    return wrong / total if total else 0.0


def line_delays(lines):
    """For each line after the first, how long after the change of the
    count it came: the moment less the whole second at which its count began."""
    delays = []
    for moment, text in lines[1:]:
        second = int(moment)
        if text != str(count_in_time_zone(second, ZONE_NAME, OFFSET_MINUTES)):
            continue  # not the count of its moment: no delay to tell
        while count_in_time_zone(second - 1, ZONE_NAME, OFFSET_MINUTES) == int(text):
            second -= 1
        delays.append(moment - second)
    return delays


def end_group(process):
    """Ends a program started in a session of its own, all of it, and gives
    its own accounting, children it reaped included."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage


def switch_transcript(program, env):
    """tempelo --follow with Berlin saved, on a clock set to 01:58:30 CET on
    the morning summer time begins: each line with the fake wall clock."""
    zone = ZoneInfo(ZONE_NAME)
    start_fake = datetime.datetime(2026, 3, 29, 1, 58, 30, tzinfo=zone).timestamp()
    offset = start_fake - time.time()
    fake_env = dict(env, LD_PRELOAD=FAKETIME_LIBRARY, FAKETIME=f"{offset:+.6f}")
    process = subprocess.Popen([program, "--follow"], env=fake_env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    return process, Lines(process), offset


def main():
    program, work = sys.argv[1:3]
    floor = sys.argv[3:4]
    config = os.path.join(work, "terminal-config")
    home = os.path.join(work, "terminal-home")
    os.makedirs(config, exist_ok=True)
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(config, STORE_NAME), "w") as store:
        store.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")
    # No display, no session bus, nothing of the caller's desktop.
    env = dict(PATH=os.environ["PATH"], HOME=home, XDG_CONFIG_HOME=config, LANG="C.UTF-8",
               TZ=ZONE_NAME, DBUS_SESSION_BUS_ADDRESS="disabled:")

    say(f"start to exit: {STARTS} starts of each, in turn, after one unmeasured start")
    commands = {"tempelo --print": [program, "--print"],
                "tempelo --version": [program, "--version"],
                "date +%s": ["date", "+%s"]}
    if floor:
        commands[CORE_FLOOR] = floor
    starts = start_to_exit(commands, env, work)
    ratios = [a["wall"] / b["wall"] for a, b in zip(starts["tempelo --print"],
                                                      starts["tempelo --version"])]
    opened = opened_files(program, env, work)
    plugins = [path for path in opened if "/plugins/" in path]

    say(f"idle: tempelo --follow and a shell loop printing the count every {LOOP_SECONDS} s, "
        f"side by side, {SETTLE_SECONDS:g} s to settle, {FOLLOW_SECONDS:g} s counted")
    follow = subprocess.Popen([program, "--follow"], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    follow_lines = Lines(follow)
    switch = switch_transcript(program, env) if SWITCH_SECONDS > 0 else None
    time.sleep(SETTLE_SECONDS)
    loop = subprocess.Popen(["sh", "-c", f"while :; do {program} --print; sleep {LOOP_SECONDS}; "
                             "done"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    loop_lines = Lines(loop)
    window_start = time.time()
    before = task_counters(follow.pid)
    if switch:
        time.sleep(max(0.0, min(SWITCH_SECONDS, FOLLOW_SECONDS) - SETTLE_SECONDS))
        switch_usage = end_group(switch[0])
    time.sleep(max(0.0, window_start + FOLLOW_SECONDS - time.time()))
    after = task_counters(follow.pid)
    window_end = time.time()
    rss, peak = memory(follow.pid)
    end_group(follow)
    loop_usage = end_group(loop)
    changes = changes_between(window_start, window_end)

    print()
    print(f"Tempelo's terminal modes: {os.cpu_count()} CPUs")
    print(f"start to exit over {STARTS} starts each: median [minimum-maximum]")
    print()
    print(f"{'':34}{'wall (ms)':22}{'peak RSS (MiB)':22}{'CPU (ms)':20}{'switches'}")
    for name, runs in starts.items():
        print(f"{name:34}{spread([r['wall'] for r in runs], 1e-3, '{:.1f}'):22}"
              f"{spread([r['peak'] for r in runs], 1024):22}"
              f"{spread([r['cpu'] for r in runs], 1e-3, '{:.1f}'):20}"
              f"{spread([r['switches'] for r in runs], 1, '{:.0f}')}")
    print()
    print(f"tempelo --print opens {len(opened)} files; Qt plugins among them: "
          f"{', '.join(plugins) or 'none'}")
    print()
    window = window_end - window_start
    cpu_ms = (after[0] - before[0]) / 1e6
    main_wakeups = after[1] - before[1]
    all_wakeups = after[2] - before[2]
    follow_in_window = [line for line in follow_lines.lines if window_start <= line[0] <= window_end]
    loop_cpu_ms = (loop_usage.ru_utime + loop_usage.ru_stime) * 1e3
    loop_switches = loop_usage.ru_nvcsw + loop_usage.ru_nivcsw
    print(f"idle over {window:.0f} s, in which the count changed {changes} times:")
    print(f"  tempelo --follow      {len(follow_in_window)} lines, main thread woke "
          f"{main_wakeups} times, its {after[3]} thread(s) {all_wakeups} times, "
          f"CPU {cpu_ms:.2f} ms; RSS {rss / 1024:.2f} MiB (peak {peak / 1024:.2f} MiB)")
    delays = line_delays(follow_lines.lines)
    if delays:
        print(f"                        lines came {spread(delays, 1e-3, '{:.1f}')} ms after "
              f"their change")
    print(f"                        its last line was not the count "
          f"{100 * stale_share(follow_lines.lines, window_start, window_end):.1f}% of the time")
    print(f"  shell loop ({LOOP_SECONDS} s)    {len(loop_lines.lines)} lines, "
          f"{2 * len(loop_lines.lines)} processes started, {loop_switches} context switches "
          f"of the shell and the programs it waited for, CPU {loop_cpu_ms:.1f} ms")
    print(f"                        its last line was not the count "
          f"{100 * stale_share(loop_lines.lines, window_start, window_end):.1f}% of the time")

    # A follower holds no more than one start of --print needs; --version
    # reads no settings and no time zone, so it needs less than either.
    print_peak = statistics.median(r["peak"] for r in starts["tempelo --print"])
    ratio = statistics.median(ratios)
    print()
    print(f"{'':44}{'value':12}{'target':12}")
    rows = [("--print start to exit / --version's", f"{ratio:.3f}", "<= 1.10", ratio <= 1.10),
            ("Qt plugins --print opens", str(len(plugins)), "0", not plugins),
            ("--follow main-thread wake-ups", str(main_wakeups), f"<= {changes + 2}",
             main_wakeups <= changes + 2),
            ("--follow RSS / --print's peak", f"{rss / print_peak:.3f}", "<= 1.00",
             rss <= print_peak)]
    rows += floor_rows(starts, ["tempelo --print", "tempelo --version"], CORE_FLOOR)
    for label, value, target, met in rows:
        print(f"{label:44}{value:12}{target:12}{'met' if met else 'missed'}")

    if switch:
        _, lines, offset = switch
        print()
        print(f"tempelo --follow with Berlin saved, TZ={ZONE_NAME}, the clock set to "
              f"2026-03-29 01:58:30 CET, for {min(SWITCH_SECONDS, FOLLOW_SECONDS):g} s:")
        zone = ZoneInfo(ZONE_NAME)
        for moment, text in lines.lines:
            fake = datetime.datetime.fromtimestamp(moment + offset, zone)
            expected = count_in_time_zone(int(moment + offset), ZONE_NAME, OFFSET_MINUTES)
            print(f"  {fake:%H:%M:%S.%f}"[:-3] + f" {fake:%Z}  {text:>6}"
                  f"   (count worked out here: {expected})")
        print(f"  (CPU {1e3 * (switch_usage.ru_utime + switch_usage.ru_stime):.1f} ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
