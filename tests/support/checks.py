"""How every Python test checks and runs, one way for all.

expect(condition, what) says "ok" or "FAILED" and goes on: the failure is
recorded and the test ends with status 1. require(condition, what) stops
the part it runs in at a failure, for a check the next steps build on.
A part is a named piece of a test that stands on its own: a failure in it
(a require, or a program or file that cannot be worked) ends that part
and the next one runs. main() runs a test's own main and turns what it
gives into the exit status: 0 when every check held, 1 when one failed,
77 (SKIPPED, which CTest reads as a skip) or 2 (usage) as the test says.

A test that names its parts to main() answers two more arguments: --list,
alone, prints the names, one a line (CMake makes a CTest entry of each),
and --part NAME, anywhere among the test's own arguments and as often as
wanted, runs only the parts named, which chosen() gives back.
"""

import contextlib
import subprocess
import sys

# CTest reads this exit status as a skip.
SKIPPED = 77

failures = []
# The parts the command line named with --part; none names every part.
named_parts = []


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


def name_of(each):
    return each if isinstance(each, str) else each.__name__


def chosen(parts):
    """The parts that --part named, in the test's order; all when none."""
    return [each for each in parts if not named_parts or name_of(each) in named_parts]


def take_part_arguments(names):
    """Answers --list, and takes each --part NAME out of the arguments
    that the test reads."""
    if sys.argv[1:] == ["--list"]:
        print(*names, sep="\n")
        sys.exit(0)
    while "--part" in sys.argv[1:-1]:
        at = sys.argv.index("--part", 1)
        named_parts.append(sys.argv[at + 1])
        del sys.argv[at:at + 2]
    unknown = sorted(set(named_parts) - set(names))
    if unknown or "--part" in sys.argv[1:]:
        wrong = f"no such part: {' '.join(unknown)}" if unknown else "--part takes a name"
        print(f"{sys.argv[0]}: {wrong}; parts: {' '.join(names)}", file=sys.stderr)
        sys.exit(2)


def main(test_main, parts=()):
    """Exits with the status test_main gives (SKIPPED, a usage error), or
    by its checks when it gives none. parts: the test's parts (functions
    or names), for --list and --part."""
    if parts:
        take_part_arguments([name_of(each) for each in parts])
    given = test_main()
    sys.exit(given or status())
