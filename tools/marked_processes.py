#!/usr/bin/env python3
"""Lists the processes that carry a marker in their environment, and ends them on request.

    marked_processes.py NAME=VALUE [--end] [--grace SECONDS]

A test run exports a marker that every process it starts inherits, daemons and the services a
session bus starts included (they keep the environment they were started with, whatever parent
they end up with), so the processes of the run are told from the machine's own by it. This
process and its ancestors are left out: they are the ones asking. Prints "PID PARENT COMMAND" a
line and exits 1 when any is found, 0 when none is. --end sends SIGTERM to each, then SIGKILL to
those still there after the grace time (5 s unless told).
"""
import argparse
import os
import signal
import sys
import time


def ancestors():
    chain = set()
    pid = os.getpid()
    while pid > 1:
        chain.add(pid)
        pid = parent_of(pid)
    return chain


def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            # The command name in parentheses may hold spaces: the fields after its last ")" are fixed.
            return int(stat.read().rsplit(b")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return 0


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except (OSError, IndexError):
        return False


def command_of(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def marked(marker):
    wanted = marker.encode()
    skip = ancestors()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in skip:
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                variables = environ.read().split(b"\0")
        except OSError:
            # Gone since the listing, or another user's: neither is ours to end.
            continue
        if wanted in variables and alive(int(entry)):
            found.append(int(entry))
    return found


def end(pids, grace):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and any(alive(pid) for pid in pids):
        time.sleep(0.05)
    for pid in pids:
        if alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("marker", help="NAME=VALUE")
    parser.add_argument("--end", action="store_true")
    parser.add_argument("--grace", type=float, default=5.0)
    arguments = parser.parse_args()
    if "=" not in arguments.marker:
        parser.error("the marker is NAME=VALUE")
    pids = marked(arguments.marker)
    for pid in pids:
        print(f"{pid} {parent_of(pid)} {command_of(pid)}")
    if arguments.end:
        end(pids, arguments.grace)
    return 1 if pids else 0


if __name__ == "__main__":
    sys.exit(main())
