#!/usr/bin/env python3
"""The built program's command line, run as a user runs it from a terminal.

--help and --version answer and exit 0 with or without a display; a wrong
option or a stray argument is named in one line and the program exits 2;
without options, and with the toolkit's own options (those with a value
among them), the program starts its window as before (checked under an
Xvfb of the test's own, and on the offscreen platform chosen with
-platform), or says in its one line that there is no display, or which
display it could not open when one is set but does not answer. The
terminal modes' mistakes that need no clock are named in one line, with
nothing on standard output, with or without a display, and so is what
keeps them from a saved location (a settings file that cannot be read or
is no file, a location without its offset); --list-cities
lists the table, and the bash completion completes options and cities.
Without the window's library (tempelo-desktop.so) a window's start is
refused in one line naming it, the terminal modes still answer.
    cmdline.py PROGRAM VERSION COMPLETION [--part PART]...
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import SKIPPED, chosen, expect, main, part  # noqa: E402
from desktop import X11Desktop  # noqa: E402

NO_DISPLAY = ("tempelo: no display found (DISPLAY is not set); on a machine without a "
              "desktop, run it as: xvfb-run tempelo\n")
# How long the program must keep running to count as started.
STARTED_AFTER = 2.0

def answers(program, env, arguments):
    """Runs the program to its end: exit status, standard output, standard error."""
    done = subprocess.run([program, *arguments], env=env, capture_output=True, text=True,
                          timeout=30)
    return done.returncode, done.stdout, done.stderr


def keeps_running(program, env, arguments):
    process = subprocess.Popen([program, *arguments], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        process.wait(STARTED_AFTER)
        print(process.stderr.read(), end="", file=sys.stderr)
        return False
    except subprocess.TimeoutExpired:
        return True
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait(10)


PARTS = ("completion", "options", "terminal_modes")


def cmdline():
    program, version, completion = sys.argv[1:4]
    parts = chosen(PARTS)
    if "completion" in parts:
        with part("completion"):
            completion_checks(program, completion)
        parts.remove("completion")
    if not parts:
        return None
    if not shutil.which("Xvfb"):
        print("skipped: no Xvfb to give the program a display (./test.sh installs xvfb)")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="tempelo-cmdline-") as scratch:
        # A bare X server, without a window manager: the program only has to
        # find a display.
        desktop = X11Desktop(scratch)
        try:
            with part("Xvfb"):
                bare = dict(desktop.env)
                desktop.start_server()
                x11 = dict(desktop.env)
                if "options" in parts:
                    with part("options"):
                        run_checks(program, version, bare, x11)
                        alone_checks(program, scratch, x11)
                if "terminal_modes" in parts:
                    with part("terminal_modes"):
                        for where, env in (("without a display", bare), ("on X", x11)):
                            terminal_mode_checks(program, where, env)
        finally:
            desktop.close()


def run_checks(program, version, bare, x11):
    """Every check, run on without a display (bare) and on X (x11)."""
    help_first_line = "Usage: tempelo [options]"
    for where, env in (("without a display", bare), ("on X", x11)):
        for option in ("--help", "-h"):
            status, out, err = answers(program, env, [option])
            expect(status == 0 and out.startswith(help_first_line + "\n")
                   and "--version" in out and err == "",
                   f"{option} {where} prints the options and exits 0: {status} {out!r}")
        for option in ("--version", "-v"):
            status, out, err = answers(program, env, [option])
            expect((status, out, err) == (0, f"tempelo {version}\n", ""),
                   f"{option} {where} prints the version and exits 0: {status} {out!r}")
        for arguments in (["-name", "clock", "--version"], ["-title", "x", "-v"]):
            status, out, err = answers(program, env, arguments)
            expect((status, out, err) == (0, f"tempelo {version}\n", ""),
                   f"{' '.join(arguments)} {where} prints the version: {status} {out!r}")
        # An option is named as it was typed.
        for arguments, named in ((["--bogus"], "'--bogus'"), (["-style"], "style"),
                                 (["tomorrow"], "'tomorrow'"),
                                 (["--print", "--bogus"], "'--bogus'"),
                                 (["--follow", "tomorrow"], "'tomorrow'"),
                                 (["--print", "--city"], "city"),
                                 (["-v", "--bogus"], "'--bogus'"), (["--help", "-x"], "'-x'"),
                                 (["--version", "tomorrow"], "'tomorrow'")):
            status, out, err = answers(program, env, arguments)
            expect(status == 2 and out == "" and err.count("\n") == 1 and named in err
                   and err.startswith("tempelo: "),
                   f"{' '.join(arguments)} {where} is named in one line, exit 2: "
                   f"{status} {err!r}")

    for arguments in ([], ["-style", "Fusion"], ["-reverse"], ["-name", "clock"],
                      ["-title", "x"], ["-name=clock"], ["-qwindowtitle", "x", "-icon", "y"],
                      ["-session", "s1", "-visual", "33", "-sync", "-testability"],
                      ["--name", "clock", "-stylesheet", "none.qss"]):
        status, out, err = answers(program, bare, arguments)
        expect((status, err) == (1, NO_DISPLAY),
               f"{' '.join(arguments) or 'no options'} without a display says so and "
               f"exits 1: {status} {err!r}")
    # A display that is set but does not answer: no X server on so high a
    # number, no Wayland socket of that name in the test's runtime folder,
    # no such platform.
    for variable, value in (("DISPLAY", ":65533"), ("WAYLAND_DISPLAY", "tempelo-nothing"),
                            ("QT_QPA_PLATFORM", "bogus")):
        status, out, err = answers(program, dict(bare, **{variable: value}), [])
        expect(status == 1 and err.count("\n") == 1 and err.startswith("tempelo: ")
               and f"{variable}={value}" in err and "xvfb-run" in err,
               f"{variable}={value} that does not answer is named in one line, exit 1: "
               f"{status} {err!r}")
        # What the program does not take comes first, as without a display:
        # the toolkit that might have taken it never starts.
        for arguments, named in ((["--bogus"], "'--bogus'"), (["foo"], "'foo'"),
                                 (["-name", "clock", "--bogus"], "'--bogus'")):
            status, out, err = answers(program, dict(bare, **{variable: value}), arguments)
            expect(status == 2 and out == "" and err.count("\n") == 1 and named in err
                   and err.startswith("tempelo: ") and "display" not in err,
                   f"{' '.join(arguments)} with {variable}={value} that does not answer is "
                   f"named in one line, exit 2: {status} {err!r}")
    for arguments in ([], ["-style", "Fusion"], ["-reverse", "-name", "clock"],
                      ["-title", "x", "-name", "clock"]):
        expect(keeps_running(program, x11, arguments),
               f"{' '.join(arguments) or 'no options'} on X starts the program")
    expect(keeps_running(program, bare, ["-platform", "offscreen"]),
           "-platform offscreen without a display starts the program")


def alone_checks(program, scratch, env):
    """tempelo without the window's library, neither installed nor beside
    it: a window's start says so in one line and exits 1, and the terminal
    modes answer as before, as they never need it."""
    folder = os.path.join(scratch, "alone", "bin")
    os.makedirs(folder)
    alone = shutil.copy(program, folder)
    for arguments in ([], ["--tray"]):
        status, out, err = answers(alone, env, arguments)
        expect(status == 1 and out == "" and err.count("\n") == 1 and err.startswith("tempelo: ")
               and "tempelo-desktop.so" in err,
               f"{' '.join(arguments) or 'no options'} without tempelo-desktop.so says so in one "
               f"line, exit 1: {status} {err!r}")
    status, out, err = answers(alone, env, ["--list-cities"])
    expect(status == 0 and len(out.splitlines()) == 99 and err == "",
           f"--list-cities without tempelo-desktop.so lists the cities: {status} {err!r}")
    # A file in the library's place that is no library: the open's reason
    # is named with it.
    broken = os.path.join(folder, "tempelo-desktop.so")
    with open(broken, "w") as file:
        file.write("not a library\n" * 10)
    status, out, err = answers(alone, env, [])
    expect(status == 1 and out == "" and err.count("\n") == 1 and f"{broken}: " in err
           and "invalid ELF header" in err,
           f"a tempelo-desktop.so that is no library is named in one line with why, exit 1: "
           f"{status} {err!r}")


def terminal_mode_checks(program, where, env):
    """The terminal modes' answers that need no clock."""
    def refused(arguments, status, *named):
        code, out, err = answers(program, env, arguments)
        expect(code == status and out == "" and err.count("\n") == 1
               and err.startswith("tempelo: ") and all(name in err for name in named),
               f"{' '.join(arguments)} {where} is refused in one line naming "
               f"{', '.join(named)}, exit {status}: {code} {out!r} {err!r}")

    for arguments, named in ((["--city", "Berlin"], "--city"), (["--format", "%b"], "--format"),
                             (["--json"], "--json"), (["--city=Sydney", "--json"], "--city"),
                             (["--list-cities", "--json"], "--json")):
        refused(arguments, 2, named, "--print", "--follow")
    for mode in ("--print", "--follow"):
        refused([mode, "--city", "Atlantis"], 2, "'Atlantis'", "--list-cities")
        refused([mode, "--city", "berlin"], 2, "'berlin'", "--list-cities")
        refused([mode, "--city", "Berlin", "--format", "%x"], 2, "'%x'")
        refused([mode, "--city", "Berlin", "--format", "@%B %"], 2, "'%'")
        # The settings folder of the test's own holds nothing yet.
        refused([mode], 1, "Setup", "--city")
    # An offset edited by hand that is a number but far outside the table's
    # offsets gives no count at any time of day.
    store = os.path.join(env["XDG_CONFIG_HOME"], "Brennaforge.conf")
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    for offset in ("sixty", "99999"):
        with open(store, "w", encoding="utf-8") as saved:
            saved.write(f"[Tempelo]\nland=Europe\ncity=Berlin\nzone={offset}\n")
        for mode in ("--print", "--follow"):
            refused([mode], 1, "Setup", "--city")
    os.remove(store)

    # A store that gives no location says what is the matter with it, and a
    # saved text it echoes comes whole, its control characters escaped.
    def saved(text):
        return lambda path: write_text(path, "[Tempelo]\n" + text)

    for what, make, named in (("an unreadable store", make_unreadable, ["cannot be read"]),
                              ("a FIFO", os.mkfifo, ["not a regular file"]),
                              ("a folder", os.mkdir, ["not a regular file"]),
                              ("no offset", saved("land=Europe\ncity=Berlin\n"),
                               ["Europe, Berlin", "no offset", "Setup"]),
                              ("an offset holding a NUL and an escape",
                               saved("land=Europe\ncity=Berlin\nzone=6\\0x\\x1b[2Jend\n"),
                               ["'6\\x00x\\x1b[2Jend'", "Setup"])):
        if make is None:
            print(f"skipped: {what} (no file that this user cannot read)")
            continue
        make(store)
        for mode in ("--print", "--follow"):
            refused([mode], 1, *named, "--city")
        if os.path.isdir(store) and not os.path.islink(store):
            os.rmdir(store)
        else:
            os.remove(store)

    status, out, err = answers(program, env, ["--list-cities"])
    rows = [line.split("\t") for line in out.splitlines()]
    expect(status == 0 and err == "" and len(rows) == 99 and all(len(row) == 3 for row in rows)
           and rows[0] == ["North America", "Chicago", "-360"]
           and ["Europe", "UTC/GMT", "0"] in rows and ["Australia", "Sydney", "600"] in rows
           and rows[-1][0] == "Australia",
           f"--list-cities {where} lists every city with its continent and offset: "
           f"{status} {rows[:2]} {len(rows)} {err!r}")


