#pragma once

namespace Gtk {
class ScrolledWindow;
}

namespace velmo {

// Gives a scrolled window the quiet vertical scroller: overlay scrolling, the vertical scrollbar
// on when needed, and a narrow rounded knob without a track that darkens while the pointer is on
// it or the knob is dragged. The knob shows for a moved pointer and a scroll, not for the motion
// GTK repeats at a still pointer after a layout change in the window (a list that only changed
// under the pointer showed its knob for a second of frames). Calling it again on the same window
// changes nothing. Main thread only.
void useSubtleScroller(Gtk::ScrolledWindow& scrolled);

// How much taller the scrolled window's child is at `width` than the natural height the window
// propagates: GTK 4.8 measures the child for no width there, so wrapped text reads a line or more
// too short and a card sized from it scrolls content it had room for. 0 without a child.
int propagatedHeightShortfall(const Gtk::ScrolledWindow& scrolled, int width);

}  // namespace velmo
