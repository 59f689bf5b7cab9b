#include "app/gtk/x11_window.hpp"

#include <gdk/x11/gdkx.h>

namespace velmo {

std::optional<unsigned long> x11WindowID(GdkSurface* surface) {
    if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
    return static_cast<unsigned long>(gdk_x11_surface_get_xid(surface));
}

bool moveX11Window(GdkSurface* surface, int x, int y) {
    const auto window = x11WindowID(surface);
    if (!window) return false;
    XMoveWindow(gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)), *window, x, y);
    return true;
}

}  // namespace velmo
