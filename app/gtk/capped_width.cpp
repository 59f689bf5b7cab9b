/*
 * The height measured for a width and the later allocation both take the child's width from
 * childWidth, so for one width the child is laid out as it was measured. A missing or hidden child
 * measures as zero and is not allocated.
 */
#include "app/gtk/capped_width.hpp"

#include <algorithm>
#include <cmath>

namespace velmo {

CappedWidth::CappedWidth(double cap, Placement placement) : cap_(cap), placement_(placement) {}

Gtk::SizeRequestMode CappedWidth::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

int CappedWidth::childWidth(int available) const {
    Gtk::Widget* content = child();
    if (content == nullptr || !content->get_visible()) return 0;
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    content->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    // Rounded down so that a fractional cap is not overstepped: 600.5 allows 600.
    const int cap = static_cast<int>(std::floor(cap_));
    const int wanted = available < 0 ? natural : available;
    const int least = holdsNatural_ ? std::max(minimum, std::min(natural, cap)) : minimum;
    // The lower bound is applied last and so beats both the cap and the space: with a cap of 600
    // and 800 available the child gets 600, but 650 if that is its minimum.
    return std::max(least, std::min(wanted, cap));
}

void CappedWidth::setHoldsNaturalWidth(bool holds) {
    if (holdsNatural_ == holds) return;
    holdsNatural_ = holds;
    queue_resize();
}

void CappedWidth::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                int& minimumBaseline, int& naturalBaseline) const {
    minimum = natural = 0;
    minimumBaseline = naturalBaseline = -1;
    Gtk::Widget* content = child();
    if (content == nullptr || !content->get_visible()) return;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        int ignored = 0;
        content->measure(orientation, -1, minimum, natural, ignored, ignored);
        natural = std::max(minimum, std::min(natural, static_cast<int>(std::floor(cap_))));
        // A parent that respects this minimum leaves room for the width childWidth then insists
        // on.
        if (holdsNatural_) minimum = natural;
        return;
    }
    content->measure(orientation, childWidth(forSize), minimum, natural, minimumBaseline, naturalBaseline);
}

void CappedWidth::size_allocate_vfunc(int width, int height, int baseline) {
    Gtk::Widget* content = child();
    if (content == nullptr || !content->get_visible()) return;
    const int inner = childWidth(width);
    // A child of 600 in a width of 1000 starts at 200.
    const int x = placement_ == Placement::centred ? (width - inner) / 2 : 0;
    content->size_allocate(Gtk::Allocation(x, 0, inner, height), baseline);
}

}  // namespace velmo
