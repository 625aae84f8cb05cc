#!/usr/bin/env python3
"""A meeting's moment on the terminal: tempelo --at and --until, --city by
the city's own clock, and the world's count (%w, %W) of --print and
--follow, run as a user runs them; the spans that suit everyone
(--overlap), and the invitation (--ics) as calcurse imports it and
python3-icalendar reads it.

    meeting.py PATH_TO_TEMPELO [--part PART]...

Every expected moment, wall time and count is worked out here from Python's
zoneinfo reading of the tz database, never by the program's arithmetic:
a count N of a date D in a city is the moment whose wall time there is N
beats plus the city's offset plus its summer shift after its midnight, and
the count a city shows at a moment is its wall time less its summer shift
(its offset now less the smaller of 1 January's and 1 July's) less its
offset. --until runs under Debian's libfaketime, the clock put off the real
one by an offset, and is timed against the real clock.
"""

import datetime
import math
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from fractions import Fraction
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from checks import main, part, passed, require  # noqa: E402
from desktop import die_with_this_test  # noqa: E402
from program import (FAKETIME_LIBRARY, count_in_time_zone, ends_in_a_stalled_write,  # noqa: E402
                     run_each_part, with_clock)

PROGRAM = None
# How late the line of --until may come after its moment.
LINE_WITHIN = 0.2
UTC = datetime.timezone.utc
GERMAN = os.environ.get("LC_ALL", "").startswith("de")

# The cities the cases name: the table's offset in minutes, and the time
# zone each lies in. A zone named by its city, no city of the table, has no
# offset of its own: it counts on its standard offset of the year.
CITIES = {
    "Berlin": ("Europe", 60, "Europe/Berlin"),
    "New York": ("North America", -300, "America/New_York"),
    "Sydney": ("Australia", 600, "Australia/Sydney"),
    "Havana": ("South America", -300, "America/Havana"),
    "Auckland": ("Australia", 720, "Pacific/Auckland"),
    "Chatham Island": ("Australia", 765, "Pacific/Chatham"),
    "Honolulu": ("North America", -600, "Pacific/Honolulu"),
    "Dubai": ("Asia", 180, "Asia/Dubai"),
    "Newfoundland": ("North America", -210, "America/St_Johns"),
    "UTC/GMT": ("Europe", 0, "UTC"),
    "Kyiv": ("Ukraine", None, "Europe/Kyiv"),
    "Kolkata": ("India", None, "Asia/Kolkata"),
    "Tokyo": ("Asia", 540, "Asia/Tokyo"),
    "Kathmandu": ("Nepal", None, "Asia/Kathmandu"),
    "Chatham": ("New Zealand", None, "Pacific/Chatham"),
}
WEEKDAYS = (["Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."] if GERMAN
            else ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"])


def standard_offset(zone, year):
    """The zone's smaller offset of 1 January and 1 July, in seconds."""
    return min(datetime.datetime(year, month, 1, 12, tzinfo=UTC).astimezone(zone).utcoffset()
               for month in (1, 7)).total_seconds()


def offset_in(city, year):
    """The city's offset in minutes in a year: the table's, or its zone's
    standard offset."""
    _, offset, zone_name = CITIES[city]
    if offset is not None:
        return offset
    return Fraction(int(standard_offset(ZoneInfo(zone_name), year)), 60)


def utc_midnight(date):
    return Fraction(int(datetime.datetime(date.year, date.month, date.day, tzinfo=UTC)
                        .timestamp()))


WHEN = re.compile(r"(?:(\d{4}-\d\d-\d\d)(?=[@ T]))?[ T]?(?:@(-?\d+(?:\.\d{1,2})?)|"
                  r"(\d\d):(\d\d)(?::(\d\d))?)$")


def moment_of(when, city, today=None):
    """The moment WHEN names in the city's frame, in seconds, exactly."""
    zone = ZoneInfo(CITIES[city][2])
    found = WHEN.match(when)
    date = datetime.date.fromisoformat(found[1]) if found[1] else today
    if found[2] is not None:
        offset = offset_in(city, date.year)
        return (utc_midnight(date) + Fraction(found[2]) * Fraction(864, 10) + offset * 60
                - Fraction(int(standard_offset(zone, date.year))))
    # A time the clock skips is read on the shift before it, one it shows
    # twice at its first: what Python's fold=0 gives.
    wall = datetime.datetime(date.year, date.month, date.day, int(found[3]), int(found[4]),
                             int(found[5] or 0), tzinfo=zone)
    return Fraction(int(wall.timestamp()))


def seen_in(city, moment):
    """What a window in the city shows at the moment: its date, its time,
    its count, and the world's count in hundredths."""
    zone = ZoneInfo(CITIES[city][2])
    second = math.floor(moment)
    local = datetime.datetime.fromtimestamp(second, zone)
    offset = offset_in(city, local.year)
    shift = local.utcoffset().total_seconds() - standard_offset(zone, local.year)
    seconds = local.hour * 3600 + (local.minute - offset) * 60 + local.second - int(shift)
    count = round(Fraction(seconds * 1000, 86400))
    centibeats = round(Fraction(math.floor(moment * 1000), 864)) % 100000
    return (WEEKDAYS[local.weekday()], local.strftime("%Y-%m-%d"), local.strftime("%H:%M:%S"),
            count, f"{centibeats // 100:03d}.{centibeats % 100:02d}")


def shown_twice(city, date_text, time_text):
    """Whether the city's clock shows that wall time twice."""
    zone = ZoneInfo(CITIES[city][2])
    wall = datetime.datetime.fromisoformat(f"{date_text}T{time_text}")
    return (wall.replace(tzinfo=zone, fold=0).utcoffset()
            != wall.replace(tzinfo=zone, fold=1).utcoffset())


class Run:
    """The program run from a terminal, with a home and a settings folder of
    its own, no display, and the zone and the clock each case sets."""

    def __init__(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="tempelo-meeting-")
        self.started = []
        home = os.path.join(self.scratch.name, "home")
        config = os.path.join(self.scratch.name, "config")
        for folder in (home, config):
            os.makedirs(folder)
        self.store = os.path.join(config, "Brennaforge.conf")
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("QT_", "FAKETIME")) and key not in
                    ("DISPLAY", "WAYLAND_DISPLAY", "TZ", "LD_PRELOAD")}
        self.env.update(HOME=home, XDG_CONFIG_HOME=config, DBUS_SESSION_BUS_ADDRESS="disabled:")

    def environment(self, zone=None, frozen_at=None, offset=None):
        return with_clock(self.env, zone, frozen_at, offset)

    def answer(self, *arguments, **clock):
        done = subprocess.run([PROGRAM, *arguments], env=self.environment(**clock),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                              preexec_fn=die_with_this_test)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def start(self, *arguments, **clock):
        def as_from_a_terminal():
            die_with_this_test()
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            signal.signal(signal.SIGPIPE, signal.SIG_DFL)
        process = subprocess.Popen([PROGRAM, *arguments], env=self.environment(**clock),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, preexec_fn=as_from_a_terminal)
        self.started.append(process)
        return process

    def close(self):
        for process in self.started:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.stdout.close()
            process.stderr.close()
        self.scratch.cleanup()


