#!/usr/bin/env python3
"""Reminders set and listed from the terminal: tempelo --remind WHEN
[--text TEXT] and tempelo --reminders, run as a user or a script runs them,
with no display and a settings folder and runtime folder of the test's own.

    reminders.py PATH_TO_TEMPELO PATH_TO_REMOVER [--part PART]...

The remover removes reminders as the Tempelo that fires them does, for a
second writer of the store.

The moments expected are worked out here from Python's zoneinfo, never by
the program's arithmetic; the clock of "the next one" is libfaketime's.
"""

import configparser
import datetime
import fcntl
import os
import subprocess
import sys
import tempfile
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from checks import expect, main, require  # noqa: E402
from desktop import die_with_this_test  # noqa: E402
from program import run_each_part, with_clock  # noqa: E402

PROGRAM = None
REMOVER = None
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


def set_line(summary, moment, city="Berlin"):
    """What --remind writes once it has saved the reminder."""
    return f"Reminder set for {summary}: {moment.strftime('%a %Y-%m-%d %H:%M')} in {city}\n"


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
    # @750 at Berlin's offset of an hour is 18:00 UTC, 19:00 on its winter clock.
    moment = berlin(2030, 3, 28, 19, 0)
    expect(answered == (0, set_line("@750 Standup", moment), NOT_RUNNING),
           f"--remind with none running saves, says when, and that none runs: {answered}")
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
    for when, text, line in (
            ("@750", "Standup", set_line("@750 Standup", berlin(2030, 6, 13, 20, 0))),
            ("21:00", "Call home", set_line("@791.67 Call home", berlin(2030, 6, 12, 21, 0)))):
        answered = run.answer("--remind", when, "--text", text, frozen_at=now.timestamp())
        expect(answered == (0, line, NOT_RUNNING), f"--remind {when}: {answered}")
    expect(run.listed() == f"{iso(berlin(2030, 6, 12, 21, 0))}\t791.67\tCall home\n"
           f"{iso(berlin(2030, 6, 13, 20, 0))}\t750\tStandup\n",
           f"today's 21:00 and tomorrow's @750, in the order they fire: {run.listed()!r}")


def a_count_carried_back_and_a_moment_past_2262_are_set(run):
    run.save(BERLIN_STORE)
    now = berlin(2030, 6, 12, 20, 30)
    # @-5000 is five days before its day's midnight: 18 June's is the first
    # still to come, the midnight of the 13th, UTC's @000.
    for when, line in (("@-5000", set_line("@000", berlin(2030, 6, 13, 2, 0))),
                       ("2400-01-01@500", set_line("@500", berlin(2400, 1, 1, 13, 0)))):
        answered = run.answer("--remind", when, frozen_at=now.timestamp())
        expect(answered == (0, line, NOT_RUNNING), f"--remind {when}: {answered}")
    expect(run.listed() == "2030-06-13T00:00:00.000Z\t000\t\n"
           "2400-01-01T12:00:00.000Z\t500\t\n",
           f"the next @-5000, still to come, and the one of 2400: {run.listed()!r}")


def a_reminder_read_in_a_city(run):
    status, out, err = run.answer("--remind", "2030-01-10 09:00", "--city", "Sydney")
    moment = datetime.datetime(2030, 1, 10, 9, 0, tzinfo=ZoneInfo("Australia/Sydney"))
    expect((status, out, err) == (0, set_line("@916.67", moment, "Sydney"), NOT_RUNNING),
           f"--remind with --city, the time on Sydney's clock: {status} {out!r} {err!r}")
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
    expect(answered == (0, set_line("@750", berlin(2030, 3, 28, 19, 0)), NOT_RUNNING),
           f"a FIFO a killed one left, with no one reading it, is no running one: {answered}")
    listening = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    try:
        answered = run.answer("--remind", "2030-03-28@751")
        expect(answered == (0, set_line("@751", berlin(2030, 3, 28, 19, 1, 26)), ""),
               f"with one listening on the FIFO, only the reminder's line: {answered}")
        told = os.read(listening, 16)
        expect(told == b"r", f"the one listening is told the store has changed: {told!r}")
    finally:
        os.close(listening)
    expect(len(run.listed().splitlines()) == 2, "both are saved")


