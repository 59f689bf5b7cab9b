/*
 * Feeds callbacks with the state a widget should look by, either from the enclosing surface or
 * from its own pointer tracking. The state reader finds its surface by walking up the parents,
 * subscribes to it, and searches again when the widget's parent changes or it is mapped. The hover
 * reader combines pointer crossings with sensitivity and reports changes of the result. Both hold
 * the widget by reference, so it must outlive them.
 */
#include "app/design/control_state_reader.hpp"

#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/widget.h>

#include <utility>

#include "app/design/control_surface.hpp"

namespace velmo {

ControlStateReader::ControlStateReader(Gtk::Widget& widget, Content content)
    : widget_(widget), content_(std::move(content)) {
    parentChanged_ = widget_.property_parent().signal_changed().connect([this] { attach(); });
    // A widget put into a surface after its parent was set learns of it when it is shown.
    mapped_ = widget_.signal_map().connect([this] { attach(); });
    connectTo(ControlSurface::enclosing(widget_));
    content_(state(), std::nullopt);
}

// The handlers capture `this`, so they must be cut before the reader goes.
ControlStateReader::~ControlStateReader() {
    stateChanged_.disconnect();
    parentChanged_.disconnect();
    mapped_.disconnect();
}

ControlState ControlStateReader::state() const { return surface_ != nullptr ? surface_->state() : ControlState{}; }

void ControlStateReader::attach() {
    ControlSurface* surface = ControlSurface::enclosing(widget_);
    // Mapping again inside the same surface ends here, so the content gets no repeated call.
    if (surface == surface_) return;
    connectTo(surface);
    content_(state(), std::nullopt);
}

void ControlStateReader::connectTo(ControlSurface* surface) {
    // Dropping the old connection first keeps a reader from hearing two surfaces after a move.
    stateChanged_.disconnect();
    surface_ = surface;
    if (surface_ != nullptr) {
        stateChanged_ = surface_->signalStateChanged().connect(
            [this](const ControlState& state, const std::optional<Animation>& animation) { content_(state, animation); });
    }
}

HoverReader::HoverReader(Gtk::Widget& widget, Content content) : widget_(widget), content_(std::move(content)) {
    motion_ = Gtk::EventControllerMotion::create();
    motion_->signal_enter().connect([this](double, double) {
        pointerInside_ = true;
        update();
    });
    motion_->signal_leave().connect([this] {
        pointerInside_ = false;
        update();
    });
    widget_.add_controller(motion_);
    stateFlags_ = widget_.signal_state_flags_changed().connect([this](Gtk::StateFlags) { update(); });
    content_(false, std::nullopt);
}

HoverReader::~HoverReader() {
    stateFlags_.disconnect();
    widget_.remove_controller(motion_);
}

bool HoverReader::isHovered() const { return pointerInside_ && widget_.is_sensitive(); }

void HoverReader::update() {
    const bool hovered = isHovered();
    // A pointer leaving a disabled widget changes nothing shown: hover was already false, so no
    // second fade starts.
    if (hovered == shown_) return;
    shown_ = hovered;
    content_(hovered, ControlState::hoverAnimation(hovered));
}

}  // namespace velmo
