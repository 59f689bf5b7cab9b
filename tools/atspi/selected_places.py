#!/usr/bin/env python3
"""Prints the nodes inside one labelled container of a running application, through AT-SPI.

    selected_places.py PID CONTAINER [SECONDS]

Waits up to SECONDS (default 20) for the application with that process id to register, finds the
first node named CONTAINER and prints every node below it, one a line: the role, the name, "selected"
or "-", and the extents in its window ("x,y,width,height"), tab-separated. Prints nothing when no
node has that name; exits 1 when the application never registers. A container whose content is
replaced while it is read is read again, for up to 10 s.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(index)
        try:
            if child is not None and child.get_process_id() == pid:
                return child
        except gi.repository.GLib.Error:
            continue
    return None


def clean(text):
    return " ".join((text or "").split())


def find(node, name):
    if clean(node.get_name()) == name:
        return node
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            found = find(child, name)
            if found is not None:
                return found
    return None


def describe(node, out):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is None:
            continue
        selected = child.get_state_set().contains(Atspi.StateType.SELECTED)
        try:
            box = child.get_extents(Atspi.CoordType.WINDOW)
            where = f"{box.x},{box.y},{box.width},{box.height}"
        except Exception:  # a node without the component interface
            where = "none"
        out.append(f"{child.get_role_name()}\t{clean(child.get_name())}\t{'selected' if selected else '-'}\t{where}")
        describe(child, out)


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 20)
    found = application(pid)
    while found is None and time.monotonic() < deadline:
        time.sleep(0.2)
        found = application(pid)
    if found is None:
        print(f"no application with process id {pid} on the accessibility bus", file=sys.stderr)
        return 1
    # A node that goes away while it is read (the window replaced part of its content) means the
    # reading starts again, for up to 10 s.
    retry_until = time.monotonic() + 10
    while True:
        try:
            container = find(found, sys.argv[2])
            lines = []
            if container is not None:
                describe(container, lines)
            break
        except gi.repository.GLib.Error:
            if time.monotonic() >= retry_until:
                raise
            time.sleep(0.2)
    try:
        print("\n".join(lines))
    except BrokenPipeError:  # the reader took what it wanted and left
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
