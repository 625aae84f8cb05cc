"""What the tests that run the real program know of it: its titles, its
settings file, the count it shows at a moment, and how often its main
thread has been woken; and the entry of a test whose parts run it each
with a folder of their own, some under libfaketime, and its end by a
signal while it waits in a write to a reader that does not read."""

import calendar
import configparser
import fcntl
import datetime
import math
import os
import re
import subprocess
import sys
import time
from fractions import Fraction
from zoneinfo import ZoneInfo

from checks import SKIPPED, chosen, run_parts

PROGRAM_TITLE = "Tempelo V1.2"
COUNT_TITLE = re.compile(r"(-?\d+) Beats \(Tempelo V1\.2\)")
DIALOG_TITLE = "Setup (Tempelo)"
STORE_NAME = "Brennaforge.conf"
FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"

# The time zone of the tz database each city of the table lies in, whose
# clock --city reads.
CITY_ZONES = {
    "Chicago": "America/Chicago",
    "Edmonton": "America/Edmonton",
    "Fairbanks": "America/Anchorage",
    "Honolulu": "Pacific/Honolulu",
    "Los Angeles": "America/Los_Angeles",
    "Montreal": "America/Toronto",
    "New York": "America/New_York",
    "Newfoundland": "America/St_Johns",
    "Nome": "America/Nome",
    "Salt Lake City": "America/Denver",
    "San Francisco": "America/Los_Angeles",
    "Seattle": "America/Los_Angeles",
    "Toronto": "America/Toronto",
    "Vancouver": "America/Vancouver",
    "Washington DC": "America/New_York",
    "Barbados": "America/Barbados",
    "Bermuda": "Atlantic/Bermuda",
    "Kingston": "America/Jamaica",
    "Mexico City": "America/Mexico_City",
    "Nassau": "America/Nassau",
    "San Juan": "America/Puerto_Rico",
    "Santo Domingo": "America/Santo_Domingo",
    "Suedsandwich Islands": "Atlantic/South_Georgia",
    "Bogota": "America/Bogota",
    "Buenos Aires": "America/Argentina/Buenos_Aires",
    "Havana": "America/Havana",
    "Lima": "America/Lima",
    "Rio de Janeiro": "America/Sao_Paulo",
    "Sao Paulo": "America/Sao_Paulo",
    "Amsterdam": "Europe/Amsterdam",
    "Azores": "Atlantic/Azores",
    "Barcelona": "Europe/Madrid",
    "Belgrade": "Europe/Belgrade",
    "Biel": "Europe/Zurich",
    "Bucharest": "Europe/Bucharest",
    "Budapest": "Europe/Budapest",
    "Copenhagen": "Europe/Copenhagen",
    "Dublin": "Europe/Dublin",
    "Gibraltar": "Europe/Gibraltar",
    "Glasgow": "Europe/London",
    "UTC/GMT": "UTC",
    "Berlin": "Europe/Berlin",
    "Helsinki": "Europe/Helsinki",
    "Istanbul": "Europe/Istanbul",
    "London": "Europe/London",
    "Moscow": "Europe/Moscow",
    "Oslo": "Europe/Oslo",
    "Paris": "Europe/Paris",
    "Prague": "Europe/Prague",
    "Reykjavik": "Atlantic/Reykjavik",
    "Rome": "Europe/Rome",
    "Stockholm": "Europe/Stockholm",
    "Vienna": "Europe/Vienna",
    "Cairo": "Africa/Cairo",
    "Ilsamabad": "Asia/Karachi",
    "Johannesburg": "Africa/Johannesburg",
    "Kap Verde": "Atlantic/Cape_Verde",
    "Lagos": "Africa/Lagos",
    "Mauritius": "Indian/Mauritius",
    "Nairobi": "Africa/Nairobi",
    "Seychelles": "Indian/Mahe",
    "Abu Dhabi": "Asia/Dubai",
    "Bahrain": "Asia/Bahrain",
    "Bangkok": "Asia/Bangkok",
    "Beirut": "Asia/Beirut",
    "Beijing": "Asia/Shanghai",
    "Bombay": "Asia/Kolkata",
    "Calcutta": "Asia/Kolkata",
    "Dubai": "Asia/Dubai",
    "Dhaka": "Asia/Dhaka",
    "Fiji Islands": "Pacific/Fiji",
    "Hong Kong": "Asia/Hong_Kong",
    "Jakarta": "Asia/Jakarta",
    "Jerusalem": "Asia/Jerusalem",
    "Katmandu": "Asia/Kathmandu",
    "Kuala Lumpur": "Asia/Kuala_Lumpur",
    "Kuwait City": "Asia/Kuwait",
    "Manila": "Asia/Manila",
    "New Delhi": "Asia/Kolkata",
    "New Guinea": "Pacific/Port_Moresby",
    "Oman": "Asia/Muscat",
    "Palikir": "Pacific/Pohnpei",
    "Papua Neuginea": "Pacific/Port_Moresby",
    "Rangoon": "Asia/Yangon",
    "Riyadh": "Asia/Riyadh",
    "Salomonen": "Pacific/Guadalcanal",
    "Seoul": "Asia/Seoul",
    "Singapore": "Asia/Singapore",
    "Tehran": "Asia/Tehran",
    "Thimbu": "Asia/Thimphu",
    "Tokyo": "Asia/Tokyo",
    "Adelaide": "Australia/Adelaide",
    "Auckland": "Pacific/Auckland",
    "Brisbane": "Australia/Brisbane",
    "Chatham Island": "Pacific/Chatham",
    "Darwin": "Australia/Darwin",
    "Melbourne": "Australia/Melbourne",
    "Perth": "Australia/Perth",
    "Sydney": "Australia/Sydney",
}


