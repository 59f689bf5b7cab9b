#!/usr/bin/env python3
"""Prints the text the X clipboard holds, through GTK 4 on $DISPLAY.

    x_clipboard.py [SECONDS]

Waits up to SECONDS (default 5) for the clipboard's owner to answer. Prints nothing and exits 0
when the clipboard holds no text; exits 1 when no answer came in time.
"""
import sys

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 5
    Gtk.init()
    display = Gdk.Display.get_default()
    clipboard = display.get_clipboard()
    loop = GLib.MainLoop()
    answer = {}

    def done(source, result):
        try:
            answer["text"] = source.read_text_finish(result)
        except GLib.Error:
            answer["text"] = None
        loop.quit()

    clipboard.read_text_async(None, done)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    if "text" not in answer:
        print("the clipboard's owner did not answer", file=sys.stderr)
        return 1
    if answer["text"]:
        sys.stdout.write(answer["text"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