def arguments_for(when, cities):
    arguments = ["--at", when, "--format", "%a|%d|%t|%c|%C|%b|%W"]
    for city in cities:
        arguments += ["--city", city]
    return arguments


# WHEN, then the cities, the first the one it is read in.
CONVERSIONS = [
    ("the meeting of the example", "2027-03-28@750", ["Berlin", "New York", "Sydney"]),
    ("a count below 0 in Sydney, on Christmas", "2026-12-25@-392", ["Sydney", "Berlin"]),
    ("an ordinary afternoon, with hundredths", "2026-11-18@541.67", ["Berlin", "New York"]),
    ("a count above 999", "2026-07-15@1100", ["Honolulu", "Berlin"]),
    ("Berlin, shown twice: the first", "2026-10-25 02:30", ["Berlin", "Sydney"]),
    ("Berlin, skipped: the shift before", "2027-03-28 02:30", ["Berlin"]),
    ("Berlin, the switch's first second", "2027-03-28T03:00:00", ["Berlin", "UTC/GMT"]),
    ("Berlin, a count on the switch back's day", "2026-10-25@100", ["Berlin", "Havana"]),
    ("Sydney, shown twice: the first", "2026-04-05 02:30", ["Sydney", "Berlin"]),
    ("Sydney, skipped: the shift before", "2026-10-04 02:30:30", ["Sydney"]),
    ("Sydney, a count on the switch's day", "2026-10-04@700", ["Sydney", "Auckland"]),
    ("Havana, midnight skipped", "2026-03-08 00:30", ["Havana", "Berlin"]),
    ("Havana, after midnight twice: the first", "2026-11-01 00:30", ["Havana"]),
    ("Havana, a count on its switch day", "2026-03-08@-100", ["Havana", "New York"]),
    ("Monday@665 is Tuesday in New Zealand", "2027-03-29@665",
     ["Berlin", "Auckland", "Chatham Island", "Honolulu"]),
    ("Chatham Island's own wall time", "2026-06-21 23:30:15", ["Chatham Island", "Honolulu"]),
    ("Chatham Island, a count on its switch day", "2027-04-04@-400", ["Chatham Island"]),
    ("a city whose offset is not its zone's", "2027-01-10@500", ["Dubai", "Berlin"]),
    ("half an hour behind", "2026-12-24@1145.5", ["Newfoundland", "Berlin"]),
    ("zones named by their city, one half an hour off", "2027-03-28@750",
     ["Berlin", "Kyiv", "Kolkata"]),
    ("a count in a zone's frame, on its standard offset", "2027-03-28@100", ["Kyiv", "Sydney"]),
    ("a zone's hour shown twice: the first", "2027-10-31 03:30", ["Kyiv", "New York"]),
]


# --- --at: counts and wall times to moments, and the lines back ---

def at_lines(run, when, cities):
    status, out, err = run.answer(*arguments_for(when, cities))
    require((status, err) == (0, ""), f"--at {when} {cities} answers: {status} {err!r}")
    return [tuple(line.split("|")) for line in out.splitlines()]


def conversions(run):
    for name, when, cities in CONVERSIONS:
        with part(name):
            moment = moment_of(when, cities[0])
            expected = []
            for city in cities:
                weekday, date, clock, count, centibeats = seen_in(city, moment)
                expected.append((weekday, date, clock, city, CITIES[city][0], str(count),
                                 centibeats))
            lines = at_lines(run, when, cities)
            require(lines == expected, f"{name}: the lines {lines}, expected {expected}")
            # And back: each city's wall time is that moment there, to
            # the second, but where its clock shows it twice; the first
            # city's count of its date is that moment, to half a beat.
            for city, (_, date, clock, *_) in zip(cities, lines):
                if shown_twice(city, date, clock):
                    continue
                back = at_lines(run, f"{date} {clock}", [city, "UTC/GMT"])[1]
                utc = seen_in("UTC/GMT", moment)[1:3]
                require(back[1:3] == utc, f"{name}: {city}'s wall time back: {back[1:3]}, "
                        f"expected {utc}")
            first = lines[0]
            back = moment_of(f"{first[1]}@{first[5]}", cities[0])
            require(abs(back - moment) <= Fraction(432, 10),
                    f"{name}: the first city's count back is the moment to half a beat: "
                    f"{first}, {float(back - moment):+.3f} s off")


