/*
 * Cross-fades two labels laid over each other. A change copies the shown text to the leaving
 * label, puts the new text in the shown one and runs a single fade value from 0 to 1 that drives
 * both opacities.
 */
#include "app/trays/rolling_text.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/gtk/frame_animator.hpp"

namespace velmo {

RollingText::RollingText(const std::string& text)
    : Glib::ObjectBase("VelmoRollingText"),
      shown_(text),
      leaving_(""),
      fade_(std::make_unique<FrameAnimator>(*this, 1.0, [this](double value) {
          // Clamped because an animation may overshoot: 1.04 counts as 1, which gives the leaving
          // label opacity 0 and hides it.
          const double shown = std::clamp(value, 0.0, 1.0);
          shown_.set_opacity(shown);
          leaving_.set_opacity(1 - shown);
          if (shown >= 1) leaving_.set_visible(false);
      })) {
    // The leaving label is parented first, so the shown one is drawn over it.
    for (Gtk::Label* label : {&leaving_, &shown_}) {
        label->set_single_line_mode(true);
        label->set_xalign(0);
        label->set_parent(*this);
    }
    leaving_.set_visible(false);
    gtk_accessible_update_state(GTK_ACCESSIBLE(leaving_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

RollingText::~RollingText() {
    leaving_.unparent();
    shown_.unparent();
}

void RollingText::setText(const std::string& text, const std::optional<Animation>& animation) {
    if (shown_.get_text().raw() == text) return;
    // The old text must be copied before it is overwritten. A change in mid-roll starts again from
    // the text shown last, and the one still fading out is dropped.
    leaving_.set_text(shown_.get_text());
    shown_.set_text(text);
    leaving_.set_visible(animation.has_value());
    // Jumps to 0 first, so each roll runs its full course; without an animation the next call
    // jumps straight to 1.
    fade_->animate(0, std::nullopt);
    fade_->animate(1, animation);
}

bool RollingText::isRolling() const noexcept { return fade_->isAnimating(); }

Gtk::SizeRequestMode RollingText::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void RollingText::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                int& minimumBaseline, int& naturalBaseline) const {
    shown_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
}

void RollingText::size_allocate_vfunc(int width, int height, int baseline) {
    const Gtk::Allocation all(0, 0, width, height);
    shown_.size_allocate(all, baseline);
    // Both labels get the same box and baseline, so the texts overlap exactly. A hidden label
    // needs no allocation.
    if (leaving_.get_visible()) leaving_.size_allocate(all, baseline);
}

}  // namespace velmo
