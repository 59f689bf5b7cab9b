#pragma once
#include <gdk/gdk.h>

#include <optional>

namespace velmo {

// What GTK 4 leaves to the X server: a surface's window and its place on the screen. Xlib's macros
// (None, Success, Status...) stay inside x11_window.cpp, which is compiled alone, so they meet no
// other file of a unity batch.

// Whether the display is an X server's.
[[nodiscard]] bool isX11Display(GdkDisplay* display);

// The X window of a surface; none off X or before the surface exists.
[[nodiscard]] std::optional<unsigned long> x11WindowID(GdkSurface* surface);

// Moves the surface's X window so that its top left stands at (x, y) of the screen; false off X.
bool moveX11Window(GdkSurface* surface, int x, int y);

// Gives the surface's X window this size in the screen's pixels, its top left where it stands
// (one XMoveResizeWindow, in the screen's coordinates); false off X.
bool resizeX11Window(GdkSurface* surface, int width, int height);

// The window the desktop calls active (the root window's _NET_ACTIVE_WINDOW), or without a window
// manager that keeps it, the X server's input focus; none off X or when no window has either.
[[nodiscard]] std::optional<unsigned long> activeX11Window(GdkDisplay* display);

// Makes the window active: a _NET_ACTIVE_WINDOW request to the window manager that takes them,
// else raised and given the input focus by the X server itself; false off X.
bool activateX11Window(GdkDisplay* display, unsigned long window);

}  // namespace velmo
