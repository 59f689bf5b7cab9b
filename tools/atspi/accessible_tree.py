#!/usr/bin/env python3
"""Prints what assistive technologies see of one running application, through AT-SPI.

    accessible_tree.py PID [SECONDS]

Waits up to SECONDS (default 20) for the application with that process id to register on the
accessibility bus, then prints its tree, one node a line: the depth, the role, the name, the
description and the extents in its window ("x,y,width,height"), tab-separated, tabs and new lines in
the texts written as spaces. A window whose content is replaced while it is read is read again, for
up to 10 s. Exits 1 when the application never registers.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from selected_places import application, clean  # noqa: E402


def extents(node):
    try:
        box = node.get_extents(Atspi.CoordType.WINDOW)
        return f"{box.x},{box.y},{box.width},{box.height}"
    except Exception:  # a node without the component interface
        return "none"


class Vanished(Exception):
    """A node went away while it was read: the application replaced part of its window."""


def walk(node, depth, out):
    try:
        line = (f"{depth}\t{node.get_role_name()}\t{clean(node.get_name())}\t{clean(node.get_description())}"
                f"\t{extents(node)}")
        children = [node.get_child_at_index(index) for index in range(node.get_child_count())]
    except gi.repository.GLib.Error as error:
        raise Vanished() from error
    out.append(line)
    for child in children:
        if child is not None:
            walk(child, depth + 1, out)


def read_tree(found, deadline):
    """The whole tree as one consistent reading: a walk that met a vanished node starts again."""
    while True:
        lines = []
        try:
            walk(found, 0, lines)
            return lines
        except Vanished:
            if time.monotonic() >= deadline:
                raise
            time.sleep(0.2)


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + (float(sys.argv[2]) if len(sys.argv) > 2 else 20)
    found = application(pid)
    while found is None and time.monotonic() < deadline:
        time.sleep(0.2)
        found = application(pid)
    if found is None:
        print(f"no application with process id {pid} on the accessibility bus", file=sys.stderr)
        return 1
    lines = read_tree(found, time.monotonic() + 10)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
