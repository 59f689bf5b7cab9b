/*
 * Combines pointer, pressed flag and sensitivity into one control state, and turns it into a press
 * scale, a focus ring and a signal. Changes to these inputs pass through one update step, which
 * retargets the scale, queues a redraw and emits when the state differs from the last one
 * published. The scale animator queues redraws of its own as it runs. Drawing then applies the
 * current scale to the child and the ring together.
 */
#include "app/design/control_surface.hpp"

#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/settings.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include "app/design/desktop_motion.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/design/focus_ring.hpp"

namespace velmo {

ControlSurface::ControlSurface(std::optional<PressSize> press, double width, std::optional<double> focusRadius)
    : Glib::ObjectBase("VelmoControlSurface"), press_(press), width_(width), focusRadius_(focusRadius) {
    scale_ = std::make_unique<FrameAnimator>(*this, 1.0, [this](double) { queue_draw(); });
    // Sets the baseline before any handler is connected, so the first update emits only if
    // something differs from the state at construction.
    published_ = state();

    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect([this](double, double) { setHovered(true); });
    motion->signal_leave().connect([this] { setHovered(false); });
    add_controller(motion);

    // Sensitivity and focus arrive as state flags; the window's keyboard-focus look as its own
    // property, watched while the surface is in a window.
    signal_state_flags_changed().connect([this](Gtk::StateFlags) { update(std::nullopt); });
    signal_map().connect([this] { watchWindow(); });
    signal_unmap().connect([this] { windowFocusVisible_.disconnect(); });
}

ControlSurface::~ControlSurface() { windowFocusVisible_.disconnect(); }

void ControlSurface::setPressed(bool pressed) {
    if (isPressed_ == pressed) return;
    isPressed_ = pressed;
    update(std::nullopt);
}

void ControlSurface::configure(std::optional<PressSize> press, double width, std::optional<double> focusRadius) {
    if (press == press_ && width == width_ && focusRadius == focusRadius_) return;
    press_ = press;
    width_ = width;
    focusRadius_ = focusRadius;
    // A control that loses its press size mid-press goes back to full size.
    if (!press_) scale_->animate(1, std::nullopt);
    update(std::nullopt);
}

void ControlSurface::setHovered(bool hovered) {
    if (isHovered_ == hovered) return;
    isHovered_ = hovered;
    update(ControlState::hoverAnimation(hovered));
}

// GTK's is_sensitive also takes the ancestors into account, so disabling a parent disables the
// surface.
ControlState ControlSurface::state() const { return ControlState{isHovered_, isPressed_, is_sensitive()}; }

void ControlSurface::update(const std::optional<Animation>& animation) {
    const ControlState now = state();
    const PressScale press{now, press_, width_, reducesMotion()};
    // Compares with the target and not the shown value, so an update in the middle of a spring,
    // such as a hover change, does not restart it.
    if (press_ && press.scale() != scale_->target()) scale_->animate(press.scale(), press.animation());
    // Comes before the early return because focus changes alter the ring without altering the
    // state.
    queue_draw();
    if (now == published_) return;
    // Stored before emitting, so a handler that causes another update is compared with the new
    // state.
    published_ = now;
    stateChanged_.emit(now, animation);
}

void ControlSurface::watchWindow() {
    // The surface may be mapped again in another window, so the earlier window's connection goes
    // first.
    windowFocusVisible_.disconnect();
    if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) {
        windowFocusVisible_ = window->property_focus_visible().signal_changed().connect([this] { queue_draw(); });
    }
}

bool ControlSurface::reducesMotion() const { return desktopReducesMotion(); }

bool ControlSurface::hasKeyboardFocus() const {
    const auto* window = dynamic_cast<const Gtk::Window*>(get_root());
    if (window == nullptr || !window->get_focus_visible()) return false;
    // Focus inside the surface counts as well, which lets a focused child, such as a button, bring
    // up the ring.
    return (get_state_flags() & (Gtk::StateFlags::FOCUSED | Gtk::StateFlags::FOCUS_WITHIN)) != Gtk::StateFlags::NORMAL;
}

bool ControlSurface::showsFocusRing() const {
    return FocusRing::forSurface(focusRadius_, hasKeyboardFocus()).outline().has_value();
}

double ControlSurface::shownScale() const noexcept { return scale_->value(); }

double ControlSurface::targetScale() const noexcept { return scale_->target(); }

// The walk starts at the widget itself and stops at the first surface, so with nested surfaces the
// innermost wins; null means there is none.
ControlSurface* ControlSurface::enclosing(Gtk::Widget& widget) noexcept {
    for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
        if (auto* surface = dynamic_cast<ControlSurface*>(at)) return surface;
    }
    return nullptr;
}

void ControlSurface::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const auto width = static_cast<float>(get_width());
    const auto height = static_cast<float>(get_height());
    const auto scale = static_cast<float>(scale_->value());
    GtkSnapshot* raw = snapshot->gobj();
    // The ring is part of what shrinks, concentric with the control at every scale.
    gtk_snapshot_save(raw);
    // Scales about the centre by moving it to the origin and back. At width 200 and scale 0.985
    // the left edge lands at 100 - 98.5 = 1.5 and the right one at 198.5.
    if (scale != 1.0f) {
        const graphene_point_t centre{width / 2, height / 2};
        const graphene_point_t back{-width / 2, -height / 2};
        gtk_snapshot_translate(raw, &centre);
        gtk_snapshot_scale(raw, scale, scale);
        gtk_snapshot_translate(raw, &back);
    }
    if (child() != nullptr) snapshot_child(*child(), snapshot);
    // Drawn after the child, so the ring lies on top, and before the restore, so it shares the
    // child's scale.
    focusRing(snapshot, width, height, FocusRing::forSurface(focusRadius_, hasKeyboardFocus()));
    gtk_snapshot_restore(raw);
}

}  // namespace velmo
