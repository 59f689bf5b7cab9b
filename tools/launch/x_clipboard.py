#!/usr/bin/env python3
"""Prints what the X clipboard holds, on $DISPLAY.

    x_clipboard.py [SECONDS]                 the text, through GTK 4
    x_clipboard.py [SECONDS] --targets       the owner's TARGETS, one a line, as X names them
    x_clipboard.py [SECONDS] --bytes TARGET  the owner's data for one target, as it sends it

Waits up to SECONDS (default 5) for the clipboard's owner to answer. Prints nothing and exits 0
when the clipboard holds no text, or the owner refuses the target; exits 1 when no answer came in
time. GTK hands a reader only the targets it can map to a MIME type, so targets such as
"x-kde-passwordManagerHint" are asked for through Xlib itself.
"""
import ctypes
import ctypes.util
import select
import sys
import time


def read_text(seconds):
    import gi

    gi.require_version("Gdk", "4.0")
    gi.require_version("Gtk", "4.0")
    from gi.repository import Gdk, GLib, Gtk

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


class SelectionEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("requestor", ctypes.c_ulong),
        ("selection", ctypes.c_ulong),
        ("target", ctypes.c_ulong),
        ("property", ctypes.c_ulong),
        ("time", ctypes.c_ulong),
    ]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("selection", SelectionEvent), ("pad", ctypes.c_long * 24)]


SELECTION_NOTIFY = 31
ANY_PROPERTY_TYPE = 0
XA_ATOM = 4


def xlib():
    lib = ctypes.CDLL(ctypes.util.find_library("X11"))
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XCreateSimpleWindow.restype = ctypes.c_ulong
    lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XGetAtomName.restype = ctypes.c_void_p
    lib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    lib.XFlush.argtypes = [ctypes.c_void_p]
    lib.XPending.argtypes = [ctypes.c_void_p]
    lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
    lib.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
        ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    lib.XFree.argtypes = [ctypes.c_void_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


def convert(seconds, target_name):
    """The owner's answer for one target: (type atom, format, bytes), None when it refused, or
    False when it did not answer in time."""
    lib = xlib()
    display = lib.XOpenDisplay(None)
    if not display:
        print("no X display", file=sys.stderr)
        return False
    try:
        window = lib.XCreateSimpleWindow(display, lib.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
        clipboard = lib.XInternAtom(display, b"CLIPBOARD", 0)
        target = lib.XInternAtom(display, target_name.encode(), 0)
        landing = lib.XInternAtom(display, b"VELMO_CHECK_CLIPBOARD", 0)
        lib.XConvertSelection(display, clipboard, target, landing, window, 0)
        lib.XFlush(display)
        deadline = time.monotonic() + seconds
        event = Event()
        while True:
            while lib.XPending(display):
                lib.XNextEvent(display, ctypes.byref(event))
                if event.type == SELECTION_NOTIFY and event.selection.requestor == window:
                    if event.selection.property == 0:
                        return None
                    return read_property(lib, display, window, landing)
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([lib.XConnectionNumber(display)], [], [], left)
    finally:
        lib.XCloseDisplay(display)


def read_property(lib, display, window, landing):
    kind = ctypes.c_ulong()
    form = ctypes.c_int()
    count = ctypes.c_ulong()
    after = ctypes.c_ulong()
    data = ctypes.c_void_p()
    lib.XGetWindowProperty(display, window, landing, 0, 1 << 20, 1, ANY_PROPERTY_TYPE, ctypes.byref(kind),
                           ctypes.byref(form), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
    if not data.value:
        return kind.value, form.value, b""
    # Xlib hands 32-bit items as longs.
    width = {8: 1, 16: 2, 32: ctypes.sizeof(ctypes.c_long)}.get(form.value, 1)
    raw = ctypes.string_at(data.value, count.value * width)
    if kind.value == XA_ATOM:
        atoms = (ctypes.c_ulong * count.value).from_buffer_copy(raw)
        names = []
        for atom in atoms:
            name = lib.XGetAtomName(display, atom)
            names.append(ctypes.string_at(name).decode())
            lib.XFree(name)
        raw = "\n".join(names).encode() + b"\n"
    lib.XFree(data)
    return kind.value, form.value, raw


def main():
    arguments = sys.argv[1:]
    seconds = 5.0
    if arguments and not arguments[0].startswith("--"):
        seconds = float(arguments.pop(0))
    if not arguments:
        return read_text(seconds)
    if arguments == ["--targets"]:
        target = "TARGETS"
    elif len(arguments) == 2 and arguments[0] == "--bytes":
        target = arguments[1]
    else:
        print(__doc__, file=sys.stderr)
        return 2
    answer = convert(seconds, target)
    if answer is False:
        print("the clipboard's owner did not answer", file=sys.stderr)
        return 1
    if answer:
        sys.stdout.buffer.write(answer[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
