#pragma once

namespace Gtk {
class Widget;
}

namespace velmo {

// Only the rounded rectangle of corner `radius` inside the widget's bounds takes the pointer (a
// circle when the radius is half a square's side), and what the widget draws is clipped to it.
// Main thread only.
void roundHitShape(Gtk::Widget& widget, double radius);

}  // namespace velmo
