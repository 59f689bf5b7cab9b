#pragma once
#include <gtkmm/scrolledwindow.h>

namespace velmo {

// A row of chips wider than its room, scrolled sideways and never up and down: no scroll bars
// (the row is chrome, not a document), as tall as the row, and every chip reachable. A sideways
// wheel, Shift with the wheel or a touchpad scrolls it as GTK does; a plain wheel over it scrolls
// it sideways too, since a mouse without a sideways wheel could not reach the chips past the edge
// otherwise; and a chip the keyboard focuses is scrolled into view. The row is its owner's and
// must outlive the strip. A screen reader meets the strip as a scroll pane of its own, so it is
// named as its row is. Main thread only.
class SidewaysStrip : public Gtk::ScrolledWindow {
public:
    SidewaysStrip(Gtk::Widget& row, const char* name);
    ~SidewaysStrip() override;
    SidewaysStrip(const SidewaysStrip&) = delete;
    SidewaysStrip& operator=(const SidewaysStrip&) = delete;

    // How far the row is scrolled from its leading edge, in points.
    [[nodiscard]] double offset() const;
};

}  // namespace velmo
