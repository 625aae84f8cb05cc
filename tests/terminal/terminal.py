#!/usr/bin/env python3
"""The program's terminal modes, run as a status bar, a shell prompt or a
script runs them: --print, --follow, --list-cities, --city, --format and
--json, and every error they answer with.

    terminal.py PATH_TO_TEMPELO [--part PART]...

(PART: the name of one part below, to run only those; all of them without;
--list names them.)

Nothing here needs a display: the runs have no DISPLAY and no
WAYLAND_DISPLAY (but for one, whose DISPLAY takes the connection and never
answers), a HOME and a settings folder of the test's own, TZ set per case, and Debian's libfaketime preloaded where the case needs a moment of
its own (the clock stopped at that moment for --print, or put forward or
back by a fixed offset for --follow, so that --follow's lines can still be
timed against the real clock). Each count is checked against one worked
out here from Python's own reading of the zone rules.

--follow is timed against the real clock: a new line within 0.2 s after the
count changes and none in between; at most a couple of wake-ups of the main
thread while the count stays; the end with status 0 on SIGTERM, SIGINT and
SIGHUP, also while a line waits for a reader that does not read, and by
the next line at the latest once nobody reads the output; no jump
across a switch of summer time; a change of the computer's time zone
followed within a second, whatever the zone file's times say, a FIFO in
its place or no file at all counted as UTC, and no wake-up for entries
made in /etc under other names (in a mount namespace of the test's own, with a
private copy of /etc; that part skips with one line where no namespace can
be made). Every run leaves the settings folder as it was, byte for byte.

Each part runs even when one before it failed, so that one fault does not
hide the others. Exit status 0 when every check holds, 1 otherwise.
"""

import datetime
import hashlib
import json
import math
import os
import select
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
from fractions import Fraction
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from checks import Failure, chosen, expect, main, part, run_parts  # noqa: E402
from desktop import die_with_this_test, missing_tools_status  # noqa: E402
from program import (CITY_ZONES, FAKETIME_LIBRARY, STORE_NAME,  # noqa: E402
                     count_in_time_zone, ends_in_a_stalled_write, with_clock)

BERLIN_SAVED = "[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n"
LONDON_SAVED = "[Tempelo]\nland=Europe\ncity=London\nzone=0\n"
# How late a line may come after the count changed.
LINE_WITHIN = 0.2
# How many times the main thread may wake while the count stays, over the
# quiet spell below: a 3-second tick would wake it four times or more.
QUIET_WAKEUPS = 2
QUIET_SECONDS = 12.0
ZONES = "/usr/share/zoneinfo"
LOCALTIME = "/etc/localtime"

def epoch(zone_name, local_text):
    """The moment a clock in the named zone shows that date and time."""
    local = datetime.datetime.strptime(local_text, "%Y-%m-%d %H:%M:%S")
    return int(local.replace(tzinfo=ZoneInfo(zone_name)).timestamp())


def wall_clock(moment, zone_name):
    """HH:MM:SS on a clock in the named zone at that moment."""
    return datetime.datetime.fromtimestamp(int(moment), ZoneInfo(zone_name)).strftime("%H:%M:%S")


def next_change(zone_name, offset_minutes, after):
    """The first whole second after the moment given at which the count
    changes, and the count from then on. The program reads the clock to the
    second, so the count only ever changes on a whole second."""
    moment = math.floor(after)
    count = count_in_time_zone(moment, zone_name, offset_minutes)
    while True:
        moment += 1
        later = count_in_time_zone(moment, zone_name, offset_minutes)
        if later != count:
            return moment, later


def counts_from(zone_name, offset_minutes, start, end):
    """Every count the clock shows from start to end."""
    return {count_in_time_zone(s, zone_name, offset_minutes) for s in range(math.floor(start), math.floor(end) + 1)}


class Terminal:
    """Runs the program as a terminal runs it, with a home and a settings
    folder of the test's own and no display."""

    HIDDEN_PREFIXES = ("QT_", "FAKETIME")
    HIDDEN_NAMES = ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "TZ",
                    "LD_PRELOAD")

    def __init__(self, program, scratch):
        self.program = program
        self.scratch = scratch
        self.home = os.path.join(scratch, "home")
        self.config = os.path.join(scratch, "config")
        for folder in (self.home, self.config):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(self.HIDDEN_PREFIXES) and key not in self.HIDDEN_NAMES}
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=self.config,
                        DBUS_SESSION_BUS_ADDRESS="disabled:")
        self.followers = []

    @property
    def store(self):
        return os.path.join(self.config, STORE_NAME)

    def save(self, text):
        """The settings file's text; None for no settings file."""
        if text is None:
            if os.path.exists(self.store):
                os.remove(self.store)
            return
        with open(self.store, "w", encoding="utf-8") as store:
            store.write(text)

    def environment(self, zone_name=None, frozen_at=None, offset=None, **more):
        """The environment of one run: the time zone as TZ (none: the system's),
        the clock stopped at a moment or put off the real one by an offset
        in seconds, and anything more the case sets."""
        return with_clock(dict(self.env, **more), zone_name, frozen_at, offset)

    def answer(self, *arguments, **when):
        """Runs the program to its end: exit status, standard output and
        standard error, as text."""
        done = subprocess.run([self.program, *arguments], env=self.environment(**when),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                              preexec_fn=die_with_this_test)
        return (done.returncode, done.stdout.decode("utf-8", "replace"),
                done.stderr.decode("utf-8", "replace"))

    def follow(self, *arguments, read=lambda text: text, **when):
        """Starts tempelo --follow; read is how each line is read back."""
        follower = Follower(self, ["--follow", *arguments], self.environment(**when), read)
        self.followers.append(follower)
        return follower

    def close(self):
        for follower in self.followers:
            follower.end()
        self.followers.clear()


def default_signals():
    # Whatever the test was started with, the program starts as from a
    # terminal: SIGINT and SIGPIPE as the system sets them.
    die_with_this_test()
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)


