"""What the tests that run the real program know of it: its titles, its
settings file, and the count it shows at a moment."""

import calendar
import configparser
import datetime
import math
import re
import time
from fractions import Fraction
from zoneinfo import ZoneInfo

PROGRAM_TITLE = "Tempelo V1.2"
COUNT_TITLE = re.compile(r"(-?\d+) Beats \(Tempelo V1\.2\)")
DIALOG_TITLE = "Setup (Tempelo)"
STORE_NAME = "Brennaforge.conf"


def summer_shift(t):
    """How far the local clock stands ahead of the zone's standard time: its
    offset now less the smaller of its offsets on 1 January and 1 July."""
    offsets = [time.localtime(calendar.timegm((t.tm_year, month, 1, 12, 0, 0))).tm_gmtoff
               for month in (1, 7)]
    return t.tm_gmtoff - min(offsets)


def beat_count(seconds_since_epoch, zone):
    """The count the program shows at that moment, from the local clock less
    its summer-time shift: halves go to the even neighbour, as Python's
    round() of a Fraction does."""
    t = time.localtime(seconds_since_epoch)
    seconds = t.tm_hour * 3600 + (t.tm_min - zone) * 60 + t.tm_sec - summer_shift(t)
    return round(Fraction(seconds * 1000, 86400))


def count_in_zone(moment, zone_name, zone):
    """The count at a moment on a computer set to the named zone, worked out
    from the zone rules by Python's own reading of them, whatever zone this
    process runs in: the wall-clock seconds of the day less the summer-time
    shift and the zone offset, nothing brought into a day."""
    rules = ZoneInfo(zone_name)
    local = datetime.datetime.fromtimestamp(moment, rules)
    standard = min(datetime.datetime(local.year, month, 1, 12, tzinfo=datetime.timezone.utc)
                   .astimezone(rules).utcoffset() for month in (1, 7))
    shift = int((local.utcoffset() - standard).total_seconds())
    seconds = local.hour * 3600 + (local.minute - zone) * 60 + local.second - shift
    return round(Fraction(seconds * 1000, 86400))


def counts_between(start, end, zone):
    """Every count the display can have shown for a moment from start to end."""
    return {beat_count(s, zone) for s in range(math.floor(start), math.ceil(end) + 1)}


def saved_location(path):
    """The three texts the settings file holds, as the program reads them."""
    store = configparser.ConfigParser(interpolation=None)
    store.read(path, encoding="utf-8")
    return dict(store["Tempelo"]) if store.has_section("Tempelo") else {}
