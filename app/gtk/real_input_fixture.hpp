#pragma once
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <string>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/x11_window.hpp"

namespace velmo {

// Real input for window tests: xdotool sends key presses and clicks through the X server (its
// XTEST extension), so they reach the window as a person's would, repeats of held keys included.
// Runs one xdotool command line; whether it ran.
inline bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Gives the shown window the X server's keyboard focus, so typed keys go to it.
inline bool focusForKeys(Gtk::Window& window) {
    const auto xid = x11WindowID(gtk_native_get_surface(GTK_NATIVE(window.gobj())));
    if (!xid || !xdotool("windowfocus --sync " + std::to_string(*xid))) return false;
    return iterateMainLoopUntil([&] { return window.is_active(); });
}

// Presents the window and waits until `shown` is laid out and the window takes typed keys.
inline bool presentForInput(Gtk::Window& window, Gtk::Widget& shown) {
    window.present();
    if (!iterateMainLoopUntil([&] { return window.get_mapped() && shown.get_width() > 0; })) return false;
    return focusForKeys(window);
}

// Moves the pointer to a point of a shown widget, in its own coordinates, by way of a point
// beside it: a pointer an earlier test left at that very spot would make no motion, and the widget
// under it, laid out there since, would never hear it come. Not waited for: the server keeps the
// events in order.
inline bool pointAtWidget(Gtk::Widget& widget, double x, double y) {
    auto* root = dynamic_cast<Gtk::Window*>(widget.get_root());
    if (root == nullptr) return false;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(root->gobj()));
    double inWindowX = 0;
    double inWindowY = 0;
    if (!widget.translate_coordinates(*root, x, y, inWindowX, inWindowY)) return false;
    // The window's drawing may start inside its X window (a frame or shadow of its own).
    double frameX = 0;
    double frameY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(root->gobj()), &frameX, &frameY);
    inWindowX += frameX;
    inWindowY += frameY;
    const auto xid = x11WindowID(surface);
    if (!xid) return false;
    const auto moveTo = [&](int x, int y) {
        return xdotool("mousemove --window " + std::to_string(*xid) + " " + std::to_string(x) + " " + std::to_string(y));
    };
    const int targetX = static_cast<int>(inWindowX);
    const int targetY = static_cast<int>(inWindowY);
    return moveTo(targetX + 1, targetY) && moveTo(targetX, targetY);
}

// The same at the widget's centre.
inline bool pointAtCentre(Gtk::Widget& widget) {
    return pointAtWidget(widget, widget.get_width() / 2.0, widget.get_height() / 2.0);
}

// Clicks the primary button at a point of the shown window's X window.
inline bool clickWindowAt(Gtk::Window& window, int x, int y) {
    const unsigned long xid = x11WindowID(gtk_native_get_surface(GTK_NATIVE(window.gobj()))).value_or(0);
    return xdotool("mousemove --window " + std::to_string(xid) + " " + std::to_string(x) + " " + std::to_string(y) +
                   " click 1");
}

// Clicks the primary button at the centre of a shown widget.
inline bool clickCentre(Gtk::Widget& widget) { return pointAtCentre(widget) && xdotool("click 1"); }

}  // namespace velmo