class Follower:
    """A running tempelo --follow: its lines with the real moment each came."""

    def __init__(self, terminal, arguments, env, read):
        self.errors = open(os.path.join(terminal.scratch, f"follow-{time.monotonic_ns()}.err"),
                           "w+b")
        self.started = time.time()
        self.process = subprocess.Popen([terminal.program, *arguments], env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=self.errors, preexec_fn=default_signals)
        self.pid = self.process.pid
        self.reader = self.process.stdout.fileno()
        self.pending = b""
        self.read = read
        self.lines = []

    def next_line(self, seconds):
        """The next whole line and the real moment it came, or None when
        none came within that many seconds (or the output closed)."""
        deadline = time.monotonic() + seconds
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.reader], [], [], left)[0]:
                return None
            chunk = os.read(self.reader, 4096)
            if not chunk:
                return None
            self.pending += chunk
        arrived = time.time()
        line, self.pending = self.pending.split(b"\n", 1)
        text = self.read(line.decode("utf-8", "replace"))
        self.lines.append((text, arrived))
        return text, arrived

    def first_line(self, what):
        line = self.next_line(10)
        if line is None:
            raise Failure(f"{what}: no first line within 10 s; standard error: "
                          f"{self.error_text()!r}")
        return line

    def lines_until(self, moment):
        """Every line that comes until the real moment given."""
        lines = []
        while True:
            line = self.next_line(moment - time.time())
            if line is None:
                return lines
            lines.append(line)

    def close_reader(self):
        self.process.stdout.close()

    def settle(self):
        """Lets the start-up's last steps pass: waits, at most 5 s, until the
        counters of wakeups() stand still, and gives them."""
        previous = self.wakeups()
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            time.sleep(0.25)
            now = self.wakeups()
            if now == previous:
                break
            previous = now
        return previous

    def wakeups(self):
        """Context switches of the main thread and of all threads so far."""
        main = every = 0
        for task in os.listdir(f"/proc/{self.pid}/task"):
            with open(f"/proc/{self.pid}/task/{task}/status") as status:
                switches = sum(int(line.split()[1]) for line in status
                               if line.startswith(("voluntary_ctxt_switches",
                                                   "nonvoluntary_ctxt_switches")))
            every += switches
            if task == str(self.pid):
                main = switches
        return main, every

    def mapped_files(self):
        with open(f"/proc/{self.pid}/maps") as maps:
            return {line.split(None, 5)[5].strip() for line in maps if len(line.split()) == 6}

    def wait(self, seconds):
        """The exit status, or None when it still runs after that many seconds."""
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def error_text(self):
        self.errors.flush()
        self.errors.seek(0)
        return self.errors.read().decode("utf-8", "replace")

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if not self.process.stdout.closed:
            self.process.stdout.close()
        self.errors.close()


def one_line(text):
    return text.endswith("\n") and text.count("\n") == 1


# --- --list-cities ---

def listed_cities(terminal):
    """--list-cities as (continent, city, offset) rows, for the parts that
    go through every city."""
    _, out, _ = terminal.answer("--list-cities")
    rows = [line.split("\t") for line in out.split("\n")[:-1]]
    return [(row[0], row[1], int(row[2])) for row in rows
            if len(row) == 3 and row[2].lstrip("-").isdigit()]


def city_table(terminal, cities):
    """--list-cities: the table, in its order."""
    status, out, err = terminal.answer("--list-cities")
    lines = out.split("\n")
    expect(status == 0 and err == "" and out.endswith("\n"),
           f"--list-cities exits 0 with nothing on standard error: {status} {err!r}")
    rows = [line.split("\t") for line in lines[:-1]]
    expect(len(rows) == 99 and all(len(row) == 3 for row in rows),
           f"--list-cities prints 99 lines of three fields: {len(rows)} lines")
    for number, row in (
            (0, "North America\tChicago\t-360"),
            (7, "North America\tNewfoundland\t-210"),
            (40, "Europe\tUTC/GMT\t0"),
            (41, "Europe\tBerlin\t60"),
            (74, "Asia\tKatmandu\t345"),
            (94, "Australia\tChatham Island\t765"),
            (98, "Australia\tSydney\t600")):
        expect(number < len(lines) - 1 and lines[number] == row,
               f"--list-cities line {number + 1} is {row!r}: "
               f"{lines[number] if number < len(lines) else None!r}")
    continents = []
    for continent, _, _ in rows:
        if not continents or continents[-1] != continent:
            continents.append(continent)
    expect(continents == ["North America", "Central America", "South America", "Europe",
                         "Africa", "Asia", "Australia"],
          f"--list-cities keeps each continent together, in the table's order: {continents}")


def every_city_counts(terminal, cities):
    """--city takes every name --list-cities prints, from any continent, and
    counts with its offset by the city's own clock, on a computer in UTC."""
    moment = epoch("UTC", "2026-01-15 12:34:56")
    terminal.save(None)
    wrong = []
    for continent, city, offset_minutes in cities:
        count = count_in_time_zone(moment, CITY_ZONES.get(city, "UTC"), offset_minutes)
        expected = f"{continent}|{city}|{count}\n"
        status, out, err = terminal.answer("--print", "--city", city, "--format", "%C|%c|%b",
                                           zone_name="UTC", frozen_at=moment)
        if (status, out, err) != (0, expected, ""):
            wrong.append(f"{city}: {status} {out!r} {err!r}, expected {expected!r}")
    expect(cities and not wrong,
           f"--print --city gives each of the {len(cities)} cities its continent and its count, "
           f"with no settings saved: {wrong[:3]}")


# --- --print ---

# Name, computer's time zone, local time there, saved settings, arguments, the
# offset the count is worked out with here, and the count's text.
PRINT_CASES = [
    ("Berlin saved, 14:00 CET in winter", "Europe/Berlin", "2026-01-15 14:00:00",
     BERLIN_SAVED, [], 60, "542"),
    ("Berlin saved, 14:00 CEST in summer: the hour comes off", "Europe/Berlin",
     "2026-07-15 14:00:00", BERLIN_SAVED, [], 60, "500"),
    ("Sydney, 15:08 AEDT in its summer", "Australia/Sydney", "2026-01-15 15:08:00",
     None, ["--city", "Sydney"], 600, "172"),
    ("Sydney, 15:08 AEST in its winter", "Australia/Sydney", "2026-07-15 15:08:00",
     None, ["--city", "Sydney"], 600, "214"),
    ("UTC/GMT at noon", "UTC", "2026-01-15 12:00:00", None, ["--city", "UTC/GMT"], 0, "500"),
    ("just after midnight east of UTC the count is negative", "Europe/Berlin",
     "2026-01-15 00:10:00", BERLIN_SAVED, [], 60, "-35"),
    ("late in the day west of UTC it passes 999", "Pacific/Honolulu", "2026-01-15 23:00:00",
     None, ["--city", "Honolulu"], -600, "1375"),
    ("2.5 beats go down to the even 2", "UTC", "2026-01-15 00:03:36", None,
     ["--city", "UTC/GMT"], 0, "2"),
    ("7.5 beats go up to the even 8", "UTC", "2026-01-15 00:10:48", None,
     ["--city", "UTC/GMT"], 0, "8"),
    ("Dublin in winter, whose rules call winter time the shifted one", "Europe/Dublin",
     "2026-01-15 12:00:00", None, ["--city", "Dublin"], 0, "500"),
    ("Dublin in summer", "Europe/Dublin", "2026-07-15 12:00:00", None, ["--city", "Dublin"],
     0, "458"),
    ("Newfoundland's half hour in summer", "America/St_Johns", "2026-07-15 12:00:00", None,
     ["--city", "Newfoundland"], -210, "604"),
    ("Chatham Island's 765 minutes in its summer", "Pacific/Chatham", "2026-01-15 12:00:00",
     None, ["--city", "Chatham Island"], 765, "-73"),
    ("--city wins over the saved location, by the city's own clock", "Europe/Berlin",
     "2026-07-15 14:00:00", BERLIN_SAVED, ["--city", "Sydney"], 600, "500"),
    ("the saved offset counts, as in the window, also where it is not the city's",
     "Europe/Berlin", "2026-01-15 14:00:00", "[Tempelo]\nland=Europe\ncity=Berlin\nzone=0\n",
     [], 0, "583"),
]


