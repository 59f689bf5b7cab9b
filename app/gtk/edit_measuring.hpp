#pragma once

namespace Gtk {
class TextView;
}

namespace velmo {

// Has a text view measure its changed lines as each edit is made. GTK 4.8 measures them from an
// idle that a frame already due runs after, and a view that frame does not lay out measures them
// while drawing itself: the scroll limits it then changes come after its scroll bar was laid out,
// which GTK then draws without a current allocation. Laid out again where it stands at the edit,
// before the frame's layout, the view measures then, and its scroll bar is laid out anew in that
// layout; the scroll to the caret a typed key asks for is then taken at once too. For the view's
// life, its buffer's and any later buffer's. Main thread only.
void measureEditsAtOnce(Gtk::TextView& view);

}  // namespace velmo
