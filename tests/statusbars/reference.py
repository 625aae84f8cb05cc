#!/usr/bin/env python3
"""The count worked out apart from the program, as a status-bar module: a
line each time it changes, from Python's own reading of the zone rules.

    reference.py ZONE_NAME OFFSET_MINUTES PATTERN [--json] [--log FILE]

ZONE_NAME is the computer's time zone (as in TZ), OFFSET_MINUTES the city's
standard offset; in PATTERN, %b is the count and %B the count with at least
three digits after the sign. With --json each line is an object as waybar's
custom modules read it, of the class the program gives its own. --log adds
each line, with the moment it was worked out for, to FILE.
"""

import argparse
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program import count_in_time_zone  # noqa: E402


def shown(pattern, count):
    sign = "-" if count < 0 else ""
    return pattern.replace("%B", sign + f"{abs(count):03d}").replace("%b", str(count))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zone_name")
    parser.add_argument("offset", type=int)
    parser.add_argument("pattern")
    parser.add_argument("--json", action="store_true")
    parser.add_argument("--log")
    options = parser.parse_args()
    last = None
    while True:
        moment = time.time()
        text = shown(options.pattern, count_in_time_zone(moment, options.zone_name, options.offset))
        if text != last:
            line = json.dumps({"text": text, "class": "tempelo"}) if options.json else text
            try:
                print(line, flush=True)
            except BrokenPipeError:
                return 0  # the bar has gone
            if options.log:
                with open(options.log, "a") as log:
                    log.write(f"{moment:.3f} {text}\n")
            last = text
        # A tenth of a second late at most, well within the fifth of a
        # second the program's own lines may take.
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
