#pragma once
#include <gdk/gdk.h>

#include <optional>

namespace velmo {

// What GTK 4 leaves to the X server: a surface's window and its place on the screen. Xlib's macros
// (None, Success, Status...) stay inside x11_window.cpp, which is compiled alone, so they meet no
// other file of a unity batch.

// The X window of a surface; none off X or before the surface exists.
[[nodiscard]] std::optional<unsigned long> x11WindowID(GdkSurface* surface);

// Moves the surface's X window so that its top left stands at (x, y) of the screen; false off X.
bool moveX11Window(GdkSurface* surface, int x, int y);

}  // namespace velmo
