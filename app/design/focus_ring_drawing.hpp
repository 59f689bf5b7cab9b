#pragma once
#include <glibmm/refptr.h>

#include "ui/design/focus_ring.hpp"

namespace Gtk {
class Snapshot;
class Widget;
}

namespace velmo {

// Draws the kit's keyboard-focus ring over a `width` × `height` control in the accent colour: a
// 2-point band inside its edge or hugging it from outside, nothing when the ring is hidden. An
// overlay: it takes no layout space.
void focusRing(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height, const FocusRing& ring);

// The widget has the keyboard and its window shows keyboard focus: its ring is drawn.
[[nodiscard]] bool ringsKeyboardFocus(const Gtk::Widget& widget);
// Redraws the widget as its focus or its window's showing of keyboard focus changes, for a widget
// that draws the ring while `ringsKeyboardFocus` holds. Call once, from its constructor.
void redrawsWithKeyboardFocus(Gtk::Widget& widget);

}  // namespace velmo
