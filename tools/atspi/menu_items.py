#!/usr/bin/env python3
"""Prints the items of the menus a running application shows, through AT-SPI.

    menu_items.py PID [SECONDS]

Waits up to SECONDS (default 20) for the application with that process id to register, then prints
every menu item of its open menus, one a line: the name, the texts of its labels after the first
joined by spaces (the key shown beside it, "-" for none), and the extents on the screen
("x,y,width,height"), tab-separated. Prints nothing when no menu is open; exits 1 when the
application never registers.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from selected_places import application, clean  # noqa: E402


def labels(node, out):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is None:
            continue
        if child.get_role_name() == "label":
            out.append(clean(child.get_name()))
        labels(child, out)


def items(node, out):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is None:
            continue
        if child.get_role_name() == "menu item":
            texts = []
            labels(child, texts)
            key = " ".join(texts[1:]) or "-"
            box = child.get_extents(Atspi.CoordType.SCREEN)
            out.append(f"{clean(child.get_name())}\t{key}\t{box.x},{box.y},{box.width},{box.height}")
        else:
            items(child, out)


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
    lines = []
    items(found, lines)
    if lines:
        print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