def the_default_line(run):
    status, out, err = run.answer("--at", "2027-03-28@750", "--city", "Berlin",
                                  "--city", "New York", "--city", "Sydney")
    require((status, err) == (0, ""), f"--at with three cities answers: {status} {err!r}")
    expected = [f"{WEEKDAYS[6]} 2027-03-28 20:00:00  Berlin, Europe  @750",
                f"{WEEKDAYS[6]} 2027-03-28 14:00:00  New York, North America  @750",
                f"{WEEKDAYS[0]} 2027-03-29 05:00:00  Sydney, Australia  @-250"]
    require(out.splitlines() == expected,
            f"--at writes the default line for each city: {out.splitlines()}, expected {expected}")


def the_meeting_on_both_bases(run):
    """A count of a date on Biel Mean Time is UTC's count of the moment an
    hour earlier: @750 of 2027-03-28 is 18:00 UTC on UTC, 17:00 UTC on Biel
    Mean Time, and every city's line gives the same count at that moment.
    The saved basis counts where --basis gives none; any other saved text
    counts on UTC."""
    utc_moment = moment_of("2027-03-28@750", "Berlin")
    cases = [("UTC, nothing saved", None, [], 0, "20:00:00"),
             ("--basis utc", None, ["--basis", "utc"], 0, "20:00:00"),
             ("--basis bmt", None, ["--basis", "bmt"], 3600, "19:00:00"),
             ("BMT saved", "BMT", [], 3600, "19:00:00"),
             ("BMT saved, --basis utc for the run", "BMT", ["--basis", "utc"], 0, "20:00:00"),
             ("another text saved", "Biel", [], 0, "20:00:00")]
    for name, saved, arguments, earlier, berlin_time in cases:
        with part(name):
            stored = "[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n"
            if saved is not None:
                stored += f"basis={saved}\n"
            with open(run.store, "w") as store:
                store.write(stored)
            moment = utc_moment - earlier
            expected = []
            for city in ("Berlin", "New York"):
                local = datetime.datetime.fromtimestamp(int(moment), ZoneInfo(CITIES[city][2]))
                expected.append(f"{local.strftime('%Y-%m-%d %H:%M:%S')} {city} @750")
            status, out, err = run.answer("--at", "2027-03-28@750", "--city", "Berlin", "--city",
                                          "New York", "--format", "%d %t %c @%b", *arguments)
            require((status, err) == (0, ""), f"{name}: --at answers: {status} {err!r}")
            require(out.splitlines() == expected and expected[0].endswith(f"{berlin_time} Berlin @750"),
                    f"{name}: the lines {out.splitlines()}, expected {expected} "
                    f"(Berlin at {berlin_time} by zoneinfo)")
            with open(run.store) as store:
                require(store.read() == stored, f"{name}: the settings file stays as it was")
    # --until waits for the same moment as --at shows: a moment that has
    # passed on one basis has passed on the other too.
    for basis in ("utc", "bmt"):
        status, out, err = run.answer("--until", "2001-03-28@750", "--city", "Berlin",
                                      "--basis", basis)
        require((status, out) == (1, "") and "has passed" in err,
                f"--until a passed date on {basis}: {status} {out!r} {err!r}")


def the_saved_location_by_this_computers_clock(run):
    with open(run.store, "w") as store:
        store.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")
    answered = run.answer("--at", "2026-07-15 14:00", "--format", "%t %b %c",
                          zone="Europe/Berlin")
    require(answered == (0, "14:00:00 500 Berlin\n", ""),
            f"--at counts the saved location by this computer's clock: {answered}")


def an_offset_no_count_comes_from_is_refused_at_once(run):
    """--until refuses what --at refuses, before it waits: a saved offset
    that gives no count, a moment after the last date a line can show."""
    with open(run.store, "w") as store:
        store.write("[Tempelo]\nland=Europe\ncity=Berlin\nzone=99999999\n")
    for option in ("--at", "--until"):
        started = time.monotonic()
        status, out, err = run.answer(option, "@500")
        require((status, out) == (1, "") and
                err == "tempelo: Berlin: no count comes from the offset at that moment.\n",
                f"{option} @500 at zone=99999999 is refused: {status} {out!r} {err!r}")
        require(time.monotonic() - started < 10, f"{option} refuses at once")


def a_count_carried_into_the_new_year(run):
    """A count past 999 on 31 December is a moment of 1 January, read as the
    window reads its count then, with that year's standard offset: Moscow's
    clock went from UTC+3 to UTC+4 for good in 2011, and counted the new
    year's way from its first moment."""
    status, out, err = run.answer("--at", "2011-12-31@1100", "--city", "Moscow",
                                  "--format", "%d %t @%b")
    require(status == 0 and err == "", f"--at 2011-12-31@1100 in Moscow answers: {status} {err!r}")
    date_text, time_text, count_text = out.split()
    local = datetime.datetime.fromisoformat(f"{date_text} {time_text}").replace(
        tzinfo=ZoneInfo("Europe/Moscow"))
    shown = count_in_time_zone(local.timestamp(), "Europe/Moscow", 180)
    require(out == "2012-01-01 05:24:00 @100\n" and shown == 100,
            f"the line is the moment the window counts @100 on 1 January: {out!r}, "
            f"the window's count then {shown}")


def without_a_date_today_at_the_first_city(run):
    # 23:00 UTC on 24 December is already the 25th in Berlin.
    moment = datetime.datetime(2026, 12, 24, 23, 30, tzinfo=UTC).timestamp()
    status, out, err = run.answer("--at", "@500", "--city", "Berlin", "--city",
                                  "UTC/GMT", "--format", "%d %t", frozen_at=moment)
    require((status, err) == (0, ""), f"--at @500 answers: {status} {err!r}")
    require(out.splitlines() == ["2026-12-25 13:00:00", "2026-12-25 12:00:00"],
            f"--at without a date is today at the first city: {out.splitlines()}")


# --- --city counts by the city's own clock, whatever this computer's ---

