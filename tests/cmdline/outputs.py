#!/usr/bin/env python3
"""The built program writing where nobody takes its output.

--follow whose reader has stopped reading waits in its write once the pipe
is full; SIGTERM and SIGINT end it there with status 0, as at any other
moment. Every mode that writes (--follow, --print, --list-cities, --help,
--version) says in one line that standard output cannot be written, and
exits 1, when that output is closed or full.
    outputs.py PROGRAM
"""
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import chosen, main, require, run_parts  # noqa: E402
from desktop import STARTUP_SECONDS  # noqa: E402
from program import ends_in_a_stalled_write  # noqa: E402

# How long the program may take to end once asked; it bounds a wait that
# ends as soon as the program has, on a loaded machine too.
END_SECONDS = 10
WRITING_MODES = (["--follow", "--city", "Berlin"], ["--print", "--city", "Berlin", "--json"],
                 ["--list-cities"], ["--help"], ["--version"])


def signal_ends_stalled_follow(program, env, signal_number):
    name = signal.Signals(signal_number).name
    ends_in_a_stalled_write(require, f"--follow and {name} while a line waits for the reader",
                            [program, "--follow", "--city", "Berlin", "--json"], env,
                            signal_number, wait_seconds=STARTUP_SECONDS, end_seconds=END_SECONDS)


def unwritable_output_is_said(program, env, arguments, where, redirection):
    # The shell closes or redirects standard output for the program alone.
    done = subprocess.run(["sh", "-c", f'exec "$@" {redirection}', "sh", program, *arguments],
                          env=env, capture_output=True, text=True, timeout=30)
    lines = done.stderr.splitlines()
    require(done.returncode == 1 and len(lines) == 1
            and lines[0].startswith("tempelo: cannot write to standard output: "),
            f"{' '.join(arguments)} into {where} says so in one line and exits 1: "
            f"{done.returncode} {done.stderr!r}")


def stalled_follow_ends_on_signals(program, env):
    for signal_number in (signal.SIGTERM, signal.SIGINT):
        signal_ends_stalled_follow(program, env, signal_number)


def unwritable_output(program, env):
    for arguments in WRITING_MODES:
        unwritable_output_is_said(program, env, arguments, "a closed output", ">&-")
        unwritable_output_is_said(program, env, arguments, "/dev/full", ">/dev/full")


PARTS = (stalled_follow_ends_on_signals, unwritable_output)


def outputs():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="tempelo-outputs-") as scratch:
        env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=os.path.join(scratch, "config"))
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        run_parts(chosen(PARTS), program, env)


if __name__ == "__main__":
    main(outputs, PARTS)
