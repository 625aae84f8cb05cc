#!/usr/bin/env python3
"""Reminders fired by the running program: tempelo (its window, on Qt's
offscreen platform) with a session bus of the test's own and on it a
notification service of the test's own (notificationrecorder), which
records every call it gets with the moment it came and plays the user's
clicks. A settings folder and a runtime folder of the test's own. The
chime of the hundred beats too, on a clock put forward by libfaketime.

    firing.py PATH_TO_TEMPELO PATH_TO_RECORDER [--part PART]...

The moments expected are worked out here from Python's clock and zoneinfo.
"""

import datetime
import json
import math
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "support"), os.path.join(HERE, "..", "statusbars")]
from checks import SKIPPED, chosen, expect, main, part, require, run_parts  # noqa: E402
from desktop import STARTUP_SECONDS, die_with_this_test, wait_for  # noqa: E402
from pictures import grab_root  # noqa: E402
from program import FAKETIME_LIBRARY, with_clock  # noqa: E402

PROGRAM = None
RECORDER = None
BERLIN = ZoneInfo("Europe/Berlin")
BEAT = 86.4
# How late the notification may come after its moment.
WITHIN = 0.5
# How far ahead of a running program's clock the chime's test puts a
# hundred: time enough for the program to take the news from its FIFO on a
# loaded machine.
LEAD_SECONDS = 8
BUS_CONFIG = """<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Session:
    """A user's session of the test's own: its folders, its bus, the
    recording notification service, and the programs started in it, each
    ended by its process id."""

    def __init__(self, with_service=True, recorder_arguments=()):
        self.scratch = tempfile.TemporaryDirectory(prefix="tempelo-firing-")
        self.started = []
        self.undo = []
        folder = self.scratch.name
        self.runtime = os.path.join(folder, "runtime")
        # Where the reminders' lock and FIFO are: the runtime folder, or
        # without one a folder of the user's own in the temporary folder.
        self.lock_folder = self.runtime
        config = os.path.join(folder, "config")
        home = os.path.join(folder, "home")
        for each in (self.runtime, config, home):
            os.makedirs(each, mode=0o700)
        self.store = os.path.join(config, "Brennaforge.conf")
        with open(self.store, "w", encoding="utf-8") as store:
            store.write("[Tempelo]\ncity=Berlin\nland=Europe\nzone=60\n")
        bus_config = os.path.join(folder, "bus.conf")
        with open(bus_config, "w", encoding="utf-8") as written:
            written.write(BUS_CONFIG.format(folder=folder))
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("QT_", "FAKETIME", "DBUS_")) and key not in
                    ("DISPLAY", "WAYLAND_DISPLAY", "LD_PRELOAD")}
        self.env.update(HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=self.runtime,
                        TZ="Europe/Berlin", QT_QPA_PLATFORM="offscreen",
                        TMPDIR=os.path.join(folder, "home"))
        bus = self.start(["dbus-daemon", f"--config-file={bus_config}", "--nofork",
                          "--print-address"], stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        require(self.env["DBUS_SESSION_BUS_ADDRESS"], "the bus gives its address")
        self.calls = queue.Queue()
        self.recorder = None
        if with_service:
            self.recorder = self.start([RECORDER, *recorder_arguments], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE)
            threading.Thread(target=self.read_calls, daemon=True).start()
            ready = self.calls.get(timeout=STARTUP_SECONDS)
            require(ready["call"] == "ready", f"the notification service is on the bus: {ready}")

    def start(self, command, stdin=None, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
              env=None, **options):
        process = subprocess.Popen(command, env=env or self.env, stdin=stdin, stdout=stdout,
                                   stderr=stderr, preexec_fn=die_with_this_test, **options)
        self.started.append(process)
        return process

    def read_calls(self):
        for line in self.recorder.stdout:
            self.calls.put(json.loads(line))

    def start_tempelo(self):
        """A Tempelo window; given back once one of the session fires the
        reminders (it, or one that ran before)."""
        tempelo = self.start([PROGRAM], stderr=subprocess.PIPE)
        wait_for(self.one_fires, STARTUP_SECONDS, "a Tempelo listens for the reminders")
        return tempelo

    def one_fires(self):
        try:
            os.close(os.open(os.path.join(self.lock_folder, "tempelo-reminders.fifo"),
                             os.O_WRONLY | os.O_NONBLOCK))
            return True
        except OSError:
            return False

    def holds_the_lock_open(self, process):
        """Whether the process has the reminders' lock file open: one that
        waits to take it over does, for as long as it waits."""
        lock = os.path.join(self.lock_folder, "tempelo-reminders.lock")
        try:
            opened = [os.readlink(os.path.join(f"/proc/{process.pid}/fd", fd))
                      for fd in os.listdir(f"/proc/{process.pid}/fd")]
        except OSError:
            return False
        return lock in opened

    def remind(self, seconds_ahead, text="Standup", told=None):
        """A reminder set with --remind for the first whole second that
        many seconds ahead; its moment in seconds since the epoch. told:
        whether it must say that a running one was told (True) or that
        none runs (False)."""
        moment = math.ceil(time.time() + seconds_ahead)
        when = datetime.datetime.fromtimestamp(moment, BERLIN).strftime("%Y-%m-%d %H:%M:%S")
        done = subprocess.run([PROGRAM, "--remind", when, "--text", text], env=self.env,
                              capture_output=True, timeout=30, preexec_fn=die_with_this_test)
        require(done.returncode == 0, f"--remind {when}: {done.stderr!r}")
        if told is not None:
            expect((b"no Tempelo is running" not in done.stderr) == told,
                   f"--remind says {'nothing' if told else 'none runs'}: {done.stderr!r}")
        return moment

    def listed(self):
        done = subprocess.run([PROGRAM, "--reminders"], env=self.env, capture_output=True,
                              text=True, timeout=30, preexec_fn=die_with_this_test)
        return done.stdout.splitlines()

    def notifications(self, seconds):
        """The Notify calls that come within that many seconds."""
        got = []
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            try:
                call = self.calls.get(timeout=left)
            except queue.Empty:
                break
            if call["call"] == "Notify":
                got.append(call)
        return got

    def next_notification(self, seconds):
        while True:
            call = self.calls.get(timeout=seconds)
            if call["call"] == "Notify":
                return call

    def play(self, line):
        self.recorder.stdin.write(line.encode() + b"\n")
        self.recorder.stdin.flush()

    def on_close(self, undo):
        self.undo.append(undo)

    def close(self):
        for undo in reversed(self.undo):
            undo()
        for process in reversed(self.started):
            if process.poll() is None:
                process.send_signal(signal.SIGCONT)
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            for stream in (process.stdin, process.stdout, process.stderr):
                if stream:
                    stream.close()
        self.scratch.cleanup()


def moment_listed(line):
    """The moment of a line of --reminders, in seconds since the epoch."""
    return datetime.datetime.fromisoformat(line.split("\t")[0].replace("Z", "+00:00")).timestamp()


def on_the_beat_ten_after(moment, clicked):
    """Whether a moment is the start of a whole beat of the UTC count, ten
    after the one the count read (rounded, as the UTC count is) about when
    the click was played: a second either side for the click's way through
    the bus."""
    beats = moment / BEAT
    whole = abs(beats - round(beats)) < 1e-6
    read = [round(at / BEAT) for at in (clicked - 1, clicked + 1)]
    return whole and round(beats) - 10 in range(read[0], read[1] + 1)


def stored_reminder(key, moment, text):
    when = datetime.datetime.fromtimestamp(moment, datetime.timezone.utc)
    return (f"{key}\\moment={when.strftime('%Y-%m-%dT%H:%M:%S.%f')[:-3]}Z\n"
            f"{key}\\count=500\n{key}\\basis=UTC\n{key}\\text={text}\n")


def tell_the_firing_one(session):
    """As --remind tells the Tempelo that fires the reminders to read the
    store again."""
    fifo = os.open(os.path.join(session.lock_folder, "tempelo-reminders.fifo"),
                   os.O_WRONLY | os.O_NONBLOCK)
    os.write(fifo, b"r")
    os.close(fifo)


def local_time(moment):
    return datetime.datetime.fromtimestamp(moment, BERLIN).strftime("%H:%M")


def arrives_within_half_a_second_with_its_texts_and_actions(session):
    session.start_tempelo()
    moment = session.remind(3)
    call = session.next_notification(30)
    late = call["at"] / 1000 - moment
    expect(0 <= late < WITHIN, f"it comes {late:.3f} s after its moment")
    shared = round((moment % 86400) / BEAT * 100)
    count = f"{shared // 100:03d}" + (f".{shared % 100:02d}" if shared % 100 else "")
    expect(call["summary"] == f"@{count} Standup", f"the summary: {call['summary']!r}")
    expect(call["body"] == f"{local_time(moment)} in Berlin", f"the body: {call['body']!r}")
    expect((call["app_name"], call["app_icon"], call["replaces_id"], call["expire_timeout"])
           == ("Tempelo", "tempelo", 0, 0), f"the program's name and icon: {call}")
    expect(call["actions"] == ["dismiss", "Dismiss", "snooze", "In 10 beats"],
           f"the actions Dismiss and In 10 beats: {call['actions']}")
    expect(call["hints"].get("desktop-entry") == "org.brennaforge.tempelo",
           f"the menu entry named: {call['hints']}")
    wait_for(lambda: session.listed() == [], 10, "the fired one leaves the store")
    print("recorded:", json.dumps(call, sort_keys=True))


def in_10_beats_sets_it_again(session):
    session.start_tempelo()
    first = session.remind(2)
    call = session.next_notification(30)
    clicked = time.time()
    session.play(f"action {call['id']} snooze")
    def snoozed():
        # The fired one may still be on its way out of the store.
        listed = session.listed()
        return listed if any(moment_listed(line) > first + 60 for line in listed) else None

    listed = wait_for(snoozed, 10, "In 10 beats puts it back")
    again = moment_listed(listed[0])
    expect(len(listed) == 1 and listed[0].endswith("\tStandup") and
           on_the_beat_ten_after(again, clicked),
           f"set again for the whole beat ten after the click's ({again - clicked:.1f} s "
           f"after it), the fired one gone: {listed}")
    closed = wait_for(lambda: session.calls.get(timeout=10), 10, "the notification is closed")
    expect(closed == {**closed, "call": "CloseNotification", "id": call["id"]},
           f"the answered notification is taken away: {closed}")


def in_10_beats_on_one_left_by_an_earlier_run(session):
    earlier = session.start_tempelo()
    first = session.remind(2)
    call = session.next_notification(30)

    def kept():
        with open(session.store, encoding="utf-8") as store:
            return f"[TempeloShownReminders]\n{call['id']}\\" in store.read()

    wait_for(kept, 10, "the store keeps the one on the screen")
    earlier.kill()
    earlier.wait()
    session.start_tempelo()
    # The new one asks the bus for the service's signals before it sends
    # its first notification, and the bus keeps its order: once that one
    # has come, the click reaches it.
    session.remind(1, text="Listening")
    session.next_notification(30)
    clicked = time.time()
    session.play(f"action {call['id']} snooze")

    def snoozed():
        listed = session.listed()
        return listed if any(moment_listed(line) > first + 60 for line in listed) else None

    listed = wait_for(snoozed, 10, "In 10 beats after a restart puts it back")
    again = moment_listed(listed[0])
    expect(listed[-1:] == listed and listed[0].endswith("\tStandup") and
           on_the_beat_ten_after(again, clicked),
           f"set again for the whole beat ten after the click's ({again - clicked:.1f} s): "
           f"{listed}")
    with open(session.store, encoding="utf-8") as store:
        kept = store.read()
    expect("[TempeloShownReminders]" not in kept or
           f"\n{call['id']}\\moment=" not in kept.split("[TempeloShownReminders]")[1],
           "the answered one is no longer kept as shown")


def killed_before_the_moment_it_still_fires(session):
    first = session.start_tempelo()
    moment = session.remind(4)
    first.kill()
    first.wait()
    session.start_tempelo()
    call = session.next_notification(30)
    late = call["at"] / 1000 - moment
    expect(0 <= late < WITHIN and "missed" not in call["body"],
           f"the next start fires it on time, {late:.3f} s after: {call['body']!r}")


def stopped_across_the_moment_one_missed_notification(session):
    tempelo = session.start_tempelo()
    moment = session.remind(2)
    tempelo.send_signal(signal.SIGSTOP)
    time.sleep(max(0.0, moment + 4 - time.time()))
    tempelo.send_signal(signal.SIGCONT)
    calls = session.notifications(5)
    expect(len(calls) == 1 and calls[0]["body"] == f"{local_time(moment)} in Berlin, missed by "
           "1 beat", f"one notification, missed by a beat: {[c['body'] for c in calls]}")


def two_running_one_notification(session):
    session.start_tempelo()
    session.start_tempelo()
    moment = session.remind(2)
    calls = session.notifications(moment + 3 - time.time())
    expect(len(calls) == 1, f"one notification: {len(calls)} from "
           f"{sorted({c['sender'] for c in calls})}")


def the_other_takes_over_when_the_firing_one_ends(session):
    firing = session.start_tempelo()
    for ending in (signal.SIGTERM, signal.SIGKILL):
        other = session.start_tempelo()
        wait_for(lambda: session.holds_the_lock_open(other), STARTUP_SECONDS,
                 "the other waits for the reminders' lock")
        moment = session.remind(4, told=True)
        ended = time.monotonic()
        firing.send_signal(ending)
        firing.wait()
        wait_for(session.one_fires, 10, "the other takes the reminders over")
        print(f"taken over {time.monotonic() - ended:.3f} s after {ending.name}")
        calls = session.notifications(moment + 3 - time.time())
        late = [round(call["at"] / 1000 - moment, 3) for call in calls]
        expect(len(calls) == 1 and 0 <= late[0] < WITHIN and "missed" not in calls[0]["body"],
               f"after {ending.name}, one notification on time from the other: {late} "
               f"{[c['body'] for c in calls]}")
        firing = other


def two_without_a_runtime_folder_one_notification(session):
    del session.env["XDG_RUNTIME_DIR"]
    session.lock_folder = os.path.join(session.env["TMPDIR"], f"tempelo-{os.geteuid()}")
    session.start_tempelo()
    session.start_tempelo()
    moment = session.remind(2, told=True)
    calls = session.notifications(moment + 3 - time.time())
    expect(len(calls) == 1, f"one notification: {len(calls)} from "
           f"{sorted({c['sender'] for c in calls})}")
    mode = os.lstat(session.lock_folder).st_mode
    expect(mode & 0o077 == 0, f"the lock's folder is the user's alone: {oct(mode)}")


def remind_writes_only_to_a_fifo_of_the_users_own(session):
    """--remind never blocks on, nor writes to, what stands in the FIFO's
    place where it is not the running one's: a plain file, a FIFO of
    another user's, a FIFO in a runtime folder others may write in. Each
    FIFO has a reader here, so a write would be seen."""
    fifo = os.path.join(session.runtime, "tempelo-reminders.fifo")

    def plain_file():
        with open(fifo, "w", encoding="utf-8") as written:
            written.write("kept\n")

    def fifo_of(owner, folder_mode=0o700):
        os.mkfifo(fifo, 0o600)
        os.chown(fifo, owner, -1)
        os.chmod(session.runtime, folder_mode)

    cases = [("a plain file", plain_file),
             ("a FIFO in a folder others may write in", lambda: fifo_of(os.geteuid(), 0o777))]
    if os.geteuid() == 0:
        cases.append(("a FIFO of another user's", lambda: fifo_of(65534)))
    else:
        print("skipped: a FIFO of another user's needs root to make")
    for name, make in cases:
        os.chmod(session.runtime, 0o700)
        if os.path.lexists(fifo):
            os.unlink(fifo)
        make()
        reader = None
        if not os.path.isfile(fifo):
            reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        started = time.monotonic()
        session.remind(600, told=False)
        took = time.monotonic() - started
        if reader is None:
            with open(fifo, encoding="utf-8") as kept:
                written = kept.read() != "kept\n"
        else:
            try:
                written = os.read(reader, 64) != b""
            except BlockingIOError:
                written = False
            os.close(reader)
        expect(not written and took < 10,
               f"{name}: not written to ({written}), not waited on ({took:.2f} s)")
    os.chmod(session.runtime, 0o700)


def missed_while_nothing_ran(session):
    # Less half a minute, so that a start that takes that long still finds it
    # missed by 5 beats.
    five_beats_ago = time.time() - 5 * BEAT + 30
    when = datetime.datetime.fromtimestamp(five_beats_ago, datetime.timezone.utc)
    with open(session.store, "a", encoding="utf-8") as store:
        store.write("[TempeloReminders]\n"
                    f"1\\moment={when.strftime('%Y-%m-%dT%H:%M:%S.%f')[:-3]}Z\n"
                    "1\\count=500\n1\\basis=UTC\n1\\text=Standup\n")
    session.start_tempelo()
    calls = session.notifications(5)
    expect(len(calls) == 1 and calls[0]["body"].endswith(", missed by 5 beats"),
           f"one notification at the start, missed by 5 beats: {[c['body'] for c in calls]}")
    expect(session.listed() == [], "and it leaves the store")


def boot_clock_alarms(pid):
    """The time left, in seconds, of each timer on the boot-time clock the
    process holds: the waits for the count and for the reminders."""
    left = []
    folder = f"/proc/{pid}/fdinfo"
    for fd in os.listdir(folder):
        try:
            with open(os.path.join(folder, fd), encoding="utf-8") as info:
                fields = dict(line.split(":", 1) for line in info if ":" in line)
        except OSError:
            continue
        if fields.get("clockid", "").strip() == "7" and "it_value" in fields:
            seconds = fields["it_value"].strip().strip("()").split(",")[0]
            left.append(int(seconds))
    return left


def reminders_past_2262_wait_asleep(session):
    """Nanoseconds since 1970 overflow 64 bits on 2262-04-11: a reminder set
    past it (the Meet window sets one for any year to 9999) is waited for as
    any other, its alarm set a day ahead at most and then again. Counted in
    nanoseconds the wait wrapped round: to centuries for 2263, to a moment
    passed for 2400, where the alarm fired at once, again and again."""
    with open(session.store, encoding="utf-8") as store:
        location = store.read()
    for moment in ("2263-01-01T12:00:00.000Z", "2400-01-01T12:00:00.000Z",
                   "9999-12-31T12:00:00.000Z"):
        with part(moment):
            with open(session.store, "w", encoding="utf-8") as store:
                store.write(location + "[TempeloReminders]\n"
                            f"1\\moment={moment}\n1\\count=500\n1\\basis=UTC\n")
            tempelo = session.start_tempelo()
            wait_for(lambda: any(80000 < left <= 86400
                                 for left in boot_clock_alarms(tempelo.pid)),
                     STARTUP_SECONDS, "the reminder's alarm is set a day ahead "
                     f"(the timers' seconds left: {boot_clock_alarms(tempelo.pid)})")
            expect(session.notifications(1) == [], "it does not fire")
            expect(session.listed() == [f"{moment}\t500\t"],
                   f"it is kept: {session.listed()}")
            tempelo.terminate()
            tempelo.wait(10)


def without_a_service_the_window_shows_it(session):
    tempelo = session.start_tempelo()
    session.remind(2)
    line = tempelo.stderr.readline().decode()
    expect(line.startswith("tempelo: no notification service took the reminder @") and
           "Standup" in line and line.endswith("; the window shows it.\n"),
           f"one line on standard error says why: {line!r}")


def without_a_session_bus_the_window_shows_it(session):
    session.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
    tempelo = session.start_tempelo()
    session.remind(2)
    line = tempelo.stderr.readline().decode()
    expect(line.startswith("tempelo: no notification service took the reminder @") and
           line.endswith(" Standup (no session bus); the window shows it.\n"),
           f"one line on standard error says why: {line!r}")


def a_real_notification_in_dunst_on_xvfb(session):
    """Debian's dunst, on an X server of the test's own, shows it; the
    screenshot is left beside the recorder, in the build folder."""
    reader, writer = os.pipe()
    session.start(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset"], pass_fds=(writer,))
    os.close(writer)
    with os.fdopen(reader) as display:
        session.env["DISPLAY"] = ":" + display.readline().strip()
    session.start(["dunst"])
    wait_for(lambda: subprocess.run(["dunstctl", "is-paused"], env=session.env,
                                    capture_output=True).returncode == 0,
             STARTUP_SECONDS, "dunst is on the bus")
    session.start_tempelo()
    session.remind(2)

    def displayed():
        counted = subprocess.run(["dunstctl", "count", "displayed"], env=session.env,
                                 capture_output=True, text=True)
        return counted.stdout.strip() == "1"
    wait_for(displayed, 30, "dunst shows one notification")
    shot = os.path.join(os.path.dirname(os.path.abspath(RECORDER)), "dunst.png")
    picture = grab_root(session.env["DISPLAY"])
    picture.save_png(shot)
    # dunst draws on a black screen: some pixels are not black.
    drawn = any(any(row) for row in picture.rows)
    expect(drawn, f"something is drawn on the screen, in {shot}")


def chimes_at_the_hundred_with_dismiss_alone(session):
    """The chime on, and the program's clock put forward, once it runs, to
    a little before a whole hundred of the shared count (libfaketime, told
    through a file it reads at every look at the clock, then the program
    told as the tray's check entry tells it): one notification at the
    hundred, "@NNN" over the local time and city, with Dismiss alone. The
    clock is moved only once the program listens, so that however long its
    start takes, the hundred is still ahead of it."""
    if not os.path.exists(FAKETIME_LIBRARY):
        print("skipped: no libfaketime to put the clock before a hundred")
        return
    with open(session.store, "a", encoding="utf-8") as store:
        store.write("chime=on\n")
    faked = os.path.join(session.scratch.name, "faketime")
    with open(faked, "w", encoding="utf-8") as spec:
        spec.write("+0\n")
    session.start([PROGRAM], env=with_clock(session.env, offset_file=faked),
                  stderr=subprocess.PIPE)
    wait_for(session.one_fires, STARTUP_SECONDS, "a Tempelo listens for the reminders")
    hundred_seconds = BEAT * 100
    now = time.time()
    hundred = math.ceil(now / hundred_seconds + 1) * hundred_seconds
    offset = hundred - LEAD_SECONDS - now
    with open(faked + ".new", "w", encoding="utf-8") as spec:
        spec.write(f"{offset:+.3f}\n")
    os.replace(faked + ".new", faked)
    fifo = os.open(os.path.join(session.lock_folder, "tempelo-reminders.fifo"),
                   os.O_WRONLY | os.O_NONBLOCK)
    os.write(fifo, b"r")
    os.close(fifo)
    call = session.next_notification(LEAD_SECONDS + 30)
    late = call["at"] / 1000 + offset - hundred
    expect(0 <= late < WITHIN, f"it comes {late:.3f} s after the hundred")
    count = round((hundred % 86400) / BEAT) % 1000
    expect(call["summary"] == f"@{count:03d}", f"the summary: {call['summary']!r}")
    expect(call["body"] == f"{local_time(hundred)} in Berlin", f"the body: {call['body']!r}")
    expect(call["actions"] == ["dismiss", "Dismiss"], f"Dismiss alone: {call['actions']}")
    expect(call["expire_timeout"] == -1, f"the service's own time: {call['expire_timeout']}")
    expect(session.notifications(3) == [], "one chime at the hundred")
    print("recorded:", json.dumps(call, sort_keys=True))


def ten_thousand_due_at_start_a_few_notifications(session):
    """Ten thousand reminders passed while nothing ran: the start fires them
    in seconds (one write of the store, not one a reminder), as the latest
    four each and one for the other 9,996, and the store is left empty."""
    passed = time.time() - 5 * BEAT
    with open(session.store, "a", encoding="utf-8") as store:
        store.write("[TempeloReminders]\n")
        store.writelines(stored_reminder(key, passed + key / 1000, f"Due {key}")
                         for key in range(1, 10_001))
    started = time.monotonic()
    session.start([PROGRAM], stderr=subprocess.PIPE)
    wait_for(lambda: session.listed() == [], 60, "the fired ones leave the store")
    took = time.monotonic() - started
    calls = session.notifications(3)
    expect([call["summary"] for call in calls] ==
           ["@500 Due 9997", "@500 Due 9998", "@500 Due 9999", "@500 Due 10000",
            "and 9,996 more missed"],
           f"the latest four each and one for the rest: {[c['summary'] for c in calls]}")
    expect(calls[-1:] and calls[-1]["body"].startswith("the first: @500 Due 1, missed by ") and
           calls[-1]["actions"] == ["dismiss", "Dismiss"],
           f"the rest's notification names the first, with Dismiss alone: {calls[-1:]}")
    print(f"10,000 due fired and gone from the store {took:.2f} s after the start")


def a_store_that_cannot_be_written_fires_each_once(session):
    """The settings folder made immutable (or read-only where the test is not
    root): a fired reminder stays in the store, and each read of the store
    fires only those not fired yet, with one line on standard error."""
    folder = os.path.dirname(session.store)
    with open(session.store, "a", encoding="utf-8") as store:
        store.write("[TempeloReminders]\n" + stored_reminder(1, time.time() - 60, "ro1"))
    if os.geteuid() == 0:
        made = subprocess.run(["chattr", "+i", folder], capture_output=True)
        if made.returncode != 0:
            print(f"skipped: the settings folder cannot be made immutable: {made.stderr!r}")
            return
        session.on_close(lambda: subprocess.run(["chattr", "-i", folder]))
    else:
        os.chmod(folder, 0o500)
        session.on_close(lambda: os.chmod(folder, 0o700))
    tempelo = session.start_tempelo()
    fired = [session.next_notification(30)["summary"]]
    # The file itself stays writable: an edit by hand, as the store's next
    # reminder.
    with open(session.store, "a", encoding="utf-8") as store:
        store.write(stored_reminder(2, time.time() - 60, "ro2"))
    tell_the_firing_one(session)
    fired.append(session.next_notification(30)["summary"])
    for _ in range(2):
        tell_the_firing_one(session)
    fired += [call["summary"] for call in session.notifications(3)]
    expect(fired == ["@500 ro1", "@500 ro2"], f"each fired once: {fired}")
    tempelo.terminate()
    said = tempelo.communicate(timeout=30)[1].decode().splitlines()
    expect(len(said) == 1 and "cannot be written" in said[0] and session.store in said[0],
           f"one line says the store cannot be written: {said}")


def a_late_service_one_showing_only(session):
    """A notification service that gives the notification's id only after
    five seconds, past the three the program waits: the window's box shows
    the reminder, and the notification the service took late is taken
    away again, so that the user sees it once."""
    tempelo = session.start_tempelo()
    session.remind(2)
    call = session.next_notification(30)
    line = tempelo.stderr.readline().decode()
    expect(line.startswith("tempelo: no notification service took the reminder @") and
           "did not answer within 3 s" in line and line.endswith("; the window shows it.\n"),
           f"the box shows it, one line says why: {line!r}")
    calls = []
    deadline = time.monotonic() + 15
    while not calls or calls[-1]["call"] != "CloseNotification":
        try:
            calls.append(session.calls.get(timeout=max(0.0, deadline - time.monotonic())))
        except queue.Empty:
            break
    expect(len(calls) >= 2 and
           calls[-2:] == [{**calls[-2], "call": "answered", "id": call["id"]},
                          {**calls[-1], "call": "CloseNotification", "id": call["id"]}],
           f"taken away once the service gave its id: {calls}")


PARTS = (arrives_within_half_a_second_with_its_texts_and_actions, in_10_beats_sets_it_again,
         in_10_beats_on_one_left_by_an_earlier_run,
         killed_before_the_moment_it_still_fires,
         stopped_across_the_moment_one_missed_notification, two_running_one_notification,
         the_other_takes_over_when_the_firing_one_ends,
         two_without_a_runtime_folder_one_notification,
         remind_writes_only_to_a_fifo_of_the_users_own,
         missed_while_nothing_ran, without_a_service_the_window_shows_it,
         without_a_session_bus_the_window_shows_it, a_real_notification_in_dunst_on_xvfb,
         chimes_at_the_hundred_with_dismiss_alone,
         ten_thousand_due_at_start_a_few_notifications,
         a_store_that_cannot_be_written_fires_each_once, a_late_service_one_showing_only,
         reminders_past_2262_wait_asleep)
RECORDER_ARGUMENTS = {a_late_service_one_showing_only: ["--answer-after", "5000"]}
WITHOUT_RECORDER = (without_a_service_the_window_shows_it,
                    without_a_session_bus_the_window_shows_it,
                    a_real_notification_in_dunst_on_xvfb)


def firing():
    global PROGRAM, RECORDER
    if len(sys.argv) != 3:
        print("usage: firing.py PATH_TO_TEMPELO PATH_TO_RECORDER [--part PART]...",
              file=sys.stderr)
        return 2
    PROGRAM, RECORDER = sys.argv[1:3]
    if not os.path.exists("/usr/bin/dbus-daemon"):
        print("skipped: no dbus-daemon for a session bus of the test's own")
        return SKIPPED
    parts = chosen(PARTS)
    if a_real_notification_in_dunst_on_xvfb in parts and not all(
            shutil.which(tool) for tool in ("dunst", "dunstctl", "Xvfb")):
        print("skipped: dunst on Xvfb, a tool is missing (./test.sh installs dunst and xvfb)")
        parts.remove(a_real_notification_in_dunst_on_xvfb)
        if not parts:
            return SKIPPED
    for each in parts:
        session = None
        try:
            session = Session(with_service=each not in WITHOUT_RECORDER,
                              recorder_arguments=RECORDER_ARGUMENTS.get(each, ()))
            run_parts([each], session)
        finally:
            if session:
                session.close()
    return None


if __name__ == "__main__":
    main(firing, PARTS)
