#pragma once

namespace Gtk {
class ScrolledWindow;
class Widget;
}

namespace velmo {

// Gives a scrolled window the quiet vertical scroller: overlay scrolling, the vertical scrollbar
// on when needed, and a narrow rounded knob without a track that darkens while the pointer is on
// it or the knob is dragged. Calling it again on the same window changes nothing. Main thread only.
void useSubtleScroller(Gtk::ScrolledWindow& scrolled);

// GTK's overlay scrollbar shows on every motion event over its scrolled window, and GTK repeats a
// motion at a still pointer, stamped with no time, after each layout change in the window: a list
// that only changed its length under the pointer showed its knob for a second of frames. Keeps
// those repeats from the scrolled windows inside `ancestor` (the pointer did not move, so nothing
// under it learns anything from them); a moved pointer and a scroll still show the knob.
void hideKnobFromRepeatedMotion(Gtk::Widget& ancestor);

// How much taller the scrolled window's child is at `width` than the natural height the window
// propagates: GTK 4.8 measures the child for no width there, so wrapped text reads a line or more
// too short and a card sized from it scrolls content it had room for. 0 without a child.
int propagatedHeightShortfall(const Gtk::ScrolledWindow& scrolled, int width);

}  // namespace velmo