def write_text(path, text):
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def unreadable_store(path):
    """A settings file that cannot be read: one without read permission, or
    for root, whom permissions do not stop, a link to a kernel setting that
    can only be written."""
    if os.geteuid() == 0:
        os.symlink(ROOT_UNREADABLE, path)
    else:
        write_text(path, "[Tempelo]\nland=Europe\ncity=Berlin\nzone=60\n")
        os.chmod(path, 0)


ROOT_UNREADABLE = "/proc/sys/vm/drop_caches"
make_unreadable = (unreadable_store if os.geteuid() != 0 or os.path.exists(ROOT_UNREADABLE)
                   else None)


def completion_checks(program, completion):
    """What bash offers at a tab after the words typed so far."""
    if not shutil.which("bash"):
        print("skipped: no bash for the completion checks")
        return
    for words, offered in ((["--ci"], ["--city"]), (["--fo"], ["--follow", "--format"]),
                           (["--print", "--city", "Syd"], ["Sydney"]),
                           (["--city", "UTC"], ["UTC/GMT"]),
                           (["--city", "New\\ Y"], ["New\\ York"]),
                           (["--city", "'New Y"], ["'New York'"]),
                           (["--city", "=", "Berl"], ["Berlin"]),
                           (["--city", "Atlantis"], []),
                           # An example of several words is offered as one.
                           (["--format", "%B"], ["%B\\ beats"]),
                           (["--format", "'%c"], ["'%c %b'"]),
                           (["--format", "@%w"], ["@%w"]),
                           (["--ba"], ["--basis"]),
                           (["--print", "--basis", ""], ["utc", "bmt"]),
                           (["--basis", "b"], ["bmt"])):
        script = ('source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tempelo; '
                  'printf "%s\\n" "${COMPREPLY[@]}"')
        done = subprocess.run(["bash", "-c", script, "bash", completion, program, *words],
                              capture_output=True, text=True, timeout=30)
        got = [line for line in done.stdout.splitlines() if line]
        expect(got == offered and done.stderr == "",
               f"tab after {' '.join(words)!r} offers {offered}: {got} {done.stderr!r}")
    done = subprocess.run(["bash", "-c", 'source "$1"; COMP_WORDS=("$2" --city ""); COMP_CWORD=2; '
                           '_tempelo; echo ${#COMPREPLY[@]}', "bash", completion, program],
                          capture_output=True, text=True, timeout=30)
    expect(done.stdout.strip() == "99", f"tab after --city offers every city: {done.stdout!r}")


if __name__ == "__main__":
    main(cmdline, PARTS)