def started(run, *arguments):
    return subprocess.Popen([PROGRAM, *arguments], env=with_clock(run.env, "Europe/Berlin"),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, preexec_fn=die_with_this_test)


def finished(processes):
    """Each process's exit status and standard error, once all have ended."""
    ended = []
    for each in processes:
        _, err = each.communicate(timeout=60)
        ended.append((each.returncode, err.decode()))
    return ended


def twenty_at_once_are_all_kept(run):
    rounds = 50
    lost = []
    for round_number in range(rounds):
        run.save(BERLIN_STORE)
        ended = finished([started(run, "--remind", f"2030-03-28@{900 + each}", "--text",
                                  f"t{each}") for each in range(20)])
        texts = sorted(line.split("\t")[2] for line in run.listed().splitlines())
        if texts != sorted(f"t{each}" for each in range(20)) or \
                any(status != 0 for status, _ in ended):
            lost.append((round_number, len(texts), [status for status, _ in ended]))
    expect(not lost, f"20 --remind at once, {rounds} rounds: each round keeps all 20, "
           f"every one exits 0 (rounds, kept, statuses of those that did not: {lost[:3]})")


def a_remind_while_another_removes_is_kept(run):
    due = "".join(f"{key}\\moment=2030-03-28T18:00:00.000Z\n{key}\\count=750\n"
                  f"{key}\\basis=UTC\n{key}\\text=due {key}\n" for key in range(1, 31))
    rounds = 10
    wrong = []
    for round_number in range(rounds):
        run.save(BERLIN_STORE + "[TempeloReminders]\n" + due)
        remover = subprocess.Popen([REMOVER], env=run.env, stdin=subprocess.DEVNULL,
                                   preexec_fn=die_with_this_test)
        ended = finished([started(run, "--remind", f"2030-03-29@{900 + each}", "--text",
                                  f"kept {each}") for each in range(10)])
        removed = remover.wait(timeout=60)
        texts = sorted(line.split("\t")[2] for line in run.listed().splitlines())
        if texts != sorted(f"kept {each}" for each in range(10)) or removed != 0 or \
                any(status != 0 for status, _ in ended):
            wrong.append((round_number, removed, texts))
    expect(not wrong, f"10 --remind while another removes 30 reminders, {rounds} rounds: "
           f"all 10 kept, all 30 removed (rounds that did not: {wrong[:2]})")


def an_unreadable_store_is_named(run):
    line = f"tempelo: {run.store} is not a regular file, so no reminders can be read from it.\n"
    for name, make in (("a folder", os.mkdir), ("a FIFO", os.mkfifo)):
        make(run.store)
        answered = run.answer("--reminders")
        expect(answered == (1, "", line), f"the store {name}: named, status 1: {answered}")
        (os.rmdir if name == "a folder" else os.unlink)(run.store)


def hand_edited_edges_are_named_and_kept(run):
    big = "9223372036854775807"
    edges = (f"[TempeloReminders]\n1\\moment=2030-03-28T18:00:00.000Z\n1\\count=750\n"
             f"1\\basis=UTC\n1\\text=Standup\n"
             f"{big}\\moment=2030-03-28T19:00:00.000Z\n{big}\\count=791.67\n"
             f"{big}\\basis=UTC\n{big}\\text=Big\n"
             "5\\moment=-999999999999999999\n5\\count=000\n5\\basis=UTC\n5\\text=Before\n"
             "6\\moment=99999999999999999\n6\\count=000\n6\\basis=UTC\n6\\text=After\n")
    run.save(BERLIN_STORE + edges)
    status, out, err = run.answer("--reminders")
    expect(status == 0 and out == "2030-03-28T18:00:00.000Z\t750\tStandup\n",
           f"only the good one is listed, none with an empty moment: {status} {out!r}")
    lines = err.splitlines()
    expect(len(lines) == 3 and all(each.endswith("it is kept as it is.") for each in lines)
           and f"reminder {big} in" in err and "its name is a number past" in err
           and err.count("lies outside the years 0001 to 9999") == 2,
           f"the key past the highest and both moments outside the years are named: {err!r}")
    before = run.stored_group()
    for count in ("800", "801"):
        status, out, err = run.answer("--remind", f"2030-03-29@{count}", "--text", count)
        expect(status == 0, f"--remind beside them: {status} {err!r}")
    group = run.stored_group()
    expect(group.get("7\\text") == "800" and group.get("8\\text") == "801",
           f"the new ones take the numbers after 6, none overwritten: {group}")
    expect(all(group.get(key) == value for key, value in before.items()),
           "the broken entries stay as they were")


