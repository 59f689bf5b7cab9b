#!/usr/bin/env python3
"""Prints what assistive technologies see of one running application, through AT-SPI.

    accessible_tree.py [--no-extents] PID [SECONDS]

Waits up to SECONDS (default 20) for the application with that process id to register on the
accessibility bus, then prints its tree, one node a line: the depth, the role, the name, the
description and the extents in its window ("x,y,width,height"), tab-separated, tabs and new lines in
the texts written as spaces. With --no-extents the extents are not asked for and read "none": a
reading about a quarter quicker, for what races a timer. A window whose content is replaced while it is
read is read again, for up to 10 s. Exits 1 when the application never registers.
"""
import sys

from bus_tree import clean, read_application


def main():
    args = sys.argv[1:]
    fields = {"window_box"}
    if args and args[0] == "--no-extents":
        args, fields = args[1:], set()
    pid = int(args[0])
    root = read_application(pid, float(args[1]) if len(args) > 1 else 20, fields)
    if root is None:
        print(f"no application with process id {pid} on the accessibility bus", file=sys.stderr)
        return 1
    lines = [f"{depth}\t{node.role}\t{clean(node.name)}\t{clean(node.description)}\t{node.window_box or 'none'}"
             for depth, node in root.preorder()]
    try:
        print("\n".join(lines))
    except BrokenPipeError:  # the reader took what it wanted and left
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