def print_counts(terminal, cities):
    for name, zone_name, local_text, saved, arguments, offset_minutes, text in PRINT_CASES:
        moment = epoch(zone_name, local_text)
        # A city named counts by its own clock, the saved one by the computer's.
        clock = CITY_ZONES[arguments[1]] if arguments[:1] == ["--city"] else zone_name
        worked_out = str(count_in_time_zone(moment, clock, offset_minutes))
        terminal.save(saved)
        status, out, err = terminal.answer("--print", *arguments, zone_name=zone_name,
                                           frozen_at=moment)
        expect((status, out, err) == (0, text + "\n", "") and worked_out == text,
               f"--print {' '.join(arguments)}: {name}: {status} {out!r} {err!r}, "
               f"expected {text!r} (from the zone rules {worked_out!r})")


# --- --format ---

# Name, city, computer's time zone, local time there, format, what it prints. The
# computer is in the city's time zone where the count matters.
FORMAT_CASES = [
    ("%b the count", "UTC/GMT", "UTC", "2026-01-15 12:00:00", "%b", "500"),
    ("%b of a negative count has no zeros", "Berlin", "Europe/Berlin", "2026-01-15 00:29:46",
     "%b", "-21"),
    ("%B puts zeros before 8", "UTC/GMT", "UTC", "2026-01-15 00:11:31", "%B", "008"),
    ("%B puts the zeros after the sign", "Berlin", "Europe/Berlin", "2026-01-15 00:29:46", "%B",
     "-021"),
    ("%B of -5", "Berlin", "Europe/Berlin", "2026-01-15 00:52:48", "%B", "-005"),
    ("%B of 0", "UTC/GMT", "UTC", "2026-01-15 00:00:10", "%B", "000"),
    ("%B leaves three digits as they are", "UTC/GMT", "UTC", "2026-01-15 12:00:00", "%B", "500"),
    ("%B leaves four digits as they are", "Honolulu", "Pacific/Honolulu", "2026-01-15 21:39:22",
     "%B", "1319"),
    ("%c the city", "Los Angeles", "UTC", "2026-01-15 12:00:00", "%c", "Los Angeles"),
    ("%c a city with a slash", "UTC/GMT", "UTC", "2026-01-15 12:00:00", "%c", "UTC/GMT"),
    ("%C the continent", "Los Angeles", "UTC", "2026-01-15 12:00:00", "%C", "North America"),
    ("%t the computer's wall clock in summer", "Berlin", "Europe/Berlin", "2026-07-15 09:05:07",
     "%t", "09:05:07"),
    ("%t in 24-hour form", "Sydney", "Australia/Sydney", "2026-01-15 23:59:59", "%t",
     "23:59:59"),
    ("%% a percent sign", "Berlin", "UTC", "2026-01-15 12:00:00", "%%", "%"),
    ("%%b is text", "Berlin", "UTC", "2026-01-15 12:00:00", "%%b", "%b"),
    ("a prefix", "UTC/GMT", "UTC", "2026-01-15 01:55:12", "@%B", "@080"),
    ("a suffix", "UTC/GMT", "UTC", "2026-01-15 01:55:12", "%B beats", "080 beats"),
    ("text alone", "Berlin", "UTC", "2026-01-15 12:00:00", "beats", "beats"),
    ("every sequence at once", "Berlin", "Europe/Berlin", "2026-01-15 14:00:00",
     "%C/%c %t %b (%B) 100%%", "Europe/Berlin 14:00:00 542 (542) 100%"),
    ("quotes, a backslash and a tab copied", "Berlin", "Europe/Berlin", "2026-01-15 14:00:00",
     "\"%b\"\t\\ '%B'", "\"542\"\t\\ '542'"),
    ("text beyond ASCII copied", "Berlin", "Europe/Berlin", "2026-01-15 14:00:00",
     "ä€𝄞 %b ß", "ä€𝄞 542 ß"),
]


def formats(terminal, cities):
    terminal.save(None)
    for name, city, zone_name, local_text, text, expected in FORMAT_CASES:
        status, out, err = terminal.answer("--print", "--city", city, "--format", text,
                                           zone_name=zone_name,
                                           frozen_at=epoch(zone_name, local_text))
        expect((status, out, err) == (0, expected + "\n", ""),
               f"--format {text!r}: {name}: {status} {out!r} {err!r}, expected {expected!r}")


# --- --json ---

# Name, format (None: the default), the text it gives at 14:00 CET for Berlin.
JSON_CASES = [
    ("the default format", None, "542"),
    ("%B and a suffix", "%B beats", "542 beats"),
    ("quotes, backslashes, a tab and a newline escaped", "\"%b\" \\ \t \\n",
     "\"542\" \\ \t \\n"),
    ("text beyond ASCII", "ä € 𝄞 %b", "ä € 𝄞 542"),
    ("control characters escaped", "\x01%b\x1f", "\x01542\x1f"),
]


def json_lines(terminal, cities):
    terminal.save(BERLIN_SAVED)
    moment = epoch("Europe/Berlin", "2026-01-15 14:00:00")
    for name, text, expected in JSON_CASES:
        arguments = ["--print", "--json"] + (["--format", text] if text is not None else [])
        status, out, err = terminal.answer(*arguments, zone_name="Europe/Berlin",
                                           frozen_at=moment)
        try:
            # Strict: a raw tab or control character in a string fails.
            value = json.loads(out)
        except ValueError as error:
            value = f"not JSON: {error}"
        expect(status == 0 and err == "" and one_line(out) and isinstance(value, dict)
               and set(value) == {"text", "tooltip", "class"} and value["text"] == expected
               and value["class"] == "tempelo",
               f"--json, {name}: one JSON object with text {expected!r} and class tempelo: "
               f"{status} {out!r} {err!r}")
        if isinstance(value, dict):
            tooltip = str(value.get("tooltip"))
            expect("Berlin" in tooltip and "Europe" in tooltip and "14:00:00" in tooltip,
                   f"--json, {name}: the tooltip names the city and continent and gives the "
                   f"local time: {tooltip!r}")


# --- The count's basis ---

# Name, the line the settings file adds to Berlin's, the arguments, whether
# the count is on Biel Mean Time.
BASIS_CASES = [
    ("nothing saved counts on UTC", "", [], False),
    ("BMT saved", "basis=BMT\n", [], True),
    ("UTC saved", "basis=UTC\n", [], False),
    ("a saved text in small letters counts on UTC", "basis=bmt\n", [], False),
    ("another saved text counts on UTC", "basis=Biel\n", [], False),
    ("--basis bmt over nothing saved", "", ["--basis", "bmt"], True),
    ("--basis utc over BMT saved", "basis=BMT\n", ["--basis", "utc"], False),
    ("--basis bmt over UTC saved", "basis=UTC\n", ["--basis=bmt"], True),
]


