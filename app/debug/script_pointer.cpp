// gtkmm before Xlib: its macros (DestroyNotify, None...) would break gtkmm's headers.
#include <gtkmm/window.h>

#include <cmath>
#include <optional>

#include "app/debug/script_input.hpp"
#include "ui/debug/debug_driver_log.hpp"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <X11/extensions/XTest.h>

// Xlib's macros stay in this file, which is compiled alone (see app/gtk/x11_window.hpp).

namespace velmo {
namespace {

// The X display of the window's surface; none off X, logged once per step.
Display* xDisplay(Gtk::Window& window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
    if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) {
        debugDriverLog().notice("A scripted pointer step needs the X server (GDK_BACKEND=x11); it does nothing here");
        return nullptr;
    }
    return gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
}

// A point of the window's content on the X screen: through the window's own frame (its shadow)
// and scale, then the X server's placement of the window.
std::optional<std::pair<int, int>> screenPoint(Gtk::Window& window, Display* display, Point point) {
    Gtk::Widget* content = window.get_child();
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
    if (content == nullptr || surface == nullptr) return std::nullopt;
    graphene_point_t from;
    graphene_point_init(&from, static_cast<float>(point.x), static_cast<float>(point.y));
    graphene_point_t inWindow;
    if (!gtk_widget_compute_point(content->gobj(), GTK_WIDGET(window.gobj()), &from, &inWindow)) return std::nullopt;
    double frameX = 0;
    double frameY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window.gobj()), &frameX, &frameY);
    const double scale = gdk_surface_get_scale_factor(surface);
    const auto x = static_cast<int>(std::lround((inWindow.x + frameX) * scale));
    const auto y = static_cast<int>(std::lround((inWindow.y + frameY) * scale));
    int rootX = 0;
    int rootY = 0;
    ::Window child = 0;
    const ::Window xid = gdk_x11_surface_get_xid(surface);
    if (!XTranslateCoordinates(display, xid, DefaultRootWindow(display), x, y, &rootX, &rootY, &child)) {
        return std::nullopt;
    }
    return std::pair{rootX, rootY};
}

}  // namespace

void moveScriptPointer(Gtk::Window& window, Point point) {
    Display* display = xDisplay(window);
    if (display == nullptr) return;
    const auto at = screenPoint(window, display, point);
    if (!at) return;
    XTestFakeMotionEvent(display, -1, at->first, at->second, CurrentTime);
    XFlush(display);
}

void pressScriptButton(Gtk::Window& window, bool down, unsigned button) {
    Display* display = xDisplay(window);
    if (display == nullptr) return;
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XFlush(display);
}

}  // namespace velmo
