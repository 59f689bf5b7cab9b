#pragma once
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <cmath>

namespace velmo {

// Where a widget lies in another's coordinates, rounded to whole points; empty when the two share
// no common ancestor or the widget is not laid out.
inline Gdk::Rectangle placedIn(Gtk::Widget& widget, Gtk::Widget& target) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget.gobj(), target.gobj(), &bounds)) return {};
    return {static_cast<int>(std::lround(bounds.origin.x)), static_cast<int>(std::lround(bounds.origin.y)),
            static_cast<int>(std::lround(bounds.size.width)), static_cast<int>(std::lround(bounds.size.height))};
}

}  // namespace velmo