def shared_counts(moment):
    """The world's count on UTC at a moment as %w and %W write it: "542",
    "541.67"."""
    whole = round(Fraction(int(moment) * 1000, 86400)) % 1000
    hundredths = round(Fraction(int(moment) * 1000, 864)) % 100000
    return f"{whole:03d}", f"{hundredths // 100:03d}.{hundredths % 100:02d}"


def biel_counts(moment):
    """The count on Biel Mean Time at a whole second, in every city the same,
    as PHP's date("B") gives it: the beat begun since Biel's midnight, and
    %W's hundredths begun: 583, "583.33"."""
    into_day = (int(moment) + 3600) % 86400
    hundredths = into_day * 1000 // 864
    return into_day * 10 // 864, f"{hundredths // 100:03d}.{hundredths % 100:02d}"


def bases(terminal, cities):
    """On Biel Mean Time a count is the beat begun since Biel's midnight,
    000 to 999, the window's count and the world's count alike; on UTC the
    window's count is the nearest beat, not brought into 0 to 999. --basis
    counts for its run and saves nothing."""
    # 13:34 UTC: 565.28 beats on UTC, 606.94 on Biel Mean Time, the beat
    # @606 begun, where the nearest beat would be 607.
    moment = epoch("Europe/Berlin", "2026-01-15 14:34:00")
    for name, line, arguments, biel in BASIS_CASES:
        with part(name):
            saved = BERLIN_SAVED + line
            terminal.save(saved)
            if biel:
                count, hundredths = biel_counts(moment)
                whole = f"{count:03d}"
            else:
                count = count_in_time_zone(moment, "Europe/Berlin", 60)
                whole, hundredths = shared_counts(moment)
            expected = f"{count} {whole} {hundredths} 14:34:00\n"
            status, out, err = terminal.answer("--print", "--format", "%b %w %W %t", *arguments,
                                               zone_name="Europe/Berlin", frozen_at=moment)
            expect((status, out, err) == (0, expected, ""),
                   f"--print {' '.join(arguments)}: {status} {out!r} {err!r}, "
                   f"expected {expected!r}")
            status, out, err = terminal.answer("--print", "--json", *arguments,
                                               zone_name="Europe/Berlin", frozen_at=moment)
            expect(status == 0 and json.loads(out or "{}").get("text") == str(count),
                   f"--print --json {' '.join(arguments)}: {status} {out!r} {err!r}, "
                   f"expected the text {count}")
            follower = terminal.follow("--format", "%b", *arguments, zone_name="Europe/Berlin",
                                       frozen_at=moment)
            first, _ = follower.first_line(f"--follow {' '.join(arguments)}")
            expect(first == str(count), f"--follow {' '.join(arguments)} begins with "
                   f"{first!r}, expected {count}")
            follower.end()
            with open(terminal.store, encoding="utf-8") as store:
                expect(store.read() == saved,
                       f"{name}: the settings file stays as it was")
    # On UTC the window's count is the nearest beat in the city's day, past
    # 999 in the evening west of UTC and below 0 after midnight east of it;
    # on Biel Mean Time the beat begun, the same in every city: Berlin's
    # clock at 23:59 is 22:59 UTC (957.64 beats) and 23:59 in Biel
    # (999.31); at 00:10, -34.72 and 6.94; London's clock at 23:30 is 979.17
    # on UTC and 00:30 in Biel, 20.83, never 1020.
    for saved, zone, local_text, counts in (
            (BERLIN_SAVED, "Europe/Berlin", "2026-01-15 23:59:00", ["958", "999"]),
            (BERLIN_SAVED, "Europe/Berlin", "2026-01-16 00:10:00", ["-35", "6"]),
            (LONDON_SAVED, "Europe/London", "2026-01-15 23:30:00", ["979", "20"]),
            (LONDON_SAVED, "Europe/London", "2026-07-15 23:30:00", ["938", "979"])):
        terminal.save(saved)
        answered = [terminal.answer("--print", "--basis", basis, zone_name=zone,
                                    frozen_at=epoch(zone, local_text))
                    for basis in ("utc", "bmt")]
        expected = [(0, f"{count}\n", "") for count in counts]
        expect(answered == expected,
               f"{zone} at {local_text} on UTC and on Biel Mean Time: {answered}, "
               f"expected {counts}")


# --- Errors ---

NOT_A_NUMBER_STORE = "[Tempelo]\nland=Europe\ncity=Berlin\nzone=sixty\n"
FAR_OFF_STORE = "[Tempelo]\nland=Europe\ncity=Berlin\nzone=9999999\n"
# Name, arguments, saved settings, exit status, what standard error names.
ERROR_CASES = [
    ("an unknown city", ["--print", "--city", "Atlantis"], BERLIN_SAVED, 2,
     ["Atlantis", "--list-cities"]),
    ("a city named in other letters than the list's", ["--print", "--city", "berlin"],
     BERLIN_SAVED, 2, ["berlin", "--list-cities"]),
    ("a continent is no city", ["--follow", "--city", "Europe"], BERLIN_SAVED, 2,
     ["Europe", "--list-cities"]),
    ("an unknown % sequence", ["--print", "--format", "%x"], BERLIN_SAVED, 2, ["%x"]),
    ("an unknown % sequence after good ones", ["--print", "--format", "@%B%q"], BERLIN_SAVED, 2,
     ["%q"]),
    ("a % before a letter beyond ASCII", ["--print", "--format", "%é"], BERLIN_SAVED, 2,
     ["%é"]),
    ("an unknown % sequence with --follow", ["--follow", "--json", "--format", "%Z"],
     BERLIN_SAVED, 2, ["%Z"]),
    ("a % at the end", ["--print", "--format", "100%"], BERLIN_SAVED, 2, ["%"]),
    ("--city alone", ["--city", "Berlin"], BERLIN_SAVED, 2, ["--print", "--follow"]),
    ("--format alone", ["--format", "%B"], BERLIN_SAVED, 2, ["--print", "--follow"]),
    ("--json alone", ["--json"], BERLIN_SAVED, 2, ["--print", "--follow"]),
    ("all three without --print or --follow", ["--json", "--city", "Sydney", "--format", "%b"],
     BERLIN_SAVED, 2, ["--print", "--follow"]),
    ("--print with no location saved", ["--print"], None, 1, ["Setup", "--city"]),
    ("--follow with no location saved", ["--follow"], None, 1, ["Setup", "--city"]),
    ("--print --json with no location saved", ["--print", "--json"], None, 1,
     ["Setup", "--city"]),
    ("--print with an empty settings file", ["--print"], "", 1, ["Setup", "--city"]),
    ("--print with a saved city the table does not know", ["--print"],
     "[Tempelo]\nland=Europe\ncity=Atlantis\nzone=60\n", 1, ["Setup", "--city"]),
    ("--print with a saved offset that is not a number", ["--print"], NOT_A_NUMBER_STORE, 1,
     ["Setup", "--city"]),
    ("--print with a saved offset that is empty", ["--print"],
     "[Tempelo]\nland=Europe\ncity=Berlin\nzone=\n", 1, ["Setup", "--city"]),
    ("--follow with a saved offset that is not a number", ["--follow"], NOT_A_NUMBER_STORE, 1,
     ["Setup", "--city"]),
    # The count must fit the window's display: an offset this far off gives none.
    ("--print with a saved offset too far off to give a count", ["--print"], FAR_OFF_STORE, 1,
     ["Setup", "--city"]),
    ("--follow with a saved offset too far off to give a count", ["--follow"], FAR_OFF_STORE, 1,
     ["Setup", "--city"]),
    ("--city without its name", ["--print", "--city"], BERLIN_SAVED, 2, ["city"]),
    ("an unknown option beside --print", ["--print", "--bogus"], BERLIN_SAVED, 2, ["bogus"]),
    ("a basis that is none", ["--print", "--basis", "cet"], BERLIN_SAVED, 2,
     ["--basis", "utc", "bmt", "cet"]),
    ("a basis in capitals with --follow", ["--follow", "--basis", "BMT"], BERLIN_SAVED, 2,
     ["--basis", "BMT"]),
    ("--basis without its value", ["--print", "--basis"], BERLIN_SAVED, 2, ["--basis"]),
]


