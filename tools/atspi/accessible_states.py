#!/usr/bin/env python3
"""Prints the AT-SPI states of one node of a running application.

    accessible_states.py PID ROLE NAME [SECONDS]

Waits up to SECONDS (default 20) for the application with that process id to register on the
accessibility bus, finds the first node (depth first) with that role name and that name, and
prints its states' names in lower case, one line, space-separated ("none" when there is no such
node). Exits 1 when the application never registers.
"""
import sys

from bus_tree import clean, read_application


def main():
    pid, role, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    root = read_application(pid, float(sys.argv[4]) if len(sys.argv) > 4 else 20, {"states"})
    if root is None:
        return 1
    node = next((node for _, node in root.preorder() if node.role == role and clean(node.name) == name), None)
    print("none" if node is None else " ".join(sorted(node.states)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
