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

from bus_tree import clean, read_application


def main():
    pid = int(sys.argv[1])
    root = read_application(pid, float(sys.argv[3]) if len(sys.argv) > 3 else 20, {"states", "window_box"})
    if root is None:
        print(f"no application with process id {pid} on the accessibility bus", file=sys.stderr)
        return 1
    container = next((node for _, node in root.preorder() if clean(node.name) == sys.argv[2]), None)
    lines = []
    if container is not None:
        for depth, node in container.preorder():
            if depth > 0:
                selected = "selected" if "selected" in node.states else "-"
                lines.append(f"{node.role}\t{clean(node.name)}\t{selected}\t{node.window_box or 'none'}")
    try:
        print("\n".join(lines))
    except BrokenPipeError:  # the reader took what it wanted and left
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