def errors(terminal, cities):
    for name, arguments, saved, expected_status, named in ERROR_CASES:
        terminal.save(saved)
        status, out, err = terminal.answer(*arguments, zone_name="Europe/Berlin")
        expect(status == expected_status and out == "" and one_line(err)
               and err.startswith("tempelo: ") and all(word in err for word in named),
               f"{' '.join(arguments)}: {name}: exit {expected_status}, nothing on standard "
               f"output, one line naming {named}: {status} {out!r} {err!r}")


# --- No display ---

def no_display(terminal, cities):
    """A DISPLAY whose server takes the connection and never answers: a
    program that opened it would wait for ever."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as server:
        number = next(n for n in range(40, 100) if binds(server, 6000 + n))
        server.listen(4)
        hostile = dict(DISPLAY=f"127.0.0.1:{number}", WAYLAND_DISPLAY="wayland-none",
                       QT_QPA_PLATFORM="xcb")
        terminal.save(BERLIN_SAVED)
        try:
            status, out, err = terminal.answer("--print", zone_name="Europe/Berlin", **hostile)
        except subprocess.TimeoutExpired:
            status, out, err = "still running after 30 s", "", ""
        expect(status == 0 and one_line(out) and err == "",
               f"--print with a DISPLAY that never answers and QT_QPA_PLATFORM=xcb prints its "
               f"line: {status} {out!r} {err!r}")
        follower = terminal.follow(zone_name="Europe/Berlin", **hostile)
        line = follower.next_line(10)
        expect(line is not None, f"--follow with that DISPLAY prints its first line: {line}")
        plugins = sorted(path for path in follower.mapped_files() if "/plugins/" in path)
        expect(not plugins, f"--follow has no Qt plugin loaded: {plugins}")
        follower.end()
        expect(not select.select([server], [], [], 0)[0],
               "neither connected to the display")


def binds(server, port):
    try:
        server.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False


# --- --follow ---

def saved_city(continent, city, offset_minutes):
    """The settings of a location saved: it counts by the computer's clock,
    as the window does, whatever the city."""
    return f"[Tempelo]\nland={continent}\ncity={city}\nzone={offset_minutes}\n"


def city_changing(terminal, cities, soonest, latest):
    """Saves a city of the table, on a computer in UTC, whose count changes
    between soonest and latest seconds from now: (city, offset_minutes, moment of
    the change, count from then on). Their offsets in minutes give the
    cities' counts changes at many moments."""
    now = time.time()
    found = []
    for continent, city, offset_minutes in cities:
        change, count = next_change("UTC", offset_minutes, now)
        if soonest <= change - now <= latest:
            found.append((change, continent, city, offset_minutes, count))
    if not found:
        raise Failure(f"no city's count changes between {soonest} and {latest} s from now")
    # The soonest, so that the test waits no longer than it must.
    change, continent, city, offset_minutes, count = min(found)
    terminal.save(saved_city(continent, city, offset_minutes))
    return city, offset_minutes, change, count


def plain_line(count):
    return str(count)


def check_first_line(follower, line, zone_name, offset_minutes, what, offset=0.0, form=plain_line):
    """The first line, at once: the count of some moment from the start to
    the line (on a clock that stands offset seconds off the real one)."""
    text, arrived = line
    expected = counts_from(zone_name, offset_minutes, follower.started + offset, arrived + offset)
    expect(any(text == form(count) for count in expected),
           f"{what}: the first line at once is the count: {text!r}, expected one of "
           f"{[form(count) for count in sorted(expected)]}")


def check_line_at_change(follower, change_real, count, what, form=plain_line):
    """The line the change brings: it comes no sooner than the change and
    within LINE_WITHIN after it, and nothing comes before it."""
    lines = follower.lines_until(change_real + 2)
    early = [text for text, arrived in lines if arrived < change_real]
    expect(not early, f"{what}: no line before the change: {early}")
    late = [(text, arrived) for text, arrived in lines if arrived >= change_real]
    if not expect(late, f"{what}: a line comes at the change"):
        return
    text, arrived = late[0]
    expect(text == form(count) and arrived - change_real <= LINE_WITHIN,
           f"{what}: {text!r} came {arrived - change_real:.3f} s after the change, expected "
           f"{form(count)!r} within {LINE_WITHIN} s")


def follow_change_on_real_clock(terminal, cities):
    city, offset_minutes, change, count = city_changing(terminal, cities, 3, 40)
    what = f"--follow with {city!r} saved, on the real clock"
    follower = terminal.follow(zone_name="UTC")
    check_first_line(follower, follower.first_line(what), "UTC", offset_minutes, what)
    check_line_at_change(follower, change, count, what)
    follower.end()


def json_prefixed_line(count):
    """The line --json --format '@%B' gives for Berlin, as the program
    writes it once read back: compared as JSON, whatever the spacing."""
    padded = f"-{-count:03d}" if count < 0 else f"{count:03d}"
    return json.dumps({"text": f"@{padded}", "class": "tempelo"}, sort_keys=True)


def as_json_without_tooltip(text):
    try:
        value = json.loads(text)
    except ValueError:
        return text
    if not isinstance(value, dict):
        return text
    value.pop("tooltip", None)
    return json.dumps(value, sort_keys=True)


# Name, arguments, the line of a count, how a line the program wrote is
# read before it is compared with that.
FOLLOW_FORMS = [
    ("plain lines", [], plain_line, lambda text: text),
    ("JSON lines with a format", ["--json", "--format", "@%B"], json_prefixed_line,
     as_json_without_tooltip),
]


