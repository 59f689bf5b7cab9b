#include "app/design/text_well.hpp"

#include <gtkmm/snapshot.h>

#include "app/design/focus_ring_drawing.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/focus_ring.hpp"

namespace velmo {

TextWell::TextWell(Gtk::Widget& field, double radius) : Glib::ObjectBase("VelmoTextWell"), radius_(radius) {
    setField(&field);
    signal_state_flags_changed().connect([this](Gtk::StateFlags) { queue_draw(); });
}

TextWell::~TextWell() { setField(nullptr); }

void TextWell::setField(Gtk::Widget* field) {
    if (field_ == field) return;
    if (field_ != nullptr) field_->unparent();
    field_ = field;
    if (field_ != nullptr) field_->set_parent(*this);
}

bool TextWell::isFocused() const {
    return (get_state_flags() & (Gtk::StateFlags::FOCUSED | Gtk::StateFlags::FOCUS_WITHIN)) != Gtk::StateFlags::NORMAL;
}

Gtk::SizeRequestMode TextWell::get_request_mode_vfunc() const {
    return field_ != nullptr ? field_->get_request_mode() : Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void TextWell::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                             int& minimumBaseline, int& naturalBaseline) const {
    minimum = natural = 0;
    minimumBaseline = naturalBaseline = -1;
    if (field_ != nullptr && field_->get_visible()) {
        field_->measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    }
}

void TextWell::size_allocate_vfunc(int width, int height, int baseline) {
    if (field_ != nullptr && field_->get_visible()) field_->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
}

void TextWell::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    GtkSnapshot* raw = snapshot->gobj();
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
    const GdkRGBA ground = *tokenColor(ColorToken::surfaceField).gobj();
    gtk_snapshot_push_rounded_clip(raw, &shape);
    gtk_snapshot_append_color(raw, &ground, &bounds);
    gtk_snapshot_pop(raw);
    if (field_ != nullptr) snapshot_child(*field_, snapshot);
    focusRing(snapshot, get_width(), get_height(), FocusRing{radius_, isFocused(), false});
}

}  // namespace velmo
