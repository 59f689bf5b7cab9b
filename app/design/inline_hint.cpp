/*
 * Wraps one control in a widget that hangs a shortcut label beside it. Pointer, focus, forced and
 * enabled changes meet in update(), which asks InlineHintPlacement whether to show and passes the
 * answer to show(); setShown() enters there directly. show() creates, relabels or drops the label,
 * and placeLabel() picks its parent: the HoverHintHost found above while the source is mapped,
 * otherwise the source itself. host_ records that choice, so a change of host detaches from the
 * old one before attaching to the new.
 */
#include "app/design/inline_hint.hpp"

#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/eventcontrollermotion.h>

#include "app/design/hover_hint.hpp"
#include "app/gtk/wrapper_role.hpp"

namespace velmo {

InlineHintSource::InlineHintSource(Gtk::Widget& content, InlineHintLabel label, InlineHintEdge edge, bool isForced,
                                   bool isEnabled, std::function<void()> onHover)
    : content_(content),
      text_(std::move(label)),
      edge_(edge),
      isForced_(isForced),
      isEnabled_(isEnabled),
      onHover_(std::move(onHover)),
      motion_(Gtk::EventControllerMotion::create()),
      focus_(Gtk::EventControllerFocus::create()) {
    hearThroughContent(*this);
    content_.set_parent(*this);
    motion_->signal_enter().connect([this](double, double) {
        isHovered_ = true;
        if (onHover_) onHover_();
        update();
    });
    motion_->signal_leave().connect([this] {
        isHovered_ = false;
        update();
    });
    // The controller sits on the wrapper while focus lands on the content inside it, so
    // contains-focus is watched, which also covers descendants; is-focus would stay false.
    focus_->property_contains_focus().signal_changed().connect([this] {
        isFocused_ = focus_->contains_focus();
        update();
    });
    add_controller(motion_);
    add_controller(focus_);
    // A forced hint gets its label already here. The source is not mapped yet, so the label starts
    // as its own child and moves to a host in on_map().
    update();
}

InlineHintSource::InlineHintSource(Gtk::Widget& content, InlineHintEdge edge) : content_(content), edge_(edge) {
    hearThroughContent(*this);
    content_.set_parent(*this);
}

InlineHintSource::~InlineHintSource() {
    // The host is left first, while the label it draws still exists. content_ is a borrowed
    // reference, so it must outlive this object and is only unparented here, because GTK expects a
    // widget to have no children left when it is finalized.
    if (host_ != nullptr) host_->detachInline(*this);
    if (label_) label_->unparent();
    content_.unparent();
}

void InlineHintSource::setForced(bool isForced) {
    isForced_ = isForced;
    update();
}

void InlineHintSource::setEnabled(bool isEnabled) {
    isEnabled_ = isEnabled;
    update();
}

void InlineHintSource::setLabel(InlineHintLabel label) {
    if (label == text_) return;
    text_ = std::move(label);
    // While hidden this only keeps the new text for the next showing, as show() returns early.
    update();
}

void InlineHintSource::setShown(bool isShown, const std::function<InlineHintLabel()>& label) { show(isShown, label); }

void InlineHintSource::update() {
    show(InlineHintPlacement::isShown(isForced_, isEnabled_, isHovered_, isFocused_), [this] { return text_; });
}

void InlineHintSource::show(bool isShown, const std::function<InlineHintLabel()>& label) {
    if (!isShown) {
        if (label_) {
            if (host_ != nullptr) host_->detachInline(*this);
            host_ = nullptr;
            label_->unparent();
            label_.reset();
            queue_allocate();
        }
        return;
    }
    // Asked for only past the early return above, so a hidden hint never runs the caller's
    // function.
    const HintLabel shown = label().hintLabel();
    if (label_) {
        label_->setLabel(shown);
    } else {
        label_ = std::make_unique<HintLabelView>(shown);
    }
    placeLabel();
}

void InlineHintSource::placeLabel() {
    if (!label_) return;
    // Only a shown control lends its label to the host: the host would draw it even where the
    // control is hidden.
    HoverHintHost* host = get_mapped() ? HoverHintHost::above(*this) : nullptr;
    if (host != host_) {
        if (host_ != nullptr) host_->detachInline(*this);
        host_ = host;
        if (host_ != nullptr) {
            // The label may still be a child of this source from before mapping, and GTK refuses a
            // second parent.
            if (label_->get_parent() != nullptr) label_->unparent();
            host_->attachInline(*this);
        }
    }
    if (host_ == nullptr && label_->get_parent() == nullptr) {
        // After the content, so it is drawn over it.
        label_->set_parent(*this);
    }
    // The label is not part of measure_vfunc(), so a new text needs no new size request, just a
    // new allocation by whichever widget positions it.
    if (host_ != nullptr) {
        host_->queue_allocate();
    } else {
        queue_allocate();
    }
}

void InlineHintSource::leaveHost() {
    if (host_ == nullptr) return;
    host_->detachInline(*this);
    host_ = nullptr;
    if (label_) label_->set_parent(*this);
}

void InlineHintSource::on_map() {
    // The base call comes first because it sets the mapped flag that placeLabel() tests before
    // looking for a host.
    Gtk::Widget::on_map();
    placeLabel();
}

void InlineHintSource::on_unmap() {
    Gtk::Widget::on_unmap();
    // Takes the label back as a child, so it disappears with the control; label_ survives and
    // on_map() lends it out again.
    leaveHost();
}

Gtk::SizeRequestMode InlineHintSource::get_request_mode_vfunc() const { return content_.get_request_mode(); }

void InlineHintSource::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                     int& minimumBaseline, int& naturalBaseline) const {
    // The label takes no room: it hangs outside the control.
    content_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
}

void InlineHintSource::size_allocate_vfunc(int width, int height, int baseline) {
    content_.size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    // A label in the host is placed by the host.
    if (!label_ || host_ != nullptr) return;
    const int labelWidth = label_->naturalWidth();
    const Point origin =
        InlineHintPlacement::origin(edge_, Size{static_cast<double>(width), static_cast<double>(height)},
                                    Size{static_cast<double>(labelWidth), HintLabel::height});
    // The casts cut toward zero, so an origin at -20.5 lands on -20. Negative positions are fine
    // here, and -1 means no baseline.
    label_->size_allocate(Gtk::Allocation(static_cast<int>(origin.x), static_cast<int>(origin.y), labelWidth,
                                          static_cast<int>(HintLabel::height)),
                          -1);
}

}  // namespace velmo
