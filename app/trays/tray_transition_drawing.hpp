#pragma once
#include <gdkmm/rectangle.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/widget.h>

#include "ui/design/motion.hpp"

namespace velmo {

// Draws `view`, a child of `owner` placed at `area`, as far through one edge of its tray
// transition as `progress` says (0 at the edge, 1 at rest): faded and scaled about the edge's
// anchor. Nothing once it is fully transparent.
void snapshotTrayTransition(Gtk::Widget& owner, Gtk::Widget& view, const Gdk::Rectangle& area,
                            const TransitionEdge& edge, double progress, const Glib::RefPtr<Gtk::Snapshot>& snapshot);

}  // namespace velmo
