#!/usr/bin/env python3
"""The count in GNOME Shell's top bar: the extension in a real GNOME Shell.

    topbar.py PATH_TO_TEMPELO EXTENSION_FOLDER [OUTPUT_FOLDER] [--part PART]...

Each part starts its own GNOME Shell 43 on its headless backend, with
buses, folders and settings of its own and the extension enabled before
the start (tests/support/gnomeshell.py), and reads the panel's actors
through org.gnome.Shell.Eval. Everything started is ended by process id;
no shell, bus or Tempelo outlives the test. Pictures of the top bar and of
the menu go into OUTPUT_FOLDER where given.

Exit status 0 when every check holds, 1 otherwise, and 77 (skipped) where
GNOME Shell cannot be installed here.
"""

import json
import os
import re
import signal
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "support")]
from checks import Failure, chosen, expect, main, part, passed, require  # noqa: E402
from desktop import STARTUP_SECONDS, missing_tools_status, wait_for  # noqa: E402
from gnomeshell import INDICATOR, UUID, ShellDesktop  # noqa: E402
from program import COUNT_TITLE, beat_count  # noqa: E402

PROGRAM = None
EXTENSION = None
OUTPUT = None
BEAT = 86.4
# The label's texts the extension takes from itself.
WAITING_TEXT = "@\u2014"
# The wait before the first start again, and the one after a follower that
# ended again at once.
FIRST_WAIT = 2
SECOND_WAIT = 4
BERLIN_SAVED = "[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n"
MEET_TITLE = "Meet (Tempelo)"
# How soon after the count's change the label is read changed, counting
# the time a look through the bus takes on a loaded machine.
CHANGE_WITHIN = 3

def count_moments(desktop, read_label):
    """The label as read between two tempelo --print: the count at the same
    moment is either of them."""
    before = desktop.printed()
    label = read_label()
    after = desktop.printed()
    return label, {before, after}


def label_is_the_printed_count(desktop, what):
    def matches():
        label, printed = count_moments(desktop, desktop.label)
        return label in printed and (label, printed)
    label, printed = wait_for(matches, STARTUP_SECONDS, f"{what}: the label shows tempelo --print's "
                              f"count (last {desktop.label()!r}, tempelo --print "
                              f"{desktop.printed()!r})")
    passed(f"{what}: the label {label!r} is tempelo --print's {sorted(printed)}")
    return label


def the_follower(desktop, what):
    """The follower the extension runs now: one child tempelo --follow --json."""
    def running():
        pid = desktop.follower()
        return pid and desktop.tempelo_processes().get(pid) == "tempelo --follow --json" and pid
    pid = wait_for(running, STARTUP_SECONDS, f"{what}: a tempelo --follow --json runs "
                   f"(the shell's tempelo: {desktop.tempelo_processes()})")
    others = {p: c for p, c in desktop.tempelo_processes().items() if p != pid}
    expect(not others, f"{what}: the follower {pid} is the only tempelo: {others}")
    return pid


def city_changing_soon(desktop, soonest, latest):
    """A city of the table whose count changes between soonest and latest
    seconds from now on a computer in UTC, the soonest: its settings and the
    moment of the change."""
    status, listed, errors = desktop.tempelo("--list-cities")
    require(status == 0, f"tempelo --list-cities answers: {errors}")
    now = time.time()
    found = []
    for line in listed.splitlines():
        continent, city, offset = line.split("\t")
        second = int(now) + 1
        count = beat_count(second, int(offset))
        while beat_count(second, int(offset)) == count:
            second += 1
        if soonest <= second - now <= latest:
            found.append((second, continent, city, offset))
    if not found:
        raise Failure(f"no city's count changes between {soonest} and {latest} s from now")
    second, continent, city, offset = min(found)
    return f"[Tempelo]\nland={continent}\ncity={city}\nzone={offset}\n", int(offset), second


