/*
 * Lays out and paints the frame that chips share: a horizontal box of parts is the single child,
 * and the rounded ground is drawn beneath it. Parts are borrowed from the caller, while the remove
 * button is owned here and kept last in the box. Adding parts and setting the button may come in
 * either order, since both take the old button out before they append.
 */
#include "app/composer/detail/composer_chip.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/composer/remove_button.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/button_look.hpp"

namespace velmo {

ComposerChipFrame::ComposerChipFrame(double height, double maxWidth, double radius)
    : Glib::ObjectBase("VelmoComposerChip"),
      height_(height),
      maxWidth_(maxWidth),
      radius_(radius),
      parts_(Gtk::Orientation::HORIZONTAL, 0) {
    parts_.set_valign(Gtk::Align::CENTER);
    parts_.set_margin_start(detail::kChipPadding);
    parts_.set_margin_end(detail::kChipPadding);
    set_halign(Gtk::Align::START);
    set_valign(Gtk::Align::CENTER);
    setChild(&parts_);
}

ComposerChipFrame::~ComposerChipFrame() {
    // The box does not own the parts, so they are unparented while it still exists; the child link
    // is then cut before the box member is destroyed.
    removeParts();
    setChild(nullptr);
}

void ComposerChipFrame::addPart(Gtk::Widget& part) {
    // The button comes out before the check for a first child; otherwise it would count as a
    // predecessor and give the first part a stray 4 points of margin.
    if (remove_) parts_.remove(*remove_);
    if (parts_.get_first_child() != nullptr) part.set_margin_start(detail::kChipSpacing);
    parts_.append(part);
    if (remove_) parts_.append(*remove_);
}

void ComposerChipFrame::removeParts() {
    while (Gtk::Widget* part = parts_.get_first_child()) parts_.remove(*part);
    remove_.reset();
}

void ComposerChipFrame::setRemoveButton(std::unique_ptr<RemoveButton> button) {
    if (remove_) parts_.remove(*remove_);
    remove_ = std::move(button);
    // The button's hit area reaches past its glyph's frame into the spacing and the padding.
    const auto inset = static_cast<int>(RemoveButtonLook::hitInset);
    if (remove_) {
        remove_->set_margin_start(detail::kChipSpacing - inset);
        parts_.append(*remove_);
    }
    parts_.set_margin_end(remove_ ? detail::kChipPaddingBeforeRemove - inset : detail::kChipPadding);
}

void ComposerChipFrame::setSpokenLabel(const std::string& label) {
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

void ComposerChipFrame::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                      int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // Lowering the minimum to the cap first keeps the clamp's bounds in order. With maxWidth
        // 240.5 the cap is 240, so a child asking for 60 to 300 reports 60 to 240.
        const auto cap = static_cast<int>(std::floor(maxWidth_));
        minimum = std::min(minimum, cap);
        natural = std::clamp(natural, minimum, cap);
        return;
    }
    // The set height is a floor: in a 32 point chip a child 20 high reports 32, one 40 high
    // reports 40.
    minimum = natural = std::max(natural, static_cast<int>(height_));
}

void ComposerChipFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
    const GdkRGBA ground = *tokenColor(ColorToken::fillQuiet).gobj();
    gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
    gtk_snapshot_append_color(snapshot->gobj(), &ground, &bounds);
    // Popped before the child is drawn, so the rounding cuts the ground and not the parts.
    gtk_snapshot_pop(snapshot->gobj());
    SingleChildWidget::snapshot_vfunc(snapshot);
}

}  // namespace velmo
