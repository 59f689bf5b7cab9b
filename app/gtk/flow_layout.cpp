/*
 * Lays its visible children out in rows from the left, starting a new row when the next child no
 * longer fits. Both the height measurement and the allocation get their positions from place, so
 * for one width they agree on where the rows break. Hidden children take neither room nor spacing.
 */
#include "app/gtk/flow_layout.hpp"

#include <algorithm>
#include <limits>

namespace velmo {

FlowLayout::FlowLayout(int spacing, int lineSpacing)
    : Glib::ObjectBase("VelmoFlowLayout"), spacing_(spacing), lineSpacing_(lineSpacing) {}

FlowLayout::~FlowLayout() {
    // children_ holds plain pointers, so an appended child must still exist here; GTK expects
    // children to be unparented before their parent is finalized.
    for (auto* child : children_) child->unparent();
}

void FlowLayout::append(Gtk::Widget& child) {
    child.set_parent(*this);
    children_.push_back(&child);
    queue_resize();
}

Gtk::SizeRequestMode FlowLayout::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

std::vector<FlowLayout::Placed> FlowLayout::place(int width) const {
    std::vector<Placed> placed;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (auto* child : children_) {
        if (!child->get_visible()) continue;
        int minimum = 0, natural = 0, ignored = 0;
        child->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        const int childWidth = std::max(minimum, std::min(natural, width));
        // x already includes the spacing. With width 100, spacing 10 and children of 40, 50 and
        // 30, the second ends at exactly 100 and stays, while the third would start at 110 and
        // wraps. Testing x > 0 keeps an overwide first child from leaving an empty row above it.
        if (x > 0 && x + childWidth > width) {
            x = 0;
            y += lineHeight + lineSpacing_;
            lineHeight = 0;
        }
        int minimumHeight = 0, naturalHeight = 0;
        child->measure(Gtk::Orientation::VERTICAL, childWidth, minimumHeight, naturalHeight, ignored, ignored);
        placed.push_back({child, Gtk::Allocation(x, y, childWidth, naturalHeight)});
        lineHeight = std::max(lineHeight, naturalHeight);
        x += childWidth + spacing_;
    }
    return placed;
}

void FlowLayout::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                               int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    minimum = natural = 0;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // At least its widest child; naturally everything on one line.
        int count = 0;
        for (auto* child : children_) {
            if (!child->get_visible()) continue;
            int childMinimum = 0, childNatural = 0, ignored = 0;
            child->measure(orientation, -1, childMinimum, childNatural, ignored, ignored);
            minimum = std::max(minimum, childMinimum);
            natural += childNatural + (count++ > 0 ? spacing_ : 0);
        }
        return;
    }
    // With no width given, one large enough to keep ordinary content on a single row.
    const int width = forSize < 0 ? std::numeric_limits<int>::max() / 2 : forSize;
    // The lowest edge may belong to an earlier child of the last row, so the bottoms are all
    // compared.
    for (const auto& [child, area] : place(width)) natural = std::max(natural, area.get_y() + area.get_height());
    minimum = natural;
}

void FlowLayout::size_allocate_vfunc(int width, int, int) {
    for (const auto& [child, area] : place(width)) child->size_allocate(area, -1);
}

}  // namespace velmo