def label_follows_the_count(desktop):
    """The label is tempelo --print's count; a new city saved is followed at
    once, and the next change of its count shows in the label without a new
    process."""
    first = the_follower(desktop, "Berlin saved")
    label_is_the_printed_count(desktop, "Berlin saved")
    desktop.picture("topbar.png", (0, 0, 1280, 32))
    # Each offset's count changes at its own moment, so some offset changes
    # soon, time enough after its save for the follower to start.
    saved, offset, change = city_changing_soon(desktop, 8, BEAT + 8)
    desktop.save(saved)
    follower = wait_for(lambda: desktop.follower() not in (0, first) and desktop.follower(),
                        STARTUP_SECONDS, "the follower starts anew for the city saved")
    follower = the_follower(desktop, f"zone {offset} saved")
    shown = label_is_the_printed_count(desktop, f"zone {offset} saved")
    # The next change, the one chosen or, where the start was slow, the one
    # after it.
    read_at = time.time()
    change = int(read_at) + 1
    while beat_count(change, offset) == beat_count(int(read_at), offset):
        change += 1
    changed = wait_for(lambda: (lambda label: label != shown and label)(desktop.label()),
                       2 * BEAT + 10, f"the label changes from {shown!r}")
    at = time.time()
    expect(desktop.follower() == follower and follower in desktop.tempelo_processes(),
           f"the same follower {follower} showed the change")
    expect(changed == str(beat_count(int(at), offset)) or changed == str(beat_count(int(at) - 1,
                                                                                    offset)),
           f"the label shows the count after the change: {changed!r}")
    label_is_the_printed_count(desktop, "after the change")
    expect(at - change <= CHANGE_WITHIN,
           f"the label changed by {at - change:.2f} s after the count's change")


def restarts_after_a_kill(desktop):
    """A follower killed: "@—" while the extension waits, a new follower a
    short wait later and the label right again; killed again at once, a
    longer wait."""
    label_is_the_printed_count(desktop, "before the kill")
    waits = []
    for round in (1, 2):
        pid = the_follower(desktop, f"before kill {round}")
        os.kill(pid, signal.SIGKILL)
        killed = time.monotonic()
        seen_waiting = False

        def restarted():
            nonlocal seen_waiting
            now = desktop.evaluate(f"[{INDICATOR}.countText, {INDICATOR}.followerPid]")
            seen_waiting = seen_waiting or (now[0] == WAITING_TEXT and now[1] == 0)
            return now[1] not in (0, pid) and now[1]
        new = wait_for(restarted, STARTUP_SECONDS, f"a new follower after kill {round}")
        waits.append(time.monotonic() - killed)
        print(f"kill {round}: follower {pid} killed, follower {new} started "
              f"{waits[-1]:.2f} s later", flush=True)
        expect(seen_waiting, f"kill {round}: the label says {WAITING_TEXT!r} while it waits")
        expect(pid not in desktop.tempelo_processes(), f"kill {round}: the killed one is reaped")
        label_is_the_printed_count(desktop, f"after kill {round}")
    expect(FIRST_WAIT - 0.5 <= waits[0] < FIRST_WAIT + 10,
           f"the first start again comes after about {FIRST_WAIT} s: {waits[0]:.2f} s")
    expect(waits[1] >= SECOND_WAIT - 0.5,
           f"after a follower that ended soon after its start, a longer wait: {waits[1]:.2f} s")


def extension_call(desktop, method):
    desktop.call("/org/gnome/Shell", f"org.gnome.Shell.Extensions.{method}", UUID)


