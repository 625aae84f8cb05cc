#!/usr/bin/env python3
"""The built program's command line, run as a user runs it from a terminal.

--help and --version answer and exit 0 with or without a display; a wrong
option or a stray argument is named in one line and the program exits 2;
without options, and with the toolkit's own options, the program starts
its window as before (checked under an Xvfb of the test's own, and on the
offscreen platform chosen with -platform), or says in its one line that
there is no display.
    cmdline.py PROGRAM VERSION
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

NO_DISPLAY = ("tempelo: no display found (DISPLAY is not set); on a machine without a "
              "desktop, run it as: xvfb-run tempelo\n")
# How long the program must keep running to count as started.
STARTED_AFTER = 2.0

failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what, flush=True)
    if not condition:
        failures.append(what)


def start_xvfb(scratch):
    reader, writer = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "640x480x24",
                               "-nolisten", "tcp"], pass_fds=(writer,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writer)
    number = b""
    deadline = time.monotonic() + 15
    while not number.endswith(b"\n"):
        if not select.select([reader], [], [], max(0, deadline - time.monotonic()))[0]:
            break
        chunk = os.read(reader, 16)
        if not chunk:
            break
        number += chunk
    os.close(reader)
    if not number.endswith(b"\n"):
        server.terminate()
        server.wait()
        raise SystemExit("FAILED: Xvfb did not report a display number")
    return server, ":" + number.decode().strip()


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


def main():
    program, version = sys.argv[1:3]
    if not shutil.which("Xvfb"):
        print("skipped: no Xvfb to give the program a display (./test.sh installs xvfb)")
        return 77
    scratch = tempfile.mkdtemp()
    server = None
    try:
        # Nothing of the caller's desktop or settings reaches the program.
        bare = {key: value for key, value in os.environ.items()
                if not key.startswith("QT_") and key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        bare.update(HOME=os.path.join(scratch, "home"), XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                    XDG_RUNTIME_DIR=os.path.join(scratch, "runtime"))
        for folder in ("home", "config", "runtime"):
            os.makedirs(os.path.join(scratch, folder), mode=0o700)
        server, display = start_xvfb(scratch)
        x11 = dict(bare, DISPLAY=display)

        help_first_line = "Usage: tempelo [options]"
        for where, env in (("without a display", bare), ("on X", x11)):
            for option in ("--help", "-h"):
                status, out, err = answers(program, env, [option])
                check(status == 0 and out.startswith(help_first_line + "\n")
                      and "--version" in out and err == "",
                      f"{option} {where} prints the options and exits 0: {status} {out!r}")
            for option in ("--version", "-v"):
                status, out, err = answers(program, env, [option])
                check((status, out, err) == (0, f"tempelo {version}\n", ""),
                      f"{option} {where} prints the version and exits 0: {status} {out!r}")
            for arguments, named in ((["--bogus"], "'bogus'"), (["-style"], "style"),
                                     (["tomorrow"], "'tomorrow'")):
                status, out, err = answers(program, env, arguments)
                check(status == 2 and out == "" and err.count("\n") == 1 and named in err
                      and err.startswith("tempelo: "),
                      f"{' '.join(arguments)} {where} is named in one line, exit 2: "
                      f"{status} {err!r}")

        for arguments in ([], ["-style", "Fusion"], ["-reverse"]):
            status, out, err = answers(program, bare, arguments)
            check((status, err) == (1, NO_DISPLAY),
                  f"{' '.join(arguments) or 'no options'} without a display says so and "
                  f"exits 1: {status} {err!r}")
        for arguments in ([], ["-style", "Fusion"], ["-reverse", "-name", "clock"]):
            check(keeps_running(program, x11, arguments),
                  f"{' '.join(arguments) or 'no options'} on X starts the program")
        check(keeps_running(program, bare, ["-platform", "offscreen"]),
              "-platform offscreen without a display starts the program")
    finally:
        if server is not None:
            server.terminate()
            server.wait(10)
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