def print_on_a_computer_elsewhere(run):
    moment = datetime.datetime(2026, 12, 24, 14, 36, 6, tzinfo=UTC).timestamp()
    for computer, city in [("Europe/Berlin", "Sydney"), ("Australia/Sydney", "Berlin"),
                           ("America/New_York", "Chatham Island")]:
        name = f"{city} on a computer in {computer}"
        with part(name):
            _, date, clock, count, centibeats = seen_in(city, Fraction(int(moment)))
            status, out, err = run.answer("--print", "--city", city, "--format",
                                          "%b %w at %t on %d in %c", zone=computer,
                                          frozen_at=moment)
            require((status, err) == (0, ""), f"{name}: --print answers: {status} {err!r}")
            expected = f"{count} {centibeats[:3]} at {clock} on {date} in {city}\n"
            require(out == expected, f"{name}: --print writes {out!r}, expected {expected!r}")


def follow_on_a_computer_elsewhere(run):
    moment = datetime.datetime(2026, 12, 24, 14, 36, 6, tzinfo=UTC).timestamp()
    follower = run.start("--follow", "--city", "Sydney", "--format", "%b %t",
                         zone="Europe/Berlin", frozen_at=moment)
    try:
        ready = select.select([follower.stdout], [], [], 10)[0]
        require(ready, "--follow --city Sydney in Berlin writes a first line")
        _, _, clock, count, _ = seen_in("Sydney", Fraction(int(moment)))
        line = follower.stdout.readline().decode()
        require(line == f"{count} {clock}\n",
                f"--follow --city Sydney counts by Sydney's clock: {line!r}, "
                f"expected {count} {clock}")
    finally:
        follower.terminate()
        follower.wait(10)


# --- --follow with the world's count in hundredths writes at each change
# of its text, about every 0.86 s; with the whole count, once a beat ---

def follow_hundredths(run):
    follower = run.start("--follow", "--city", "Berlin", "--format", "%W")
    lines = []
    try:
        deadline = time.time() + 4
        pending = b""
        while time.time() < deadline:
            if not select.select([follower.stdout], [], [], deadline - time.time())[0]:
                break
            pending += os.read(follower.stdout.fileno(), 4096)
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                lines.append((line.decode(), time.time()))
    finally:
        follower.terminate()
        follower.wait(10)
    require(len(lines) >= 4, f"--follow %W writes four lines or more in 4 s: {lines}")
    for (text, arrived), (later, _) in zip(lines[1:], lines[2:]):
        # Each line the world's hundredths at its moment, one more
        # than the line before, within 0.2 s of the change.
        step = round(float(later) * 100) - round(float(text) * 100)
        require(step == 1, f"--follow %W: {later} is one hundredth after {text}: {step}")
        hundredths = round(Fraction(text) * 100)
        change = (Fraction(math.floor(arrived / 86400) * 86400)
                  + (hundredths - Fraction(1, 2)) * Fraction(864, 1000))
        require(arrived - change < LINE_WITHIN + 0.01,
                f"--follow %W: {text} came {float(arrived - change):.3f} s after its change")
        require(arrived - change >= -0.01,
                f"--follow %W: {text} came no earlier than its change: "
                f"{float(arrived - change):.3f} s")


# --- --until sleeps until the moment, then writes the lines of --at ---

def until_writes_within_a_fifth_of_a_second(run):
    until_writes_in_time(run)


def until_on_biel_mean_time_writes_within_a_fifth_of_a_second(run):
    """On Biel Mean Time a count is UTC's count of the moment an hour later,
    the world's count too: the count and date are Biel's, the moment an
    hour before UTC's."""
    until_writes_in_time(run, lead=3600, basis=["--basis", "bmt"])


def until_writes_in_time(run, lead=0, basis=()):
    # A fake clock 200 days and a bit behind the real one.
    offset = -200 * 86400 - 1234.5
    fake_now = time.time() + offset
    target_day = datetime.datetime.fromtimestamp(fake_now + 3 + lead, UTC).date()
    hundredths = math.ceil((Fraction(fake_now + 3 + lead) - utc_midnight(target_day))
                           / Fraction(864, 1000))
    when = f"{target_day.isoformat()}@{hundredths // 100}.{hundredths % 100:02d}"
    moment = moment_of(when, "Berlin") - lead
    real_moment = float(moment) - offset
    process = run.start("--until", when, "--city", "Berlin", "--format", "%d %t %W", *basis,
                        offset=offset)
    try:
        early = select.select([process.stdout], [], [], max(0.0, real_moment - time.time()
                                                            - 0.02))[0]
        require(not (early and time.time() < real_moment), f"--until {when}: no line before "
                "the moment")
        require(select.select([process.stdout], [], [], 5)[0], f"--until {when}: a line")
        arrived = time.time()
        line = process.stdout.readline().decode()
        status = process.wait(10)
        require(status == 0, f"--until {when} ends with 0: {status}")
    finally:
        if process.poll() is None:
            process.kill()
    _, date, clock, _, _ = seen_in("Berlin", moment)
    centibeats = seen_in("Berlin", moment + lead)[4]
    require(line == f"{date} {clock} {centibeats}\n",
            f"--until {when} writes {line!r}, expected {date} {clock} {centibeats}")
    require(arrived >= real_moment - 0.01,
            f"--until {when}: the line came {real_moment - arrived:.3f} s early")
    require(arrived - real_moment < LINE_WITHIN,
            f"--until {when}: the line came {arrived - real_moment:.3f} s late")


def end_before_the_moment(run, when, end_signal, **clock):
    process = run.start("--until", when, "--city", "Berlin", **clock)
    # The signal comes once the program sleeps in its wait.
    deadline = time.monotonic() + 10
    while process.poll() is None and time.monotonic() < deadline:
        with open(f"/proc/{process.pid}/wchan") as waiting:
            if "poll" in waiting.read():
                break
        time.sleep(0.02)
    what = f"--until {when} and {signal.Signals(end_signal).name}"
    require(process.poll() is None, f"{what}: it had not ended before the signal")
    require(not select.select([process.stdout], [], [], 0)[0],
            f"{what}: no line before the signal")
    process.send_signal(end_signal)
    status = process.wait(10)
    with process.stdout, process.stderr:
        ended = (status, process.stdout.read(), process.stderr.read())
    require(ended == (0, b"", b""), f"{what}: ends with 0 and writes nothing: {ended}")