def follow_change_under_faketime(terminal, cities):
    """Berlin saved, on a clock put forward into a winter afternoon, three
    seconds before its count changes."""
    terminal.save(BERLIN_SAVED)
    afternoon = epoch("Europe/Berlin", "2026-01-15 14:00:00")
    for name, arguments, form, read in FOLLOW_FORMS:
        change_fake, count = next_change("Europe/Berlin", 60, afternoon)
        afternoon = change_fake + 60
        start_real = time.time() + 0.05
        offset = (change_fake - 3) - start_real
        what = (f"{' '.join(['--follow', *arguments])}, {name}, with Berlin saved at "
                f"{wall_clock(change_fake - 3, 'Europe/Berlin')} CET")
        follower = terminal.follow(*arguments, zone_name="Europe/Berlin", offset=offset,
                                   read=read)
        check_first_line(follower, follower.first_line(what), "Europe/Berlin", 60, what,
                         offset, form)
        check_line_at_change(follower, change_fake - offset, count, what, form)
        follower.end()


def follow_quiet(terminal, cities):
    """While the count stays, no line and (almost) no wake-up."""
    city, offset_minutes, change, _ = city_changing(terminal, cities, QUIET_SECONDS + 12, 90)
    what = f"--follow with {city!r} saved, while the count stays"
    follower = terminal.follow(zone_name="UTC")
    follower.first_line(what)
    follower.settle()
    before = follower.wakeups()
    end = time.time() + QUIET_SECONDS
    expect(end < change, "the quiet spell ends before the count changes")
    lines = follower.lines_until(end)
    after = follower.wakeups()
    main, every = after[0] - before[0], after[1] - before[1]
    expect(not lines, f"{what}: no line over {QUIET_SECONDS:g} s: {lines}")
    expect(main <= QUIET_WAKEUPS and every <= QUIET_WAKEUPS,
           f"{what}: the main thread woke {main} times over {QUIET_SECONDS:g} s, all threads "
           f"{every} times (at most {QUIET_WAKEUPS})")
    follower.end()


def follow_ends_on_signals(terminal, cities):
    terminal.save(BERLIN_SAVED)
    # SIGHUP: the terminal it writes to was closed.
    for name in ("SIGTERM", "SIGINT", "SIGHUP"):
        follower = terminal.follow(zone_name="Europe/Berlin")
        follower.first_line(f"--follow before {name}")
        follower.process.send_signal(getattr(signal, name))
        sent = time.monotonic()
        status = follower.wait(5)
        expect(status == 0 and follower.error_text() == "",
               f"--follow ends with status 0 on {name}, quietly: status {status} after "
               f"{time.monotonic() - sent:.2f} s, {follower.error_text()!r}")
        follower.end()


def follow_ends_while_a_line_waits_for_a_stalled_reader(terminal, cities):
    """A reader that does not read (a terminal stopped with Ctrl-S, a full
    pipe) holds the next line in its write: an end signal still ends the
    program at once, with status 0."""
    terminal.save(BERLIN_SAVED)
    for name in ("SIGTERM", "SIGINT", "SIGHUP"):
        # The world's hundredths change about every 0.86 s.
        ends_in_a_stalled_write(expect, f"--follow and {name} while a line waits for the reader",
                                [terminal.program, "--follow", "--format", "%W"],
                                terminal.environment(zone_name="Europe/Berlin"),
                                getattr(signal, name), preexec_fn=default_signals)


def follow_ends_without_reader(terminal, cities):
    """A status bar that restarts closes the pipe: the program ends, quietly,
    by the next line at the latest."""
    city, offset_minutes, change, _ = city_changing(terminal, cities, 2, 30)
    follower = terminal.follow(zone_name="UTC")
    follower.first_line("--follow before its reader goes")
    follower.close_reader()
    status = follower.wait(change + LINE_WITHIN + 1 - time.time())
    gone = time.time()
    # The one line it says at the start: the computer's clock is on UTC,
    # the city's zone another.
    said = [line for line in follower.error_text().splitlines()
            if not line.startswith("tempelo: This computer's clock is on UTC;")]
    expect(status in (0, -signal.SIGPIPE) and said == [],
           f"--follow --city {city!r} ends quietly once its reader has gone, by the next line "
           f"at the latest: status {status}, {gone - change:+.2f} s from the next change, "
           f"{follower.error_text()!r}")
    follower.end()


# Name, computer's time zone, the moment its clock switches (UTC).
SWITCHES = [
    ("Berlin in spring, 02:00 CET to 03:00 CEST", "Europe/Berlin", "2026-03-29 01:00:00"),
    ("Berlin in autumn, 03:00 CEST back to 02:00 CET", "Europe/Berlin", "2026-10-25 01:00:00"),
    ("Sydney in autumn, 03:00 AEDT back to 02:00 AEST", "Australia/Sydney",
     "2026-04-04 16:00:00"),
]


def follow_across_summer_switch(terminal, cities):
    """The count goes on without a jump where the clock goes forward or
    back: the only line after the first one is the next count, at its time.
    The city is saved, and counts by the computer's clock."""
    for name, zone_name, switch_text in SWITCHES:
        switch = epoch("UTC", switch_text)
        rules = ZoneInfo(zone_name)
        before = datetime.datetime.fromtimestamp(switch - 1, rules).utcoffset()
        after = datetime.datetime.fromtimestamp(switch, rules).utcoffset()
        if not expect(before != after, f"{zone_name}'s clock switches at {switch_text} UTC"):
            continue
        start = switch - 3
        # A city whose count changes soon after the switch, and not before it.
        found = sorted((change, continent, city, offset_minutes, count)
                       for continent, city, offset_minutes in cities
                       for change, count in [next_change(zone_name, offset_minutes, start)]
                       if switch + 2 <= change <= switch + 20)
        if not expect(found, f"{name}: some city's count changes 2 to 20 s after the switch"):
            continue
        change, continent, city, offset_minutes, count = found[0]
        terminal.save(saved_city(continent, city, offset_minutes))
        start_real = time.time() + 0.05
        offset = start - start_real
        what = (f"--follow with {city!r} saved, across {name}, from "
                f"{wall_clock(start, zone_name)}")
        follower = terminal.follow(zone_name=zone_name, offset=offset)
        text, arrived = follower.first_line(what)
        expect(text == str(count_in_time_zone(start, zone_name, offset_minutes)),
               f"{what}: the first line is the count before the switch: {text!r}")
        check_line_at_change(follower, change - offset, count, what)
        shown = [f"{text} at {wall_clock(moment + offset, zone_name)}"
                 for text, moment in follower.lines]
        print(f"    {what}: {shown}", flush=True)
        follower.end()


# --- The computer's time zone changes ---

def zone_bytes(name):
    with open(os.path.join(ZONES, name), "rb") as zone:
        return zone.read()


def wait_for_zone(follower, zone_name, since, what):
    """A line with the count in the named zone within a second."""
    deadline = since + 1.0
    seen = []
    while True:
        line = follower.next_line(deadline - time.time())
        if line is None:
            expect(False, f"{what}: no line with its count within 1 s; lines: {seen}")
            return
        text, arrived = line
        seen.append(text)
        counts = counts_from(zone_name, 60, since - 1, arrived)
        if text.lstrip("-").isdigit() and int(text) in counts:
            expect(True, f"{what}: {text!r} came {arrived - since:.3f} s after "
                        f"(lines: {seen})")
            return


