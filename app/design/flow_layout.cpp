#include "app/design/flow_layout.hpp"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// Whether the child shows anything: an empty slot (a box whose chips are all hidden) is no item
// of a line, or the gap beside it would start the first line further in than the others.
bool showsSomething(const Gtk::Widget& child) {
    int minimum = 0, natural = 0, ignored = 0;
    child.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    return natural > 0;
}

std::vector<Gtk::Widget*> laidOutChildren(const Gtk::Widget& widget) {
    std::vector<Gtk::Widget*> children;
    for (auto* child = const_cast<Gtk::Widget&>(widget).get_first_child(); child != nullptr;
         child = child->get_next_sibling()) {
        if (child->should_layout() && showsSomething(*child)) children.push_back(child);
    }
    return children;
}

// A child's ideal size is its natural width and its natural height there; at a proposed width it
// takes that width (never below its minimum) and the height it needs for it.
FlowGeometry::Measure measureFlowChildren(const std::vector<Gtk::Widget*>& children) {
    return [&children](std::size_t index, std::optional<double> proposedWidth) {
        Gtk::Widget& child = *children[index];
        int minimum = 0, natural = 0, ignored = 0;
        child.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        int width = natural;
        if (proposedWidth) width = std::max(minimum, std::min(natural, static_cast<int>(std::floor(*proposedWidth))));
        int minimumHeight = 0, naturalHeight = 0;
        child.measure(Gtk::Orientation::VERTICAL, width, minimumHeight, naturalHeight, ignored, ignored);
        return Size{static_cast<double>(width), static_cast<double>(naturalHeight)};
    };
}

}  // namespace

Glib::RefPtr<FlowLayout> FlowLayout::create(double spacing, double lineSpacing) {
    return Glib::make_refptr_for_instance<FlowLayout>(new FlowLayout(spacing, lineSpacing));
}

FlowLayout::FlowLayout(double spacing, double lineSpacing)
    : Glib::ObjectBase("VelmoFlowLayout"), geometry_{spacing, lineSpacing} {}

Gtk::SizeRequestMode FlowLayout::get_request_mode_vfunc(const Gtk::Widget&) const {
    return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void FlowLayout::measure_vfunc(const Gtk::Widget& widget, Gtk::Orientation orientation, int forSize, int& minimum,
                               int& natural, int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    minimum = natural = 0;
    const auto children = laidOutChildren(widget);
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // Never narrower than its widest child can be; naturally everything on one line.
        for (auto* child : children) {
            int childMinimum = 0, childNatural = 0, ignored = 0;
            child->measure(orientation, -1, childMinimum, childNatural, ignored, ignored);
            minimum = std::max(minimum, childMinimum);
        }
        const auto size = geometry_.sizeThatFits(children.size(), std::nullopt, measureFlowChildren(children));
        natural = std::max(minimum, static_cast<int>(std::ceil(size.width)));
        return;
    }
    std::optional<double> width;
    if (forSize >= 0) width = forSize;
    const auto size = geometry_.sizeThatFits(children.size(), width, measureFlowChildren(children));
    minimum = natural = static_cast<int>(std::ceil(size.height));
}

void FlowLayout::allocate_vfunc(const Gtk::Widget& widget, int width, int height, int) {
    const auto children = laidOutChildren(widget);
    // An empty child still takes an allocation, of no size, as the toolkit asks of every shown child.
    for (auto* child = const_cast<Gtk::Widget&>(widget).get_first_child(); child != nullptr;
         child = child->get_next_sibling()) {
        if (child->should_layout() && std::find(children.begin(), children.end(), child) == children.end()) {
            child->size_allocate(Gtk::Allocation(0, 0, 0, 0), -1);
        }
    }
    const auto placements = geometry_.place(children.size(), Rect{{0, 0}, {double(width), double(height)}},
                                            measureFlowChildren(children));
    for (std::size_t index = 0; index < children.size(); ++index) {
        const auto& placed = placements[index];
        children[index]->size_allocate(
            Gtk::Allocation(static_cast<int>(std::floor(placed.origin.x)), static_cast<int>(std::floor(placed.origin.y)),
                            static_cast<int>(placed.proposed.width), static_cast<int>(placed.proposed.height)),
            -1);
    }
}

FlowContainer::FlowContainer(double spacing, double lineSpacing) : Glib::ObjectBase("VelmoFlowContainer") {
    set_layout_manager(FlowLayout::create(spacing, lineSpacing));
}

FlowContainer::~FlowContainer() {
    for (auto* child : children_) child->unparent();
}

void FlowContainer::append(Gtk::Widget& child) {
    child.set_parent(*this);
    children_.push_back(&child);
}

void FlowContainer::insertBefore(Gtk::Widget& child, Gtk::Widget& sibling) {
    const auto found = std::find(children_.begin(), children_.end(), &sibling);
    if (found == children_.end()) {
        append(child);
        return;
    }
    child.insert_before(*this, sibling);
    children_.insert(found, &child);
}

void FlowContainer::remove(Gtk::Widget& child) {
    const auto found = std::find(children_.begin(), children_.end(), &child);
    if (found == children_.end()) return;
    child.unparent();
    children_.erase(found);
}

}  // namespace velmo