def until_ends_on_sigterm_with_no_line(run):
    moment = datetime.datetime.now(ZoneInfo("Europe/Berlin")) + datetime.timedelta(hours=1)
    end_before_the_moment(run, f"{moment:%Y-%m-%d %H:%M}", signal.SIGTERM, zone="UTC")


def until_ends_on_sigint_with_no_line(run):
    end_before_the_moment(run, "2099-01-01@500", signal.SIGINT)


def until_ends_on_sighup_with_no_line(run):
    """A terminal closed under a waiting --until ends it as SIGTERM does."""
    end_before_the_moment(run, "2099-01-01@500", signal.SIGHUP)


def until_ends_while_its_line_waits_for_a_stalled_reader(run):
    """The moment has come, and the line waits for a reader that does not
    read (a terminal stopped with Ctrl-S, a full pipe): an end signal still
    ends the program at once, with the status it gives before the moment."""
    for end_signal in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        what = f"--until and {end_signal.name} while its line waits for the reader"
        with part(what):
            soon = datetime.datetime.now(UTC) + datetime.timedelta(seconds=2)
            ends_in_a_stalled_write(
                require, what,
                [PROGRAM, "--until", f"{soon:%Y-%m-%d %H:%M:%S}", "--city", "UTC/GMT"],
                run.environment(), end_signal, preexec_fn=die_with_this_test)


def until_waits_for_moments_past_2262(run):
    """Nanoseconds since 1970 overflow 64 bits on 2262-04-11: a moment past
    it is waited for as any other, to the last day a line is written for."""
    for when in ("2263-01-01@500", "2400-01-01@100", "9999-12-31@900"):
        with part(when):
            end_before_the_moment(run, when, signal.SIGTERM)


def until_a_count_carried_back_past_the_day_lies_ahead(run):
    """@-5000 is five days before the day's midnight: the next such moment is
    that of the first day whose moment is still to come, never one of days
    ago."""
    noon = datetime.datetime(2026, 12, 24, 11, tzinfo=UTC).timestamp()
    offset = noon - time.time()
    for when in ("@-5000", "@-32767", "@5000"):
        with part(when):
            end_before_the_moment(run, when, signal.SIGTERM, offset=offset)


def until_a_moment_passed_today_is_tomorrows(run):
    # Noon in Berlin: 11:00 has passed, and the next 11:00 is tomorrow's.
    noon = datetime.datetime(2026, 12, 24, 11, tzinfo=UTC).timestamp()
    offset = noon - time.time()
    end_before_the_moment(run, "11:00", signal.SIGTERM, offset=offset)


# What the user typed wrong, the status it ends with, and a word of the
# one line on standard error naming it.
ERRORS = [
    (["--at", "25:00", "--city", "Berlin"], 2, "25:00"),
    (["--at", "@1e3", "--city", "Berlin"], 2, "@1e3"),
    (["--at", "2027-02-30@10", "--city", "Berlin"], 2, "2027-02-30@10"),
    (["--at", "", "--city", "Berlin"], 2, "''"),
    (["--at", "12:60", "--city", "Berlin"], 2, "12:60"),
    (["--at", "@750.125", "--city", "Berlin"], 2, "@750.125"),
    (["--until", "7:30", "--city", "Berlin"], 2, "7:30"),
    (["--until", "2020-01-01@500", "--city", "Berlin"], 1, "2020-01-01@500"),
    (["--at", "@750", "--until", "@750"], 2, "--until"),
    (["--at", "@750", "--follow"], 2, "--follow"),
    (["--at", "@750", "--print"], 2, "--print"),
    (["--until", "@750", "--follow"], 2, "--follow"),
    (["--until", "@750", "--print"], 2, "--print"),
    (["--at", "@750", "--json"], 2, "--json"),
    (["--at", "@750", "--city", "Atlantis"], 2, "Atlantis"),
    (["--at", "@750", "--city", "Berln"], 2, "did you mean Berlin?"),
    (["--at", "@750", "--city", "new york"], 2, "did you mean New York?"),
    (["--at", "25:00", "--city", "Berlin"], 2, "25 is no hour"),
    (["--at", "2027-02-30@100", "--city", "Berlin"], 2, "February 2027 has no 30th"),
    (["--at", "750", "--city", "Berlin"], 2, "@750"),
    (["--at", "--city", "Berlin"], 2, "--at needs a moment"),
    (["--at", "9999-12-31@1100", "--city", "Berlin"], 1, "the moment falls after 9999-12-31"),
    (["--at", "10000-01-01@100", "--city", "Berlin"], 2, "years go from 0001 to 9999"),
    (["--at", "@750", "--city", "Berlin", "--format", "%x"], 2, "%x"),
    (["--at", "@750"], 1, "no location saved"),
]


def every_error(run):
    for arguments, expected_status, named in ERRORS:
        what = " ".join(arguments)
        with part(what):
            status, out, err = run.answer(*arguments)
            require(status == expected_status, f"{what} ends with {expected_status}: "
                    f"{status} {err!r}")
            require(out == "", f"{what} writes nothing to its output: {out!r}")
            require(len(err.splitlines()) == 1, f"{what} says it in one line: {err!r}")
            require(named in err, f"{what} names {named}: {err!r}")