def disabling_leaves_no_process(desktop):
    """Disabled (as gnome-extensions disable does it, over the bus): the label
    gone and no Tempelo left, also where it was waiting to start one again;
    enabled again, the count is back."""
    the_follower(desktop, "enabled")
    extension_call(desktop, "DisableExtension")
    wait_for(lambda: not desktop.tempelo_processes(), STARTUP_SECONDS,
             "no tempelo is left once the extension is disabled")
    expect(desktop.evaluate(f"{INDICATOR} === undefined"), "the label is gone from the top bar")
    extension_call(desktop, "EnableExtension")
    pid = the_follower(desktop, "enabled again")
    label_is_the_printed_count(desktop, "enabled again")
    os.kill(pid, signal.SIGKILL)
    wait_for(lambda: desktop.label() == WAITING_TEXT, STARTUP_SECONDS, "the follower is missed")
    extension_call(desktop, "DisableExtension")
    wait_for(lambda: not desktop.tempelo_processes(), STARTUP_SECONDS,
             "no tempelo is left once disabled while it waited")
    # Past the moment the wait would have ended, and more, nothing starts.
    deadline = time.monotonic() + FIRST_WAIT + 3
    started = {}
    while time.monotonic() < deadline and not started:
        started = desktop.tempelo_processes()
        time.sleep(0.2)
    expect(not started, f"no tempelo starts in the wait's time after the disable: {started}")


def menu_items(desktop):
    """The menu's entries as the shell holds them: (kind, text, visible),
    the reminders' section as its entries."""
    return desktop.evaluate(f"""
        {INDICATOR}.menu._getMenuItems().flatMap(item => item._getMenuItems
            ? item._getMenuItems().map(inner => ['reminder', inner.label.text, inner.visible])
            : [[item.constructor.name, item.label ? item.label.text : '', item.visible]])""")


def tempelo_windows(desktop):
    return desktop.evaluate("""global.display.list_all_windows()
        .filter(w => w.get_wm_class() === 'org.brennaforge.tempelo')
        .map(w => [w.get_title(), w.get_pid(), w.has_focus()])""")


def activate(desktop, text):
    desktop.evaluate(f"""{INDICATOR}.menu._getMenuItems()
        .find(item => item.label && item.label.text === {json.dumps(text)}).activate(null); true""")


def menu_entries(desktop):
    """The menu: the count with the city and the local time, Meet... and Open
    Tempelo, and the pending reminders as tempelo --reminders lists them,
    read as it opens. Meet... opens the Meet window; Open Tempelo the
    window, and brings the same one forward the second time."""
    for moment, text in (("@900", "Standup"), ("2027-01-05@100", "Call Anna")):
        desktop.tempelo("--remind", moment, "--text", text)
    status, listed, _ = desktop.tempelo("--reminders")
    require(status == 0 and len(listed.splitlines()) == 2, f"two reminders saved: {listed!r}")
    the_follower(desktop, "with reminders")
    label_is_the_printed_count(desktop, "with reminders")
    # The count's entry is read as the menu opens: the count of a moment
    # from the open to the entries' reading.
    printed = {desktop.printed()}
    desktop.evaluate(f"{INDICATOR}.menu.open(); true")
    expected_reminders = [line.split("\t") for line in listed.splitlines()]

    def read():
        items = menu_items(desktop)
        texts = [text for kind, text, _ in items if kind == "reminder"]
        done = (len(texts) == 2 and all(text.endswith(f"@{count}  {words}") for text,
                                        (_, count, words) in zip(texts, expected_reminders)))
        return done and items
    items = wait_for(read, STARTUP_SECONDS, f"the menu lists the reminders: {menu_items(desktop)}")
    printed.add(desktop.printed())
    print("menu:", *(f"  {kind}: {text!r}{'' if shown else ' (hidden)'}"
                     for kind, text, shown in items), sep="\n", flush=True)
    shown = [(kind, text) for kind, text, visible in items if visible]
    require(len(shown) == 7, f"seven entries shown: {shown}")
    count_line = re.fullmatch(r"(-?\d+) beats in Berlin, \d\d:\d\d:\d\d", shown[0][1])
    expect(count_line and count_line.group(1) in printed,
           f"the first entry is the count, city and local time: {shown[0][1]!r}, "
           f"tempelo --print {sorted(printed)}")
    expect([text for _, text in shown[1:4]] == ["", "Meet...", "Open Tempelo"],
           f"then Meet... and Open Tempelo: {shown[1:4]}")
    expect(shown[4] == ("PopupSeparatorMenuItem", "Reminders"), f"then Reminders: {shown[4]}")
    expect([text.split("  ")[2] for _, text in shown[5:]] == ["Standup", "Call Anna"],
           f"the reminders in the order they fire: {shown[5:]}")
    desktop.picture("topbar-menu.png", (0, 0, 1280, 300))

    activate(desktop, "Meet...")
    wait_for(lambda: any(title == MEET_TITLE for title, _, _ in tempelo_windows(desktop)),
             STARTUP_SECONDS, f"Meet... opens the Meet window: {tempelo_windows(desktop)}")
    main_windows = lambda: [w for w in tempelo_windows(desktop) if COUNT_TITLE.fullmatch(w[0])]
    activate(desktop, "Open Tempelo")
    first = wait_for(main_windows, STARTUP_SECONDS, "Open Tempelo opens the window")
    expect(COUNT_TITLE.fullmatch(first[0][0]), f"the window shows the count: {first[0][0]!r}")
    activate(desktop, "Open Tempelo")
    wait_for(lambda: [w[2] for w in main_windows()] == [True], STARTUP_SECONDS,
             f"the second time, the same window comes forward: {tempelo_windows(desktop)}")
    expect(len(main_windows()) == 1 and main_windows()[0][1] == first[0][1],
           f"one window, of the same Tempelo: {tempelo_windows(desktop)}")
    desktop.picture("topbar-windows.png")


