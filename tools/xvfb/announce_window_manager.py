#!/usr/bin/env python3
"""Announces a window manager on the X server of $DISPLAY, as every desktop has one, and stays until
it is stopped (SIGTERM or SIGINT):

    announce_window_manager.py &

It manages nothing: it sets the root window's _NET_SUPPORTING_WM_CHECK to a window of its own that
names itself back, and an empty _NET_SUPPORTED. Without any announcement, GTK 4 asks the X server
again on every frame whether a window manager has come (two round trips per frame), which no person
at a desktop pays for; with this one it looks once and remembers. It uses libX11 through ctypes,
so it needs nothing the window tests do not already have. Prints "announced" once the properties
are set.
"""
import ctypes
import ctypes.util
import signal
import sys

XA_ATOM = 4
XA_WINDOW = 33
PROP_MODE_REPLACE = 0


def main():
    library = ctypes.util.find_library("X11")
    if library is None:
        print("announce_window_manager: no libX11", file=sys.stderr)
        return 1
    x = ctypes.CDLL(library)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

    display = x.XOpenDisplay(None)
    if not display:
        print("announce_window_manager: cannot open the display", file=sys.stderr)
        return 1
    root = x.XDefaultRootWindow(display)
    # The check window lives as long as this process's connection: the announcement ends with it.
    check_window = x.XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0)
    check = x.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0)
    supported = x.XInternAtom(display, b"_NET_SUPPORTED", 0)
    window_value = (ctypes.c_ulong * 1)(check_window)
    x.XChangeProperty(display, root, check, XA_WINDOW, 32, PROP_MODE_REPLACE, window_value, 1)
    x.XChangeProperty(display, check_window, check, XA_WINDOW, 32, PROP_MODE_REPLACE, window_value, 1)
    nothing = (ctypes.c_ulong * 0)()
    x.XChangeProperty(display, root, supported, XA_ATOM, 32, PROP_MODE_REPLACE, nothing, 0)
    x.XSync(display, 0)
    print("announced", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        signal.pause()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