def a_missing_time_zone_is_named(run):
    """A city whose zone file is missing (a stripped tzdata, a minimal
    container) is refused with the zone's name, not counted as UTC: in a
    mount namespace of the test's own, an empty folder hides the tz
    database."""
    namespace = ["unshare", "-m", "--propagation", "private"]
    if os.geteuid() != 0:
        namespace.insert(1, "-r")
    with tempfile.TemporaryDirectory(prefix="tempelo-nozones-") as empty:
        hide = 'mount --bind "$0" /usr/share/zoneinfo && exec "$@"'
        probe = subprocess.run([*namespace, "sh", "-c", hide, empty, "true"],
                               capture_output=True, timeout=30)
        if probe.returncode != 0:
            print(f"skipped: no mount namespace to hide the tz database in: {probe.stderr!r}")
            return
        for arguments, zone in ((["--print", "--city", "Berlin"], "Europe/Berlin"),
                                (["--at", "@750", "--city", "UTC/GMT", "--city", "Tokyo"],
                                 "Asia/Tokyo")):
            done = subprocess.run([*namespace, "sh", "-c", hide, empty, PROGRAM, *arguments],
                                  env=run.environment(), stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=30,
                                  preexec_fn=die_with_this_test)
            what = " ".join(arguments)
            require((done.returncode, done.stdout) == (1, ""),
                    f"{what} without the zone files ends with 1 and no line: "
                    f"{done.returncode} {done.stdout!r}")
            require(done.stderr == f"tempelo: the time zone {zone} is not installed (install the "
                    "tzdata package).\n", f"{what} names the missing zone: {done.stderr!r}")


def a_zone_citys_missing_rules_are_named(run):
    """A zone the computer lists whose file is missing is refused as a table
    city's missing zone is, not taken for an unknown city: an empty file
    bound over the zone's in a mount namespace of the test's own."""
    namespace = ["unshare", "-m", "--propagation", "private"]
    if os.geteuid() != 0:
        namespace.insert(1, "-r")
    zone_file = "/usr/share/zoneinfo/Europe/Kyiv"
    if not os.path.exists(zone_file):
        print("skipped: this tz database has no Europe/Kyiv")
        return
    hide = 'mount --bind /dev/null "$0" && exec "$@"'
    probe = subprocess.run([*namespace, "sh", "-c", hide, zone_file, "true"],
                           capture_output=True, timeout=30)
    if probe.returncode != 0:
        print(f"skipped: no mount namespace to hide the zone's file in: {probe.stderr!r}")
        return
    for arguments in (["--at", "@750", "--city", "Kyiv"], ["--print", "--city", "Kyiv"],
                      ["--until", "@750", "--city", "Berlin", "--city", "Europe/Kyiv"]):
        what = " ".join(arguments)
        with part(what):
            done = subprocess.run([*namespace, "sh", "-c", hide, zone_file, PROGRAM, *arguments],
                                  env=run.environment(), stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=30,
                                  preexec_fn=die_with_this_test)
            require((done.returncode, done.stdout) == (1, ""),
                    f"{what} without the zone's file ends with 1 and no line: "
                    f"{done.returncode} {done.stdout!r}")
            require(done.stderr == "tempelo: the time zone Europe/Kyiv is not installed (install "
                    "the tzdata package).\n", f"{what} names the missing zone: {done.stderr!r}")
# --- --overlap and --ics, against zoneinfo and a real calendar ---

def inside_hours(local, hours):
    start, end = hours
    minute = local.hour * 60 + local.minute
    return start <= minute < end if end > start else minute >= start or minute < end


def shared_count(moment, with_date):
    """'2027-03-29@541.67' of a moment in whole seconds, as the program
    writes the count the world shares: three digits, hundredths where any."""
    day = datetime.datetime.fromtimestamp(int(moment), UTC).date()
    centibeats = round(Fraction(int(moment) % 86400 * 1000, 864))
    # The day's last half hundredth is the next day's 0.
    if centibeats == 100000:
        centibeats, day = 0, day + datetime.timedelta(days=1)
    count = f"@{centibeats // 100:03d}" + (f".{centibeats % 100:02d}" if centibeats % 100 else "")
    return f"{day.isoformat()}{count}" if with_date else count


def expected_spans(cities, hours, start, days=7):
    """The spans from START (seconds) over DAYS, a minute at a time, in which
    the members inside their hours stay the same: (start, end, inside)."""
    runs = []
    for minute in range(days * 1440):
        moment = start + minute * 60
        inside = tuple(i for i, city in enumerate(cities) if inside_hours(
            datetime.datetime.fromtimestamp(moment, ZoneInfo(CITIES[city][2])), hours))
        if runs and runs[-1][2] == inside:
            runs[-1][1] = moment + 60
        else:
            runs.append([moment, moment + 60, inside])
    return runs


def span_line(cities, span):
    start, end, inside = span
    start_count, end_count = shared_count(start, True), shared_count(end, True)
    if start_count.split("@")[0] == end_count.split("@")[0]:
        end_count = "@" + end_count.split("@")[1]
    utc = [datetime.datetime.fromtimestamp(moment, UTC).strftime("%H:%M") for moment in (start, end)]
    parts = [f"{start_count} to {end_count}", f"{utc[0]} to {utc[1]} UTC"]
    for i in inside:
        zone = ZoneInfo(CITIES[cities[i]][2])
        local_start = datetime.datetime.fromtimestamp(start, zone)
        local_end = datetime.datetime.fromtimestamp(end, zone)
        end_text = local_end.strftime("%H:%M")
        if local_end.date() != local_start.date():
            end_text = f"{WEEKDAYS[local_end.weekday()]} {end_text}"
        parts.append(f"{cities[i]} {local_start.strftime('%H:%M')} to {end_text}")
    return " · ".join(parts)


def overlap_lines(cities, hours, start):
    runs = expected_spans(cities, hours, start)
    everyone = tuple(range(len(cities)))
    lines = [span_line(cities, run) for run in runs if run[2] == everyone]
    if lines:
        return lines
    best = None
    for run in runs:
        if run[2] and (best is None or len(run[2]) > len(best[2]) or
                       (len(run[2]) == len(best[2]) and run[1] - run[0] > best[1] - best[0])):
            best = run
    names = ", ".join(cities[i] for i in best[2])
    return [f"no span within 7 days suits everyone; the most, {len(best[2])} of {len(cities)} "
            f"({names}): {span_line(cities, best)}"]