def zone_by_new_link(terminal):
    """As timedatectl does it: a new link renamed over the old one."""
    if os.path.lexists(LOCALTIME):
        os.remove(LOCALTIME)
    os.symlink(os.path.join(ZONES, "Europe/Berlin"), LOCALTIME)
    follower = terminal.follow()
    check_first_line(follower, follower.first_line("--follow in Berlin"), "Europe/Berlin", 60,
                     "--follow with /etc/localtime a link to Berlin and no TZ")
    os.symlink(os.path.join(ZONES, "America/New_York"), LOCALTIME + ".new")
    os.rename(LOCALTIME + ".new", LOCALTIME)
    wait_for_zone(follower, "America/New_York", time.time(),
                  "--follow: a new link to New York in its place")
    follower.end()


def zone_rewritten_in_place(terminal):
    """/etc/localtime a plain file, overwritten with another zone's rules."""
    os.remove(LOCALTIME)
    with open(LOCALTIME, "wb") as zone:
        zone.write(zone_bytes("Europe/Berlin"))
    follower = terminal.follow()
    check_first_line(follower, follower.first_line("--follow in Berlin"), "Europe/Berlin", 60,
                     "--follow with /etc/localtime holding Berlin's rules and no TZ")
    # Just after a whole second, where the kernel's coarse clock can still
    # give the file the time of the second before.
    written = os.stat(LOCALTIME).st_mtime
    while int(time.time()) <= int(written):
        time.sleep(0.05)
    with open(LOCALTIME, "r+b") as zone:
        zone.truncate(0)
        zone.write(zone_bytes("America/New_York"))
    wait_for_zone(follower, "America/New_York", time.time(),
                  "--follow: New York's rules written into the file")
    follower.end()


def put_in_place(zone_name=None):
    """A new link to the named zone, or a FIFO for none, renamed over
    /etc/localtime as timedatectl renames its link."""
    if zone_name is None:
        os.mkfifo(LOCALTIME + ".new")
    else:
        os.symlink(os.path.join(ZONES, zone_name), LOCALTIME + ".new")
    os.rename(LOCALTIME + ".new", LOCALTIME)


def zone_rewritten_in_the_same_second(terminal):
    """The file rewritten in place with a time of change in the second of
    the version read first, as a rewrite within that second leaves it; then
    twice within the next second. The times alone tell the C library only of
    the first rewrite in a new second."""
    os.remove(LOCALTIME)
    second = int(time.time())
    with open(LOCALTIME, "wb") as zone:
        zone.write(zone_bytes("Europe/Berlin"))
    os.utime(LOCALTIME, (second + 0.1, second + 0.1))
    follower = terminal.follow()
    check_first_line(follower, follower.first_line("--follow in Berlin"), "Europe/Berlin", 60,
                     "--follow with /etc/localtime holding Berlin's rules and no TZ")
    for zone_name, fraction in (("America/New_York", 0.4), ("Asia/Tokyo", 1.3),
                                ("Asia/Kolkata", 1.6)):
        with open(LOCALTIME, "r+b") as zone:
            zone.truncate(0)
            zone.write(zone_bytes(zone_name))
        os.utime(LOCALTIME, (second + fraction, second + fraction))
        wait_for_zone(follower, zone_name, time.time(),
                      f"--follow: {zone_name}'s rules written into the file, its time set "
                      f"{fraction:.1f} s past the first one's second")
    follower.end()


def zone_copied_with_its_times(terminal):
    """cp -p of a zone file over a plain /etc/localtime: the file keeps its
    inode, and every file of the zone database carries the same date."""
    os.remove(LOCALTIME)
    subprocess.run(["cp", "-p", os.path.join(ZONES, "Europe/Berlin"), LOCALTIME], check=True)
    follower = terminal.follow()
    check_first_line(follower, follower.first_line("--follow in Berlin"), "Europe/Berlin", 60,
                     "--follow with Berlin's file copied to /etc/localtime by cp -p")
    subprocess.run(["cp", "-p", os.path.join(ZONES, "America/New_York"), LOCALTIME], check=True)
    wait_for_zone(follower, "America/New_York", time.time(),
                  "--follow: New York's file copied over it by cp -p")
    follower.end()


def zone_not_a_file(terminal):
    """A FIFO in /etc/localtime's place, at the start and later: UTC, with
    no hang in the C library's open, until a zone file is back."""
    os.remove(LOCALTIME)
    os.mkfifo(LOCALTIME)
    follower = terminal.follow()
    check_first_line(follower, follower.first_line("--follow with a FIFO as /etc/localtime"),
                     "UTC", 60, "--follow with a FIFO as /etc/localtime counts in UTC")
    for zone_name in ("Europe/Berlin", None, "America/New_York"):
        put_in_place(zone_name)
        wait_for_zone(follower, zone_name or "UTC", time.time(),
                      f"--follow: {'a link to ' + zone_name if zone_name else 'a FIFO'} "
                      "in its place")
    follower.end()


def zone_removed_and_back(terminal):
    """/etc/localtime removed: UTC, as the C library counts without it; a
    link put back: that zone, within a second each time."""
    if os.path.lexists(LOCALTIME):
        os.remove(LOCALTIME)
    os.symlink(os.path.join(ZONES, "Europe/Berlin"), LOCALTIME)
    follower = terminal.follow()
    check_first_line(follower, follower.first_line("--follow in Berlin"), "Europe/Berlin", 60,
                     "--follow with /etc/localtime a link to Berlin and no TZ")
    for zone_name in (None, "America/New_York", None, "Asia/Tokyo"):
        if zone_name is None:
            os.remove(LOCALTIME)
        else:
            os.symlink(os.path.join(ZONES, zone_name), LOCALTIME)
        wait_for_zone(follower, zone_name or "UTC", time.time(),
                      f"--follow: {'a link to ' + zone_name + ' made' if zone_name else 'removed'}")
    follower.end()


def other_names_in_etc_wake_nothing(terminal):
    """A package upgrade makes dozens of entries in /etc: none of them is
    the time-zone setting, and none wakes the program."""
    if os.path.lexists(LOCALTIME):
        os.remove(LOCALTIME)
    os.symlink(os.path.join(ZONES, "Europe/Berlin"), LOCALTIME)
    follower = terminal.follow("--city", "UTC/GMT")
    follower.first_line("--follow before the upgrade")
    previous = follower.settle()
    entries = 20
    for entry in range(entries):
        made = os.path.join("/etc", f"ld.so.cache~{entry}")
        with open(made, "w") as written:
            written.write("new\n")
        os.rename(made, os.path.join("/etc", f"upgraded-{entry}"))
    # A change of the count may fall into the spell: a wake-up, a line.
    lines = follower.lines_until(time.time() + 0.5)
    after = follower.wakeups()
    main = after[0] - previous[0]
    expect(main <= QUIET_WAKEUPS + 2 * len(lines),
           f"--follow: {entries} entries made and renamed in /etc woke the main thread {main} "
           f"times ({len(lines)} lines meanwhile)")
    follower.end()


