#!/usr/bin/env python3
"""Prints the AT-SPI states of one node of a running application.

    accessible_states.py PID ROLE NAME [SECONDS]

Waits up to SECONDS (default 20) for the application with that process id to register on the
accessibility bus, finds the first node (depth first) with that role name and that name, and
prints its states' names in lower case, one line, space-separated ("none" when there is no such
node). Exits 1 when the application never registers.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from selected_places import application  # noqa: E402


def find(node, role, name):
    if node.get_role_name() == role and " ".join((node.get_name() or "").split()) == name:
        return node
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        found = find(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def main():
    pid, role, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    deadline = time.monotonic() + (float(sys.argv[4]) if len(sys.argv) > 4 else 20)
    found = application(pid)
    while found is None and time.monotonic() < deadline:
        time.sleep(0.2)
        found = application(pid)
    if found is None:
        return 1
    node = find(found, role, name)
    if node is None:
        print("none")
        return 0
    states = node.get_state_set().get_states()
    print(" ".join(sorted(Atspi.StateType(state).value_nick for state in states)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
