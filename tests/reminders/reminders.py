#!/usr/bin/env python3
"""Reminders set and listed from the terminal: tempelo --remind WHEN
[--text TEXT] and tempelo --reminders, run as a user or a script runs them,
with no display and a settings folder and runtime folder of the test's own.

    reminders.py PATH_TO_TEMPELO [--part PART]...

The moments expected are worked out here from Python's zoneinfo, never by
the program's arithmetic; the clock of "the next one" is libfaketime's.
"""

import configparser
import datetime
import os
import subprocess
import sys
import tempfile
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from checks import SKIPPED, chosen, expect, main, require, run_parts  # noqa: E402
from desktop import die_with_this_test  # noqa: E402
from program import FAKETIME_LIBRARY, with_clock  # noqa: E402

PROGRAM = None
UTC = datetime.timezone.utc
BERLIN = ZoneInfo("Europe/Berlin")
NOT_RUNNING = "tempelo: no Tempelo is running; the reminder waits for its next start.\n"
BERLIN_STORE = "[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n"


def iso(moment):
    """A moment as the store and --reminders write it."""
    return moment.astimezone(UTC).strftime("%Y-%m-%dT%H:%M:%S.") + \
        f"{moment.microsecond // 1000:03d}Z"


def berlin(*fields):
    return datetime.datetime(*fields, tzinfo=BERLIN)


class Run:
    """The program with a home, a settings folder and a runtime folder of
    its own, and no display."""

    def __init__(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="tempelo-reminders-")
        home = os.path.join(self.scratch.name, "home")
        config = os.path.join(self.scratch.name, "config")
        self.runtime = os.path.join(self.scratch.name, "runtime")
        for folder in (home, config, self.runtime):
            os.makedirs(folder, mode=0o700)
        self.store = os.path.join(config, "Brennaforge.conf")
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("QT_", "FAKETIME")) and key not in
                    ("DISPLAY", "WAYLAND_DISPLAY", "TZ", "LD_PRELOAD")}
        self.env.update(HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=self.runtime,
                        DBUS_SESSION_BUS_ADDRESS="disabled:")

    def save(self, text):
        with open(self.store, "w", encoding="utf-8") as store:
            store.write(text)

    def answer(self, *arguments, frozen_at=None):
        done = subprocess.run([PROGRAM, *arguments],
                              env=with_clock(self.env, "Europe/Berlin", frozen_at),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                              preexec_fn=die_with_this_test)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def listed(self):
        status, out, err = self.answer("--reminders")
        require(status == 0 and err == "", f"--reminders lists: {status} {err!r}")
        return out

    def stored_group(self):
        store = configparser.ConfigParser(interpolation=None, delimiters=("=",))
        store.optionxform = str
        store.read(self.store, encoding="utf-8")
        return dict(store["TempeloReminders"]) if store.has_section("TempeloReminders") else {}

    def close(self):
        self.scratch.cleanup()


def a_reminder_is_saved_and_listed(run):
    run.save(BERLIN_STORE)
    answered = run.answer("--remind", "2030-03-28@750", "--text", "Standup")
    expect(answered == (0, "", NOT_RUNNING),
           f"--remind with none running saves and says so in one line: {answered}")
    # @750 at Berlin's offset of an hour is 18:00 UTC, 19:00 on its winter clock.
    moment = berlin(2030, 3, 28, 19, 0)
    expect(run.listed() == f"{iso(moment)}\t750\tStandup\n",
           f"--reminders gives its moment in UTC, its count and its text: {run.listed()!r}")
    expect(run.stored_group() == {"1\\moment": iso(moment), "1\\count": "750",
                                  "1\\basis": "UTC", "1\\text": "Standup"},
           f"the store keeps it in a group of its own, with its basis: {run.stored_group()}")
    with open(run.store, encoding="utf-8") as store:
        expect("city=Berlin" in store.read(), "the saved location stays")


def without_a_date_the_next_one(run):
    run.save(BERLIN_STORE)
    # Half past eight in the evening in Berlin in summer: @750 (20:00 there)
    # has passed, 21:00 (19:00 UTC, @791.67) has not.
    now = berlin(2030, 6, 12, 20, 30)
    for when, text in (("@750", "Standup"), ("21:00", "Call home")):
        status, out, err = run.answer("--remind", when, "--text", text,
                                      frozen_at=now.timestamp())
        expect((status, out, err) == (0, "", NOT_RUNNING), f"--remind {when}: {status} {err!r}")
    expect(run.listed() == f"{iso(berlin(2030, 6, 12, 21, 0))}\t791.67\tCall home\n"
           f"{iso(berlin(2030, 6, 13, 20, 0))}\t750\tStandup\n",
           f"today's 21:00 and tomorrow's @750, in the order they fire: {run.listed()!r}")


def a_count_carried_back_and_a_moment_past_2262_are_set(run):
    run.save(BERLIN_STORE)
    now = berlin(2030, 6, 12, 20, 30)
    # @-5000 is five days before its day's midnight: 18 June's is the first
    # still to come, the midnight of the 13th, UTC's @000.
    for when in ("@-5000", "2400-01-01@500"):
        status, out, err = run.answer("--remind", when, frozen_at=now.timestamp())
        expect((status, out, err) == (0, "", NOT_RUNNING), f"--remind {when}: {status} {err!r}")
    expect(run.listed() == "2030-06-13T00:00:00.000Z\t000\t\n"
           "2400-01-01T12:00:00.000Z\t500\t\n",
           f"the next @-5000, still to come, and the one of 2400: {run.listed()!r}")


