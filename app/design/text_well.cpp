/*
 * Draws a rounded ground, the field on top of it and a focus ring last. The ring follows the
 * widget's focus flags unless setRingShown supplies a value, and a change in either queues a
 * redraw, which asks showsRing again.
 */
#include "app/design/text_well.hpp"

#include <gtkmm/snapshot.h>

#include "app/design/focus_ring_drawing.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/focus_ring.hpp"

namespace velmo {

TextWell::TextWell(Gtk::Widget& field, double radius) : Glib::ObjectBase("VelmoTextWell"), radius_(radius) {
    setChild(&field);
    // Focus moves without any change of size, so nothing else here would ask for a new drawing.
    signal_state_flags_changed().connect([this](Gtk::StateFlags) { queue_draw(); });
}

TextWell::~TextWell() = default;

bool TextWell::isFocused() const {
    // FOCUS_WITHIN covers focus held by a descendant, such as the inner text widget of an entry.
    return (get_state_flags() & (Gtk::StateFlags::FOCUSED | Gtk::StateFlags::FOCUS_WITHIN)) != Gtk::StateFlags::NORMAL;
}

void TextWell::setRingShown(std::optional<bool> shown) {
    if (ringShown_ == shown) return;
    ringShown_ = shown;
    queue_draw();
}

// A set flag wins in both directions: false hides the ring even while the field has focus.
bool TextWell::showsRing() const { return ringShown_.value_or(isFocused()); }

void TextWell::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    GtkSnapshot* raw = snapshot->gobj();
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
    const GdkRGBA ground = *tokenColor(ColorToken::surfaceField).gobj();
    gtk_snapshot_push_rounded_clip(raw, &shape);
    gtk_snapshot_append_color(raw, &ground, &bounds);
    // The clip ends before the field and ring are drawn, so the rounded shape cuts the ground
    // alone.
    gtk_snapshot_pop(raw);
    if (child() != nullptr) snapshot_child(*child(), snapshot);
    focusRing(snapshot, get_width(), get_height(), FocusRing{radius_, showsRing(), false});
}

}  // namespace velmo
