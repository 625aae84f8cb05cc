"""How every Python test checks and runs, one way for all.

expect(condition, what) says "ok" or "FAILED" and goes on: the failure is
recorded and the test ends with status 1. require(condition, what) stops
the part it runs in at a failure, for a check the next steps build on.
A part is a named piece of a test that stands on its own: a failure in it
(a require, or a program or file that cannot be worked) ends that part
and the next one runs. main() runs a test's own main and turns what it
gives into the exit status: 0 when every check held, 1 when one failed,
77 (SKIPPED, which CTest reads as a skip) or 2 (usage) as the test says.
"""

import contextlib
import subprocess
import sys

# CTest reads this exit status as a skip.
SKIPPED = 77

failures = []


class Failure(Exception):
    pass


def passed(what):
    print(f"ok: {what}", flush=True)


def failed(what):
    print(f"FAILED: {what}", flush=True)
    failures.append(what)


def expect(condition, what):
    """Records a check and goes on; gives the condition back, so that a
    step that needs it can be left out."""
    if condition:
        passed(what)
    else:
        failed(what)
    return condition


def require(condition, what):
    """A check the rest of the part needs: a failure ends the part."""
    if not condition:
        raise Failure(what)
    passed(what)
    return condition


@contextlib.contextmanager
def part(name, on_failure=None):
    """Runs the block as one part: a failure in it is recorded under the
    part's name and ends the block, not the test; on_failure() then adds
    what helps to see why."""
    try:
        yield
    except (Failure, OSError, subprocess.SubprocessError) as failure:
        text = str(failure)
        failed(text if text.startswith(name) else f"{name}: {text}")
        if on_failure:
            on_failure()


def run_parts(parts, *arguments, after=None):
    """Runs each part(*arguments) as a part of its own; after() runs
    behind each, whatever the part did."""
    for each in parts:
        try:
            with part(each.__name__):
                each(*arguments)
        finally:
            if after:
                after()


def status():
    if failures:
        print(f"{len(failures)} checks FAILED:", *failures, sep="\n  ", file=sys.stderr)
    return 1 if failures else 0


def main(test_main):
    """Exits with the status test_main gives (SKIPPED, a usage error), or
    by its checks when it gives none."""
    given = test_main()
    sys.exit(given or status())
