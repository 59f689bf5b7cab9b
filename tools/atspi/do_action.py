#!/usr/bin/env python3
"""Runs one action of a node of a running application through AT-SPI's Action interface, as a
screen reader's user does.

    do_action.py PID ROLE NAME ACTION [SECONDS]

Waits up to SECONDS (default 20) for the application with that process id to register on the
accessibility bus, finds the first node (depth first) with that role name and that name, and runs
its action named ACTION. Prints "done" when the application ran it, "refused" when it answered no,
"none" when there is no such node or it offers no such action. Exits 1 when the application never
registers.
"""
import sys

from bus_tree import call, clean, read_application
from gi.repository import GLib  # noqa: E402  (after bus_tree, which asks for the library versions)

ACTION = "org.a11y.atspi.Action"


def main():
    pid, role, name, wanted = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    root = read_application(pid, float(sys.argv[5]) if len(sys.argv) > 5 else 20, set())
    if root is None:
        return 1
    node = next((node for _, node in root.preorder() if node.role == role and clean(node.name) == name), None)
    if node is None:
        print("none")
        return 0
    try:
        (actions,) = call(node.where, ACTION, "GetActions", None, "(a(sss))")
    except GLib.Error:  # a node without the interface offers no action
        print("none")
        return 0
    names = [action_name for action_name, _, _ in actions]
    if wanted not in names:
        print("none")
        return 0
    (ran,) = call(node.where, ACTION, "DoAction", GLib.Variant("(i)", (names.index(wanted),)), "(b)")
    print("done" if ran else "refused")
    return 0


if __name__ == "__main__":
    sys.exit(main())
