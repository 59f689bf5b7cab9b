/*
 * Draws an icon as a filled path blended between two geometries, from_ and to_, by an animator
 * that runs from 0 to 1. setGlyph chooses both ends and restarts the animator, whose ticks queue
 * redraws, and snapshot_vfunc reads the current blend. For a cross-fade, fading_ also holds the
 * outline being left.
 */
#include "app/design/morph_icon_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>

#include "app/design/desktop_motion.hpp"
#include "app/design/symbol_drawing.hpp"
#include "app/gtk/frame_animator.hpp"

namespace velmo {

// Starts at rest, with both ends equal and progress at 1. to_ copies from_, so from_ must stay
// declared before it.
MorphIconView::MorphIconView(MorphIcon icon)
    : Glib::ObjectBase("VelmoMorphIcon"),
      icon_(icon),
      from_(geometry(icon.glyph)),
      to_(from_),
      progress_(std::make_unique<FrameAnimator>(*this, 1.0, [this](double) { queue_draw(); })) {}

MorphIconView::~MorphIconView() = default;

void MorphIconView::setGlyph(MorphGlyph glyph) {
    if (glyph == icon_.glyph) return;
    const bool reduced = desktopReducesMotion();
    // Captured before anything changes, because it depends on from_, to_ and the current progress.
    const MorphGeometry shown = shownGeometry();
    icon_.glyph = glyph;
    const std::optional<Animation> animation = icon_.changeAnimation(reduced);
    fading_.reset();
    if (animation && MorphIcon::crossFades(reduced)) {
        fading_ = shown;
        // With both ends equal the new outline stays still and only its opacity changes.
        from_ = geometry(glyph);
    } else {
        from_ = animation ? shown : geometry(glyph);
    }
    to_ = geometry(glyph);
    // Restarted from the shown state, so a change mid-way carries on from where the strokes are.
    progress_->animate(0, std::nullopt);
    progress_->animate(1, animation);
    if (!progress_->isAnimating()) fading_.reset();
}

MorphGeometry MorphIconView::shownGeometry() const noexcept { return from_.interpolated(to_, progress_->value()); }

double MorphIconView::progress() const noexcept { return progress_->value(); }

bool MorphIconView::isAnimating() const noexcept { return progress_->isAnimating(); }

Gtk::SizeRequestMode MorphIconView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void MorphIconView::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                  int& naturalBaseline) const {
    // Rounds up so that a fractional size still fits: 16.5 asks for 17 pixels.
    minimum = natural = static_cast<int>(std::ceil(icon_.size));
    minimumBaseline = naturalBaseline = -1;
}

void MorphIconView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double size = icon_.size;
    const Rect frame{{(get_width() - size) / 2, (get_height() - size) / 2}, {size, size}};
    const double lineWidth = icon_.shape().lineWidth;
    const Gdk::RGBA color = get_style_context()->get_color();
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot->gobj(), &bounds);
    // Opacity varies only in a cross-fade: at progress 0.25 the old outline is drawn at 0.75 and
    // the new one at 0.25. A morph stays at 1 throughout.
    const double shown = progress_->isAnimating() && fading_ ? progress_->value() : 1;
    const auto fill = [&](const MorphGeometry& geometry, double opacity) {
        appendShapePath(cr, MorphIconShape{geometry, lineWidth}.path(frame));
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // The clamp keeps alpha valid if the progress passes 1, where 1 - shown turns negative.
        cairo_set_source_rgba(cr, color.get_red(), color.get_green(), color.get_blue(),
                              color.get_alpha() * std::clamp(opacity, 0.0, 1.0));
        cairo_fill(cr);
    };
    if (fading_ && progress_->isAnimating()) fill(*fading_, 1 - shown);
    fill(shownGeometry(), shown);
    cairo_destroy(cr);
}

}  // namespace velmo
