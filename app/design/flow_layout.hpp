#pragma once
#include <gtkmm/layoutmanager.h>
#include <gtkmm/widget.h>

#include <vector>

#include "ui/trays/flow_geometry.hpp"

namespace velmo {

// Lays the children of any widget out as a wrapping flow (`FlowGeometry`): left to right at their
// ideal widths, `spacing` apart, a new line `lineSpacing` below when the next does not fit, each
// line as tall as its tallest child with its children centred on its middle. A child wider than
// the line gets a line of its own at the line's width. Every pass measures each child once, a
// second time only when it is wider than the line, and keeps nothing. Hidden children take no
// room. Main thread only.
// Not a `Gtk::FlowBox`: a flow box puts the same number of children on every line, in columns as
// wide as their widest child, and wraps each in a focusable, selectable `GtkFlowBoxChild`; chips
// and addresses here run at their own widths like words.
class FlowLayout final : public Gtk::LayoutManager {
public:
    [[nodiscard]] static Glib::RefPtr<FlowLayout> create(double spacing, double lineSpacing);

    [[nodiscard]] const FlowGeometry& geometry() const noexcept { return geometry_; }

protected:
    FlowLayout(double spacing, double lineSpacing);
    Gtk::SizeRequestMode get_request_mode_vfunc(const Gtk::Widget& widget) const override;
    void measure_vfunc(const Gtk::Widget& widget, Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void allocate_vfunc(const Gtk::Widget& widget, int width, int height, int baseline) override;

private:
    FlowGeometry geometry_;
};

// A plain container laid out by a `FlowLayout`. The children stay their owner's and must outlive
// the container (or be taken out first). Main thread only.
class FlowContainer : public Gtk::Widget {
public:
    FlowContainer(double spacing, double lineSpacing);
    ~FlowContainer() override;
    FlowContainer(const FlowContainer&) = delete;
    FlowContainer& operator=(const FlowContainer&) = delete;

    void append(Gtk::Widget& child);
    // Before a child it holds, else at the end; a child that stays keeps its keyboard focus.
    void insertBefore(Gtk::Widget& child, Gtk::Widget& sibling);
    void remove(Gtk::Widget& child);
    [[nodiscard]] const std::vector<Gtk::Widget*>& children() const noexcept { return children_; }

private:
    std::vector<Gtk::Widget*> children_;
};

}  // namespace velmo
