#!/usr/bin/env python3
"""Turns wall-clock times of one IANA zone into instants with Python's zoneinfo and the system's
tz database, so tests can check our calendar against a reader of the zone rules that is not ours.
The zone is the first argument; stdin holds one time a line, "YYYY-MM-DDTHH:MM" or with seconds.
Each line out is that time in milliseconds since 1970. A time that occurs twice (clocks go back)
is its first occurrence; a time that a clock change skips is the first instant after the gap."""

import datetime
import sys
import zoneinfo

UTC = datetime.timezone.utc


def instant(wall, zone):
    first = wall.replace(tzinfo=zone, fold=0).astimezone(UTC)
    if first.astimezone(zone).replace(tzinfo=None) == wall:
        return first
    # Skipped: fold=1 reads the wall time with the offset after the change, which lands before the
    # gap; fold=0 with the offset before it, which lands after. The gap's end lies between.
    low = int(wall.replace(tzinfo=zone, fold=1).timestamp())
    high = int(first.timestamp())
    while low < high:
        middle = (low + high) // 2
        local = datetime.datetime.fromtimestamp(middle, zone).replace(tzinfo=None)
        if local >= wall:
            high = middle
        else:
            low = middle + 1
    return datetime.datetime.fromtimestamp(low, UTC)


def main():
    zone = zoneinfo.ZoneInfo(sys.argv[1])
    for line in sys.stdin:
        line = line.strip()
        if line:
            wall = datetime.datetime.fromisoformat(line)
            print(int(instant(wall, zone).timestamp()) * 1000)


main()