def biel_mean_time(desktop):
    """A saved basis of Biel Mean Time counts in the label as in tempelo
    --print; the basis saved back to UTC is followed at once."""
    the_follower(desktop, "Biel Mean Time saved")
    label = label_is_the_printed_count(desktop, "Biel Mean Time saved")
    _, utc, _ = desktop.tempelo("--print", "--basis", "utc")
    expect(label != utc, f"the label {label!r} is not the UTC count {utc!r}")
    desktop.save(BERLIN_SAVED + "basis=UTC\n")
    label = label_is_the_printed_count(desktop, "UTC saved again")


def without_the_program(desktop):
    """No tempelo on the shell's PATH: "@—", and one line in the menu says how
    to install it."""
    wait_for(lambda: desktop.evaluate(f"{INDICATOR}._problem"), STARTUP_SECONDS,
             "the extension misses the program")
    expect(desktop.label() == WAITING_TEXT, f"the label says {WAITING_TEXT!r}: {desktop.label()!r}")
    desktop.evaluate(f"{INDICATOR}.menu.open(); true")
    items = menu_items(desktop)
    print("menu:", *(f"  {kind}: {text!r}{'' if shown else ' (hidden)'}"
                     for kind, text, shown in items), sep="\n", flush=True)
    lines = [text for _, text, shown in items if shown and "not installed" in text]
    expect(len(lines) == 1 and "apt install" in lines[0],
           f"one line says how to install Tempelo: {lines}")
    expect(not desktop.tempelo_processes(), "nothing runs")


PARTS = [label_follows_the_count, restarts_after_a_kill, disabling_leaves_no_process,
         menu_entries, biel_mean_time, without_the_program]


def run_part(each):
    scratch = tempfile.TemporaryDirectory(prefix="tempelo-topbar-")
    desktop = ShellDesktop(scratch.name, PROGRAM, EXTENSION,
                           with_program=each is not without_the_program, pictures=OUTPUT)
    try:
        desktop.save(BERLIN_SAVED + ("basis=BMT\n" if each is biel_mean_time else ""))
        desktop.start_session()
        print(desktop.banner(), flush=True)
        each(desktop)
    except Failure:
        sys.stderr.write(desktop.log_tail())
        raise
    finally:
        desktop.close()
        scratch.cleanup()


def test_main():
    global PROGRAM, EXTENSION, OUTPUT
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    PROGRAM, EXTENSION = sys.argv[1], sys.argv[2]
    OUTPUT = os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None
    missing = ShellDesktop.missing_tools()
    if missing:
        return missing_tools_status(missing)
    for each in chosen(PARTS):
        with part(each.__name__):
            run_part(each)
    return None


if __name__ == "__main__":
    main(test_main, PARTS)
