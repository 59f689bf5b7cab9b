/*
 * Holds the text as a Pango layout and cross-fades between two layouts when it changes. setText
 * keeps the old layout, builds the new one and restarts an animator from 0 to 1, whose ticks queue
 * redraws; snapshot_vfunc draws both until it stops.
 */
#include "app/design/morphing_text_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/gtk/frame_animator.hpp"

namespace velmo {

MorphingTextView::MorphingTextView(std::string text)
    : Glib::ObjectBase("VelmoMorphingText"),
      value_{std::move(text)},
      layout_(create_pango_layout(value_.text)),
      fade_(std::make_unique<FrameAnimator>(*this, 1.0, [this](double) { queue_draw(); })) {}

MorphingTextView::~MorphingTextView() = default;

void MorphingTextView::setText(std::string text) {
    // Asked while value_ still holds the old text, which is overwritten below.
    const std::optional<Animation> animation = value_.changeAnimation(text, desktopReducesMotion());
    if (text == value_.text) return;
    previous_ = layout_;
    value_.text = std::move(text);
    layout_ = create_pango_layout(value_.text);
    // Measuring uses the new layout alone, so the requested size changes at once and does not
    // follow the fade.
    queue_resize();
    fade_->animate(0, std::nullopt);
    fade_->animate(1, animation);
    if (!fade_->isAnimating()) previous_.reset();
}

bool MorphingTextView::isAnimating() const noexcept { return fade_->isAnimating(); }

void MorphingTextView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                     int& naturalBaseline) const {
    int width = 0;
    int height = 0;
    layout_->get_pixel_size(width, height);
    minimum = natural = orientation == Gtk::Orientation::HORIZONTAL ? width : height;
    minimumBaseline = naturalBaseline = -1;
}

void MorphingTextView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const Gdk::RGBA color = get_style_context()->get_color();
    const bool fading = previous_ && fade_->isAnimating();
    const double shown = fading ? std::clamp(fade_->value(), 0.0, 1.0) : 1;
    const auto draw = [&](const Glib::RefPtr<Pango::Layout>& layout, double opacity) {
        // Fades a copy, so the second draw starts from the unfaded colour. The colour's own alpha
        // still counts: 0.8 at opacity 0.5 gives 0.4.
        GdkRGBA faded = *color.gobj();
        faded.alpha *= static_cast<float>(opacity);
        gtk_snapshot_append_layout(snapshot->gobj(), layout->gobj(), &faded);
    };
    if (fading) draw(previous_, 1 - shown);
    draw(layout_, shown);
}

}  // namespace velmo