def held_lock(path):
    """A lock as the running Tempelo holds it."""
    holder = os.open(path, os.O_RDWR | os.O_CREAT, 0o600)
    fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
    return holder


def a_running_tempelo_that_cannot_be_told_is_named(run):
    run.save(BERLIN_STORE)
    holder = held_lock(os.path.join(run.runtime, "tempelo-reminders.lock"))
    try:
        with open(os.path.join(run.runtime, "tempelo-reminders.fifo"), "w",
                  encoding="utf-8") as fifo:
            fifo.write("kept\n")
        answered = run.answer("--remind", "2030-03-28@750")
        expect(answered[0] == 0 and answered[2] == "tempelo: the running Tempelo could not be "
               "told (its FIFO is gone); the reminder waits for its next start.\n",
               f"a file in the running one's FIFO's place: it runs, but was not told: {answered}")
    finally:
        os.close(holder)


def a_lock_folder_another_user_made_is_passed_over(run):
    if os.geteuid() != 0:
        print("skipped: a folder of another user's needs root to make")
        return
    run.save(BERLIN_STORE)
    temporary = os.path.join(run.scratch.name, "tmp")
    os.mkdir(temporary)
    os.chmod(temporary, 0o1777)
    del run.env["XDG_RUNTIME_DIR"]
    run.env["TMPDIR"] = temporary
    squatted = os.path.join(temporary, f"tempelo-{os.geteuid()}")
    os.mkdir(squatted, 0o700)
    os.chown(squatted, 65534, 65534)
    answered = run.answer("--remind", "2030-03-28@750")
    expect(answered[0] == 0 and answered[2] == NOT_RUNNING, f"none runs: {answered}")
    own = squatted + ".2"
    status = os.lstat(own) if os.path.lexists(own) else None
    require(status is not None and status.st_uid == os.geteuid() and
            status.st_mode & 0o777 == 0o700,
            "a private folder of the user's own is made under the next name")
    holder = held_lock(os.path.join(own, "tempelo-reminders.lock"))
    fifo = os.path.join(own, "tempelo-reminders.fifo")
    os.mkfifo(fifo, 0o600)
    listening = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    try:
        answered = run.answer("--remind", "2030-03-28@751")
        expect(answered[0] == 0 and answered[2] == "",
               f"the one running in the user's own folder is told: {answered}")
        told = os.read(listening, 16)
        expect(told == b"r", f"through its FIFO: {told!r}")
    finally:
        os.close(listening)
        os.close(holder)


PARTS = (a_reminder_is_saved_and_listed, without_a_date_the_next_one,
         a_count_carried_back_and_a_moment_past_2262_are_set, a_reminder_read_in_a_city,
         a_passed_moment_is_refused, a_text_stays_on_its_line,
         a_hand_broken_entry_is_named_and_kept, a_running_tempelo_is_told,
         twenty_at_once_are_all_kept, a_remind_while_another_removes_is_kept,
         an_unreadable_store_is_named, hand_edited_edges_are_named_and_kept,
         a_running_tempelo_that_cannot_be_told_is_named,
         a_lock_folder_another_user_made_is_passed_over)
FAKED_CLOCK_PARTS = (without_a_date_the_next_one,
                     a_count_carried_back_and_a_moment_past_2262_are_set)


def take_programs(program, remover):
    global PROGRAM, REMOVER
    PROGRAM, REMOVER = program, remover


def reminders():
    return run_each_part("reminders.py", PARTS, FAKED_CLOCK_PARTS, "the next one", take_programs,
                         Run, ("PATH_TO_TEMPELO", "PATH_TO_REMOVER"))


if __name__ == "__main__":
    main(reminders, PARTS)
