#include "app/gtk/single_child_widget.hpp"

#include "app/gtk/wrapper_role.hpp"

namespace velmo {

SingleChildWidget::SingleChildWidget() {
    hearThroughContent(*this);
    // A managed widget whose parent goes is disposed before its C++ part: the child leaves then,
    // or the widget would be finalized with it still attached.
    signal_destroy().connect([this] {
        if (child_ == nullptr) return;
        child_->unparent();
        child_ = nullptr;
    });
}

SingleChildWidget::~SingleChildWidget() {
    // No hook here: the derived part is gone already.
    if (child_ != nullptr) child_->unparent();
}

void SingleChildWidget::setChild(Gtk::Widget* child) {
    if (child_ == child) return;
    if (child_ != nullptr) {
        childRemoved(*child_);
        child_->unparent();
    }
    child_ = child;
    if (child_ != nullptr) {
        childAdded(*child_);
        child_->set_parent(*this);
    }
}

Gtk::SizeRequestMode SingleChildWidget::get_request_mode_vfunc() const {
    return child_ != nullptr ? child_->get_request_mode() : Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void SingleChildWidget::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                      int& minimumBaseline, int& naturalBaseline) const {
    minimum = natural = 0;
    minimumBaseline = naturalBaseline = -1;
    if (child_ != nullptr && child_->get_visible()) {
        child_->measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    }
}

void SingleChildWidget::size_allocate_vfunc(int width, int height, int baseline) {
    if (child_ != nullptr && child_->get_visible()) child_->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
}

}  // namespace velmo
