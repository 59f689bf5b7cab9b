#!/usr/bin/env python3
"""Prints what the desktop's clipboard offers under one media type, as a program pasting it reads it.

    read_clipboard_type.py MEDIA_TYPE [SECONDS]

Prints nothing when the clipboard offers no such type; gives up after SECONDS (default 5).
"""
import sys

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def main() -> int:
    wanted = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5
    Gtk.init()
    loop = GLib.MainLoop()
    found = []

    def read(clipboard, result):
        try:
            stream, _ = clipboard.read_finish(result)
        except GLib.Error:
            loop.quit()
            return
        output = Gio.MemoryOutputStream.new_resizable()

        def spliced(out, spliced_result):
            try:
                out.splice_finish(spliced_result)
                found.append(out.steal_as_bytes().get_data().decode("utf-8", "replace"))
            except GLib.Error:
                pass
            loop.quit()

        flags = Gio.OutputStreamSpliceFlags.CLOSE_SOURCE | Gio.OutputStreamSpliceFlags.CLOSE_TARGET
        output.splice_async(stream, flags, GLib.PRIORITY_DEFAULT, None, spliced)

    Gdk.Display.get_default().get_clipboard().read_async([wanted], GLib.PRIORITY_DEFAULT, None, read)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    sys.stdout.write(found[0] if found else "")
    return 0


if __name__ == "__main__":
    sys.exit(main())
