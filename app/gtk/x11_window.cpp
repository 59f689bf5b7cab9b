#include "app/gtk/x11_window.hpp"

#include <gdk/x11/gdkx.h>
#include <X11/Xatom.h>

namespace velmo {
namespace {

Display* x11Display(GdkDisplay* display) {
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    return gdk_x11_display_get_xdisplay(display);
}

}  // namespace

bool isX11Display(GdkDisplay* display) { return display != nullptr && GDK_IS_X11_DISPLAY(display); }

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

bool resizeX11Window(GdkSurface* surface, int width, int height) {
    const auto window = x11WindowID(surface);
    if (!window || width <= 0 || height <= 0) return false;
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // A window manager reads a client's request in the screen's coordinates, whatever frame it
    // put the window in.
    if (!XTranslateCoordinates(display, *window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) return false;
    XMoveResizeWindow(display, *window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display);
    return true;
}

std::optional<unsigned long> activeX11Window(GdkDisplay* display) {
    Display* xdisplay = x11Display(display);
    if (xdisplay == nullptr) return std::nullopt;
    const Atom activeAtom = gdk_x11_get_xatom_by_name_for_display(display, "_NET_ACTIVE_WINDOW");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> active;
    if (XGetWindowProperty(xdisplay, DefaultRootWindow(xdisplay), activeAtom, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_WINDOW && format == 32 && count == 1) {
            const unsigned long window = *reinterpret_cast<unsigned long*>(data);
            if (window != 0) active = window;
        }
        XFree(data);
        if (type == XA_WINDOW) return active;
    }
    // No window manager keeps the property: the server's own focus (None and PointerRoot are no window).
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(xdisplay, &focus, &revert);
    if (focus == None || focus == PointerRoot) return std::nullopt;
    return static_cast<unsigned long>(focus);
}

bool activateX11Window(GdkDisplay* display, unsigned long window) {
    Display* xdisplay = x11Display(display);
    if (xdisplay == nullptr) return false;
    // The window given back to may have gone meanwhile: the server's refusal is no error here.
    gdk_x11_display_error_trap_push(display);
    if (gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_ACTIVE_WINDOW")) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        // Source 2: a pager's request, which window managers grant without a user's timestamp.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(xdisplay, DefaultRootWindow(xdisplay), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XRaiseWindow(xdisplay, window);
        XSetInputFocus(xdisplay, window, RevertToParent, CurrentTime);
    }
    XFlush(xdisplay);
    gdk_x11_display_error_trap_pop_ignored(display);
    return true;
}

}  // namespace velmo