def inside_namespace(program):
    """In a mount namespace of its own: /etc a private copy, changed freely."""
    with tempfile.TemporaryDirectory(prefix="tempelo-terminal-zone-") as scratch:
        etc = os.path.join(scratch, "etc")
        subprocess.run(["cp", "-a", "/etc", etc], check=True)
        subprocess.run(["mount", "--bind", etc, "/etc"], check=True)
        terminal = Terminal(program, scratch)
        try:
            terminal.save(BERLIN_SAVED)
            for scenario in (zone_by_new_link, zone_rewritten_in_place,
                             zone_rewritten_in_the_same_second, zone_copied_with_its_times,
                             zone_not_a_file, zone_removed_and_back,
                             other_names_in_etc_wake_nothing):
                with part(scenario.__name__):
                    scenario(terminal)
        finally:
            terminal.close()
            subprocess.run(["umount", "/etc"])


def zone_changes(terminal, cities):
    unshare = shutil.which("unshare")
    if os.geteuid() != 0 or not unshare or subprocess.run(
            [unshare, "--mount", "true"], capture_output=True).returncode != 0:
        print("skipped: the zone change, no private mount namespace here "
              "(unshare --mount needs root)", flush=True)
        return
    done = subprocess.run([unshare, "--mount", "--propagation", "private", sys.executable,
                           os.path.abspath(__file__), "--zone-change", terminal.program],
                          timeout=60)
    expect(done.returncode == 0, "--follow follows the computer's time zone within a second")


# --- The settings stay as they were ---

def snapshot(folder):
    """Every file and folder under the folder given, itself included: its
    kind, mode, time of change, and its bytes or where it links."""
    found = {}
    for root, folders, files in os.walk(folder):
        for name in [""] + folders + files:
            path = os.path.join(root, name) if name else root
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                content = os.readlink(path)
            elif stat.S_ISREG(info.st_mode):
                with open(path, "rb") as file:
                    content = hashlib.sha256(file.read()).hexdigest()
            else:
                content = None
            found[os.path.relpath(path, folder)] = (stat.filemode(info.st_mode), info.st_mtime_ns,
                                                    info.st_size if content is not None else None,
                                                    content)
    return found


def settings_unchanged(terminal, cities):
    terminal.save(BERLIN_SAVED)
    os.chmod(terminal.store, 0o640)
    os.makedirs(os.path.join(terminal.config, "other"), exist_ok=True)
    with open(os.path.join(terminal.config, "other", "settings.conf"), "w") as other:
        other.write("[General]\nkept=1\n")
    runs = [["--print"], ["--print", "--json", "--format", "@%B"], ["--print", "--city", "Tokyo"],
            ["--list-cities"], ["--print", "--city", "Atlantis"], ["--print", "--format", "%x"],
            ["--follow"], ["--follow", "--json", "--city", "Sydney"]]
    for arguments in runs:
        before = snapshot(terminal.config), snapshot(terminal.home)
        if arguments[0] == "--follow":
            follower = terminal.follow(*arguments[1:], zone_name="Europe/Berlin")
            follower.first_line(" ".join(arguments))
            follower.process.terminate()
            follower.wait(5)
            follower.end()
        else:
            terminal.answer(*arguments, zone_name="Europe/Berlin")
        after = snapshot(terminal.config), snapshot(terminal.home)
        changed = sorted(name for kind in (0, 1)
                         for name in set(before[kind]) | set(after[kind])
                         if before[kind].get(name) != after[kind].get(name))
        expect(before == after,
               f"{' '.join(arguments)} leaves the settings folder and home byte for byte as "
               f"they were: changed {changed}")


TOKYO_SAVED = "[Tempelo]\nland=Asia\ncity=Tokyo\nzone=540\n"
TOKYO_ON_UTC = ("tempelo: This computer's clock is on UTC; Tokyo is 9 hours ahead, so the count "
                "is 375 beats off: choose a city of this computer's time zone in Setup.\n")


def zone_note(terminal, cities):
    """The saved location is counted by this computer's clock: where its
    zone is not the city's, --print and --follow say so once on standard
    error, and the lines are what they were. Nothing is said where the zones
    agree, where they keep the same offsets all year, or for --city, whose
    count reads the city's own clock."""
    terminal.save(TOKYO_SAVED)
    moment = epoch("UTC", "2026-01-15 03:00:00")
    for zone_name, arguments, said in (("UTC", [], TOKYO_ON_UTC),
                                       ("Asia/Tokyo", [], ""),
                                       ("Asia/Seoul", [], ""),
                                       ("UTC", ["--city", "Tokyo"], "")):
        count = count_in_time_zone(moment, zone_name if not arguments else "Asia/Tokyo", 540)
        answered = terminal.answer("--print", *arguments, zone_name=zone_name, frozen_at=moment)
        expect(answered == (0, f"{count}\n", said),
               f"--print {' '.join(arguments)} with Tokyo saved on a computer on {zone_name}: "
               f"{answered}, expected {(0, f'{count}{chr(10)}', said)}")
    # Two lines, the note once before them.
    change_fake, count = next_change("UTC", 540, moment)
    offset = (change_fake - 2) - (time.time() + 0.05)
    follower = terminal.follow(zone_name="UTC", offset=offset)
    follower.first_line("--follow with Tokyo saved on a computer on UTC")
    second = follower.next_line(10)
    expect(second is not None and second[0] == str(count),
           f"--follow goes on at the change: {second!r}, expected {count}")
    expect(follower.error_text() == TOKYO_ON_UTC,
           f"--follow says it once: {follower.error_text()!r}")
    follower.end()


PARTS = (city_table, every_city_counts, print_counts, formats, json_lines, bases, errors,
         no_display,
         follow_change_on_real_clock, follow_change_under_faketime, follow_quiet,
         follow_ends_on_signals, follow_ends_while_a_line_waits_for_a_stalled_reader,
         follow_ends_without_reader, follow_across_summer_switch,
         zone_changes, settings_unchanged, zone_note)


def terminal_test():
    if len(sys.argv) == 3 and sys.argv[1] == "--zone-change":
        return inside_namespace(sys.argv[2])
    if len(sys.argv) != 2:
        print("usage: terminal.py PATH_TO_TEMPELO [--part PART]...", file=sys.stderr)
        return 2
    status = missing_tools_status(
        {} if os.path.exists(FAKETIME_LIBRARY) else {"libfaketime": "libfaketime"})
    if status is not None:
        return status
    print(f"locale: LC_ALL={os.environ.get('LC_ALL', '')}", flush=True)
    with tempfile.TemporaryDirectory(prefix="tempelo-terminal-") as scratch:
        terminal = Terminal(sys.argv[1], scratch)
        try:
            run_parts(chosen(PARTS), terminal, listed_cities(terminal), after=terminal.close)
        finally:
            terminal.close()


if __name__ == "__main__":
    main(terminal_test, PARTS)