def a_reminder_read_in_a_city(run):
    status, out, err = run.answer("--remind", "2030-01-10 09:00", "--city", "Sydney")
    expect((status, err) == (0, NOT_RUNNING), f"--remind with --city: {status} {err!r}")
    moment = datetime.datetime(2030, 1, 10, 9, 0, tzinfo=ZoneInfo("Australia/Sydney"))
    # Sydney's clock is on summer time in January: 09:00 there is 22:00 UTC
    # the day before, @916.67 of the world's count.
    expect(run.listed() == f"{iso(moment)}\t916.67\t\n",
           f"the moment read by Sydney's clock, with no text: {run.listed()!r}")


def a_passed_moment_is_refused(run):
    run.save(BERLIN_STORE)
    answered = run.answer("--remind", "2020-01-01@750", "--text", "Late")
    expect(answered == (1, "", "tempelo: 2020-01-01@750 has passed.\n"),
           f"a date that has passed is refused with 1: {answered}")
    answered = run.answer("--remind", "@750")
    expect(answered[0] == 0, f"without a date the next one is never refused: {answered}")
    run.save("")
    answered = run.answer("--remind", "@750")
    expect(answered[0] == 1 and "no location saved yet" in answered[2],
           f"without a saved location nothing is saved: {answered}")
    expect(run.listed() == "", f"nothing was saved: {run.listed()!r}")


def a_text_stays_on_its_line(run):
    run.save(BERLIN_STORE)
    status, out, err = run.answer("--remind", "2030-03-28@750", "--text", "one\ttwo\nthree")
    require(status == 0, f"--remind with a tab and a line break in its text: {err!r}")
    expect(run.listed().endswith("\t750\tone\\x09two\\x0athree\n"),
           f"each shows as an escape, the line whole: {run.listed()!r}")


def a_hand_broken_entry_is_named_and_kept(run):
    broken = ("[TempeloReminders]\n"
              "1\\moment=2030-03-28T18:00:00.000Z\n1\\count=750\n1\\basis=UTC\n1\\text=Standup\n"
              "7\\moment=tomorrow\n7\\count=750\n7\\basis=UTC\n7\\text=Lunch\n")
    run.save(BERLIN_STORE + broken)
    status, out, err = run.answer("--reminders")
    expect(status == 0 and out == "2030-03-28T18:00:00.000Z\t750\tStandup\n",
           f"the good one is listed: {status} {out!r}")
    expect(err.count("\n") == 1 and err.startswith("tempelo: the reminder 7 in [TempeloReminders]")
           and "its moment 'tomorrow'" in err and err.endswith("it is kept as it is.\n"),
           f"the broken one is named in one line: {err!r}")
    status, out, err = run.answer("--remind", "2030-03-29@750", "--text", "Again")
    expect(status == 0, f"a reminder is added beside it: {err!r}")
    group = run.stored_group()
    expect(group.get("7\\moment") == "tomorrow" and group.get("7\\text") == "Lunch"
           and group.get("8\\text") == "Again",
           f"the broken entry stays as it was, the new one under a name of its own: {group}")


def a_running_tempelo_is_told(run):
    run.save(BERLIN_STORE)
    fifo = os.path.join(run.runtime, "tempelo-reminders.fifo")
    os.mkfifo(fifo, 0o600)
    answered = run.answer("--remind", "2030-03-28@750")
    expect(answered == (0, "", NOT_RUNNING),
           f"a FIFO a killed one left, with no one reading it, is no running one: {answered}")
    listening = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    try:
        answered = run.answer("--remind", "2030-03-28@751")
        expect(answered == (0, "", ""),
               f"with one listening on the FIFO, nothing is said: {answered}")
        told = os.read(listening, 16)
        expect(told == b"r", f"the one listening is told the store has changed: {told!r}")
    finally:
        os.close(listening)
    expect(len(run.listed().splitlines()) == 2, "both are saved")


PARTS = (a_reminder_is_saved_and_listed, without_a_date_the_next_one,
         a_count_carried_back_and_a_moment_past_2262_are_set, a_reminder_read_in_a_city,
         a_passed_moment_is_refused, a_text_stays_on_its_line,
         a_hand_broken_entry_is_named_and_kept, a_running_tempelo_is_told)
FAKED_CLOCK_PARTS = (without_a_date_the_next_one,
                     a_count_carried_back_and_a_moment_past_2262_are_set)


def reminders():
    global PROGRAM
    if len(sys.argv) != 2:
        print("usage: reminders.py PATH_TO_TEMPELO [--part PART]...", file=sys.stderr)
        return 2
    PROGRAM = sys.argv[1]
    parts = chosen(PARTS)
    if not os.path.exists(FAKETIME_LIBRARY) and set(parts) & set(FAKED_CLOCK_PARTS):
        print("skipped: the next one, libfaketime is not installed (./test.sh installs it)")
        parts = [each for each in parts if each not in FAKED_CLOCK_PARTS]
        if not parts:
            return SKIPPED
    for each in parts:
        run = Run()
        try:
            run_parts([each], run)
        finally:
            run.close()
    return None


if __name__ == "__main__":
    main(reminders, PARTS)
