#!/usr/bin/env python3
"""Prints the plain text on the desktop's clipboard, as another program pasting it would read it.

    read_clipboard.py

Prints nothing when the clipboard holds no text; gives up after 5 s.
"""
import sys

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main() -> int:
    Gtk.init()
    loop = GLib.MainLoop()
    found = []

    def done(clipboard, result):
        try:
            found.append(clipboard.read_text_finish(result) or "")
        except GLib.Error:
            found.append("")
        loop.quit()

    Gdk.Display.get_default().get_clipboard().read_text_async(None, done)
    GLib.timeout_add_seconds(5, loop.quit)
    loop.run()
    print(found[0] if found else "")
    return 0


if __name__ == "__main__":
    sys.exit(main())