def summer_shift(t):
    """How far the local clock stands ahead of the zone's standard time: its
    offset now less the smaller of its offsets on 1 January and 1 July."""
    offsets = [time.localtime(calendar.timegm((t.tm_year, month, 1, 12, 0, 0))).tm_gmtoff
               for month in (1, 7)]
    return t.tm_gmtoff - min(offsets)


def beat_count(seconds_since_epoch, offset):
    """The count the program shows at that moment, from the local clock less
    its summer-time shift: halves go to the even neighbour, as Python's
    round() of a Fraction does."""
    t = time.localtime(seconds_since_epoch)
    seconds = t.tm_hour * 3600 + (t.tm_min - offset) * 60 + t.tm_sec - summer_shift(t)
    return round(Fraction(seconds * 1000, 86400))


def count_in_time_zone(moment, zone_name, offset):
    """The count at a moment on a computer set to the named zone, worked out
    from the zone rules by Python's own reading of them, whatever zone this
    process runs in: the wall-clock seconds of the day less the summer-time
    shift and the offset, nothing brought into a day."""
    rules = ZoneInfo(zone_name)
    local = datetime.datetime.fromtimestamp(moment, rules)
    standard = min(datetime.datetime(local.year, month, 1, 12, tzinfo=datetime.timezone.utc)
                   .astimezone(rules).utcoffset() for month in (1, 7))
    shift = int((local.utcoffset() - standard).total_seconds())
    seconds = local.hour * 3600 + (local.minute - offset) * 60 + local.second - shift
    return round(Fraction(seconds * 1000, 86400))


def counts_between(start, end, offset):
    """Every count the display can have shown for a moment from start to end."""
    return {beat_count(s, offset) for s in range(math.floor(start), math.ceil(end) + 1)}


def saved_location(path):
    """The three texts the settings file holds, as the program reads them."""
    store = configparser.ConfigParser(interpolation=None)
    store.read(path, encoding="utf-8")
    return dict(store["Tempelo"]) if store.has_section("Tempelo") else {}


def with_clock(env, zone_name=None, frozen_at=None, offset=None, offset_file=None):
    """The environment env of one run of the program, with the time zone as
    TZ (none: the system's), and the clock stopped at a moment or put off
    the real one by an offset in seconds through libfaketime; or by the
    offset a file holds ("+12.5"), read again at every look at the clock,
    so that a test can move the clock of a program that runs."""
    env = dict(env)
    if zone_name is not None:
        env["TZ"] = zone_name
    if frozen_at is not None or offset is not None or offset_file is not None:
        env["LD_PRELOAD"] = FAKETIME_LIBRARY
        if offset_file is not None:
            env.update(FAKETIME_TIMESTAMP_FILE=offset_file, FAKETIME_NO_CACHE="1")
        elif frozen_at is not None:
            # Only the time of day stands still; anything the program
            # times runs on.
            env.update(FAKETIME_FMT="%s", FAKETIME=str(int(frozen_at)),
                       FAKETIME_DONT_FAKE_MONOTONIC="1")
        else:
            # The clocks run at the real rate from the offset on, the
            # one timers run on too, so a line's moment on the fake
            # clock is its real moment plus the offset.
            env["FAKETIME"] = f"{offset:+.6f}"
        # A sanitized build wants its runtime first; libfaketime goes
        # before it, and stays out of what the sanitizers check.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":verify_asan_link_order=0"
    return env


