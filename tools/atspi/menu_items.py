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

from bus_tree import clean, read_application


def items(node, out):
    for child in node.children:
        if child.role == "menu item":
            texts = [clean(label.name) for depth, label in child.preorder() if depth > 0 and label.role == "label"]
            key = " ".join(texts[1:]) or "-"
            out.append(f"{clean(child.name)}\t{key}\t{child.screen_box or 'none'}")
        else:
            items(child, out)


def main():
    pid = int(sys.argv[1])
    root = read_application(pid, float(sys.argv[2]) if len(sys.argv) > 2 else 20, {"screen_box"})
    if root is None:
        print(f"no application with process id {pid} on the accessibility bus", file=sys.stderr)
        return 1
    lines = []
    items(root, lines)
    if lines:
        print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
