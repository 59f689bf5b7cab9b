#pragma once
#include <glibmm/refptr.h>

#include "ui/design/focus_ring.hpp"

namespace Gtk {
class Snapshot;
}

namespace velmo {

// Draws the kit's keyboard-focus ring over a `width` × `height` control in the accent colour: a
// 2-point band inside its edge or hugging it from outside, nothing when the ring is hidden. An
// overlay: it takes no layout space.
void focusRing(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height, const FocusRing& ring);

}  // namespace velmo