def main_thread_switches(pid):
    """The voluntary context switches of the program's main thread (each a
    sleep it was woken from) and the involuntary ones (where the kernel gave
    its processor to another thread for a moment)."""
    with open(f"/proc/{pid}/task/{pid}/status") as status:
        fields = dict(line.split(":", 1) for line in status)
    return (int(fields["voluntary_ctxt_switches"]),
            int(fields["nonvoluntary_ctxt_switches"]))


def stalled_pipe():
    """A pipe whose reader never reads, already full: the next write to its
    writing end waits, as it waits on a terminal stopped with Ctrl-S. Gives
    the reading and the writing end; the writing end blocks."""
    F_SETPIPE_SZ = 1031
    reader, writer = os.pipe()
    fcntl.fcntl(writer, F_SETPIPE_SZ, 4096)
    os.set_blocking(writer, False)
    try:
        while True:
            os.write(writer, b"x" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(writer, True)
    return reader, writer


def comes_to_wait_in_a_write(process, seconds=10):
    """Whether the running process comes, within the seconds given, to sleep
    in a write to a full pipe."""
    deadline = time.monotonic() + seconds
    while (process.poll() is None and not waits_in_a_write(process.pid)
           and time.monotonic() < deadline):
        time.sleep(0.05)
    return process.poll() is None and waits_in_a_write(process.pid)


def waits_in_a_write(pid):
    """Whether the process sleeps in a write to a full pipe; not once it has
    ended."""
    try:
        with open(f"/proc/{pid}/wchan", encoding="ascii") as waiting:
            return waiting.read().endswith("pipe_write")
    except OSError:
        return False


def ends_in_a_stalled_write(check, what, command, env, end_signal, preexec_fn=None,
                            wait_seconds=10, end_seconds=5):
    """Starts command with its standard output on a stalled pipe, checks
    (check is checks.expect or checks.require) that it comes to wait in its
    write there within wait_seconds, sends it end_signal, and checks that it
    ends within end_seconds with status 0 and nothing on its error output.
    Gives whether both held; the process ends with the check either way."""
    reader, writer = stalled_pipe()
    try:
        try:
            process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=writer,
                                       stderr=subprocess.PIPE, preexec_fn=preexec_fn)
        finally:
            os.close(writer)
        try:
            if not check(comes_to_wait_in_a_write(process, wait_seconds),
                         f"{what}: it waits in its write to the full pipe"):
                return False
            process.send_signal(end_signal)
            sent = time.monotonic()
            try:
                status = process.wait(end_seconds)
            except subprocess.TimeoutExpired:
                status = None
            err = process.stderr.read() if status is not None else b""
            return check((status, err) == (0, b""),
                         f"{what}: ends with 0, quietly: status {status} after "
                         f"{time.monotonic() - sent:.2f} s, {err!r}")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.stderr.close()
    finally:
        os.close(reader)


def run_each_part(script, parts, faked_clock_parts, what_needs_the_clock, take_program, new_run,
                  paths=("PATH_TO_TEMPELO",)):
    """The entry of a test run as SCRIPT PATH_TO_TEMPELO [--part PART]...
    (or the other paths named): hands the paths to take_program, leaves out the parts that
    need libfaketime where it is not installed (the test is skipped where
    nothing is left), and runs each part chosen with a run of its own
    (new_run(), closed after the part). Gives the exit status where it is
    not the checks'."""
    if len(sys.argv) != 1 + len(paths):
        print(f"usage: {script} {' '.join(paths)} [--part PART]...", file=sys.stderr)
        return 2
    take_program(*sys.argv[1:1 + len(paths)])
    parts = chosen(parts)
    if not os.path.exists(FAKETIME_LIBRARY) and set(parts) & set(faked_clock_parts):
        print(f"skipped: {what_needs_the_clock}, libfaketime is not installed "
              "(./test.sh installs it)")
        parts = [each for each in parts if each not in faked_clock_parts]
        if not parts:
            return SKIPPED
    # Each part with a home and a settings folder of its own.
    for each in parts:
        run = new_run()
        try:
            run_parts([each], run)
        finally:
            run.close()
    return None
