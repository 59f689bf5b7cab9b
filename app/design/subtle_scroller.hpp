#pragma once

namespace Gtk {
class ScrolledWindow;
}

namespace velmo {

// Gives a scrolled window the quiet vertical scroller: overlay scrolling, the vertical scrollbar
// on when needed, and a narrow rounded knob without a track that darkens while the pointer is on
// it or the knob is dragged. Calling it again on the same window changes nothing. Main thread only.
void useSubtleScroller(Gtk::ScrolledWindow& scrolled);

}  // namespace velmo