def overlap_against_zoneinfo(run):
    cases = [("Berlin and New York from 2027-03-29", ["Berlin", "New York"], None,
              "2027-03-29", "2027-03-29 00:00", 7),
             ("Tokyo, Kathmandu and Berlin across Europe's switch", ["Berlin", "Tokyo", "Kathmandu"],
              "8-18", "2027-03-25 00:00", "2027-03-25 00:00", 7),
             ("a night shift across midnight and the switch", ["Berlin", "New York"], "22-6",
              "2027-03-26@500", "2027-03-26@500", 7),
             ("Chatham and Berlin never meet: the best", ["Chatham", "Berlin"], None,
              "2027-01-04", "2027-01-04 00:00", 1)]
    for name, cities, hours, given, read, lines_at_least in cases:
        with part(name):
            arguments = ["--overlap", "--at", given]
            for city in cities:
                arguments += ["--city", city]
            if hours:
                arguments += ["--hours", hours]
            status, out, err = run.answer(*arguments)
            require((status, err) == (0, ""), f"{name}: --overlap answers {status} {err!r}")
            start = int(moment_of(read, cities[0]))
            span = tuple(int(each) * 60 for each in (hours or "9-17").split("-"))
            expected = overlap_lines(cities, span, start)
            require(out.splitlines() == expected and len(expected) >= lines_at_least,
                    f"{name}: the lines {out.splitlines()}, zoneinfo's {expected}")
            passed(f"{name}: {len(expected)} lines as zoneinfo gives them")


def overlap_refuses_hours_it_cannot_read(run):
    for hours in ("9-9", "nine-five", "25-3", "9"):
        status, out, err = run.answer("--overlap", "--city", "Berlin", "--hours", hours)
        require((status, out) == (2, "") and err.count("\n") == 1 and
                "--hours takes a start and an end" in err and f"'{hours}'" in err,
                f"--hours {hours}: status 2 and one line: {status} {out!r} {err!r}")
    status, out, err = run.answer("--print", "--hours", "9-17")
    require((status, out) == (2, "") and "--hours needs --overlap" in err,
            f"--hours without --overlap: {status} {out!r} {err!r}")


def icalendar_module():
    """python3-icalendar, which Debian installs for its own Python; none
    where it is missing."""
    try:
        import icalendar
    except ImportError:
        sys.path.append("/usr/lib/python3/dist-packages")
        try:
            import icalendar
        except ImportError:
            return None
    return icalendar


INVITATIONS = [
    ("a standup with separators in its text", "2027-03-28@750", ["Berlin", "New York"],
     "Standup; weekly, all \\ <b>", 45),
    ("a skipped local hour, read on the shift before", "2027-03-28 02:30", ["Berlin", "Tokyo"],
     "Early", 60),
    ("a 45-minute zone first, a day across the date line", "2027-03-29 09:00",
     ["Kathmandu", "Chatham", "New York"], "", 90),
]
ZONES_SHOWN = ["Europe/Berlin", "America/New_York", "Asia/Tokyo", "Asia/Kathmandu",
               "Pacific/Chatham"]


def ics_of(run, when, cities, text, length):
    arguments = ["--at", when, "--ics", "--length", str(length)]
    for city in cities:
        arguments += ["--city", city]
    if text:
        arguments += ["--text", text]
    done = subprocess.run([PROGRAM, *arguments], env=run.environment(), capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=30, preexec_fn=die_with_this_test)
    require((done.returncode, done.stderr) == (0, b""),
            f"--ics {when} answers {done.returncode} {done.stderr!r}")
    return done.stdout


def ics_against_zoneinfo(run):
    icalendar = icalendar_module()
    if icalendar is None:
        print("skipped: python3-icalendar is not installed (./test.sh installs it)")
        return
    for name, when, cities, text, length in INVITATIONS:
        with part(name):
            raw = ics_of(run, when, cities, text, length)
            lines = raw.split(b"\r\n")
            require(lines[-1] == b"" and all(len(line) <= 75 and b"\n" not in line
                                              for line in lines),
                    f"{name}: every line ends in CR LF and holds 75 octets at most")
            calendar = icalendar.Calendar.from_ical(raw)
            events = [each for each in calendar.walk() if each.name == "VEVENT"]
            require(len(events) == 1, f"{name}: one VEVENT: {len(events)}")
            event = events[0]
            moment = datetime.datetime.fromtimestamp(int(moment_of(when, cities[0])), UTC)
            start = event.decoded("DTSTART")
            require(start == moment and start.utcoffset() == datetime.timedelta(0) and
                    raw.count(b"DTSTART:" + moment.strftime("%Y%m%dT%H%M%SZ").encode()) == 1,
                    f"{name}: DTSTART {start} in UTC is the moment {moment}")
            require(event.decoded("DTEND") - start == datetime.timedelta(minutes=length),
                    f"{name}: the event lasts {length} minutes")
            for zone in ZONES_SHOWN:
                require(start.astimezone(ZoneInfo(zone)) == moment.astimezone(ZoneInfo(zone)),
                        f"{name}: the start in {zone} is the moment there")
            count = shared_count(int(moment.timestamp()), False)
            summary = f"{count} {text}" if text else count
            require(str(event["SUMMARY"]) == summary,
                    f"{name}: SUMMARY {str(event['SUMMARY'])!r}, expected {summary!r}")
            description = str(event["DESCRIPTION"])
            require(description.startswith(f"{shared_count(int(moment.timestamp()), True)} "
                                           f"({moment.strftime('%H:%M')} UTC): {cities[0]} "),
                    f"{name}: DESCRIPTION is the copy line: {description!r}")
            require(str(event["UID"]).endswith("@tempelo") and "DTSTAMP" in event,
                    f"{name}: a UID and a DTSTAMP")
            passed(f"{name}: DTSTART {start.isoformat()} as zoneinfo gives it")


def ics_imported_by_calcurse(run):
    if not shutil.which("calcurse"):
        print("skipped: calcurse is not installed (./test.sh installs it)")
        return
    name, when, cities, text, length = INVITATIONS[0]
    raw = ics_of(run, when, cities, text, length)
    moment = datetime.datetime.fromtimestamp(int(moment_of(when, cities[0])), UTC)
    file_name = os.path.join(run.scratch.name, "meeting.ics")
    with open(file_name, "wb") as ics:
        ics.write(raw)
    for zone in ZONES_SHOWN:
        with part(f"calcurse in {zone}"):
            folder = tempfile.mkdtemp(prefix="calcurse-", dir=run.scratch.name)
            environment = dict(run.env, TZ=zone)
            done = subprocess.run(["calcurse", "-D", folder, "-i", file_name], env=environment,
                                  capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                  timeout=30, preexec_fn=die_with_this_test)
            require(done.returncode == 0 and "1 app / 0 events / 0 todos / 0 skipped" in done.stdout,
                    f"calcurse imports the file in {zone}: {done.returncode} {done.stdout!r} "
                    f"{done.stderr!r}")
            local = moment.astimezone(ZoneInfo(zone))
            until = local + datetime.timedelta(minutes=length)
            with open(os.path.join(folder, "apts")) as apts:
                entry = apts.read()
            expected = (f"{local.strftime('%m/%d/%Y @ %H:%M')} -> "
                        f"{until.strftime('%m/%d/%Y @ %H:%M')}")
            require(entry.startswith(expected) and entry.rstrip().endswith(f"|{shared_count(int(moment.timestamp()), False)} {text}"),
                    f"calcurse in {zone} keeps {entry.strip()!r}, expected {expected} by zoneinfo")
            listing = subprocess.run(["calcurse", "-D", folder, "-Q", "--from",
                                      local.strftime("%m/%d/%Y"), "--days", "1"],
                                     env=environment, capture_output=True, text=True,
                                     stdin=subprocess.DEVNULL, timeout=30,
                                     preexec_fn=die_with_this_test)
            require(f" - {local.strftime('%H:%M')} -> " in listing.stdout,
                    f"calcurse in {zone} lists it at {local.strftime('%H:%M')}: "
                    f"{listing.stdout!r}")
            passed(f"calcurse in {zone}: {listing.stdout.strip().splitlines()[1]}")


def weekday_moments_against_zoneinfo(run):
    """--at sunday@750 and the other named days, with the clock frozen on a
    Sunday afternoon in Berlin: the next such day at the first city."""
    if not os.path.exists(FAKETIME_LIBRARY):
        print("skipped: libfaketime is not installed (./test.sh installs it)")
        return
    now = datetime.datetime(2027, 3, 28, 13, 30, tzinfo=UTC)
    frozen = int(now.timestamp())
    today = now.astimezone(ZoneInfo("Europe/Berlin")).date()
    names = ["mon", "tue", "wed", "thu", "fri", "sat", "sun"]
    for when, days, form in (("sunday@750", 0, "@750"), ("sun 14:00", 7, "14:00"),
                             ("tomorrow@750", 1, "@750"), ("today 18:00", 0, "18:00"),
                             ("mon 14:00", 1, "14:00"), ("Wednesday@500", 3, "@500")):
        with part(f"--at {when}"):
            date = today + datetime.timedelta(days=days)
            require(when.startswith(("today", "tomorrow")) or
                    names[date.weekday()] == when[:3].lower(), f"{when}: the case's own date")
            expected = at_lines(run, f"{date.isoformat()}{'' if form[0] == '@' else ' '}{form}",
                                ["Berlin", "Sydney"])
            status, out, err = run.answer(*arguments_for(when, ["Berlin", "Sydney"]),
                                          frozen_at=frozen)
            lines = [tuple(line.split("|")) for line in out.splitlines()]
            require((status, err, lines) == (0, "", expected),
                    f"--at {when} at {now}: {status} {err!r} {lines}, expected {expected}")
    for when, said in (("friday@9999", "@9999 is beyond the day's count"),
                       ("someday@750", "someday is no day")):
        status, out, err = run.answer("--at", when)
        require((status, out) == (2, "") and err.count("\n") == 1 and said in err,
                f"--at {when}: one line saying why: {status} {out!r} {err!r}")


PARTS = (conversions, the_default_line, the_meeting_on_both_bases,
         the_saved_location_by_this_computers_clock,
         without_a_date_today_at_the_first_city, print_on_a_computer_elsewhere,
         follow_on_a_computer_elsewhere, follow_hundredths, a_missing_time_zone_is_named,
         a_zone_citys_missing_rules_are_named,
         an_offset_no_count_comes_from_is_refused_at_once, a_count_carried_into_the_new_year,
         overlap_against_zoneinfo, overlap_refuses_hours_it_cannot_read, ics_against_zoneinfo,
         ics_imported_by_calcurse, weekday_moments_against_zoneinfo)
UNTIL_PARTS = (until_writes_within_a_fifth_of_a_second,
               until_on_biel_mean_time_writes_within_a_fifth_of_a_second,
               until_ends_on_sigterm_with_no_line,
               until_ends_on_sigint_with_no_line, until_ends_on_sighup_with_no_line,
               until_ends_while_its_line_waits_for_a_stalled_reader,
               until_a_moment_passed_today_is_tomorrows, until_waits_for_moments_past_2262,
               until_a_count_carried_back_past_the_day_lies_ahead)


ALL_PARTS = PARTS + UNTIL_PARTS + (every_error,)


def take_program(path):
    global PROGRAM
    PROGRAM = path


def meeting():
    return run_each_part("meeting.py", ALL_PARTS, UNTIL_PARTS, "--until", take_program, Run)


if __name__ == "__main__":
    main(meeting, ALL_PARTS)
