/*
 * Draws a short key text centred in a small cap. The Pango layout is shared by measuring and
 * drawing: measure_vfunc() turns its pixel size into a cap size through KeyHintLook, and
 * snapshot_vfunc() paints the ground, if the style has one, and then the text. setKey() must
 * therefore change key_ and the layout together.
 */
#include "app/design/key_hint.hpp"

#include <gtkmm/snapshot.h>
#include <pangomm/layout.h>

#include <cmath>
#include <utility>

#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

KeyHint::KeyHint(std::string key, Style style)
    : Glib::ObjectBase("VelmoKeyHint"), key_(std::move(key)), style_(style) {
    layout_ = create_pango_layout(key_);
    layout_->set_font_description(fontDescription(TextStyle::keyHint));
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

KeyHint::~KeyHint() = default;

void KeyHint::setKey(std::string key) {
    if (key == key_) return;
    key_ = std::move(key);
    layout_->set_text(key_);
    // A resize rather than a redraw, since another text can change the cap's width; an equal key
    // returned above without a new layout pass.
    queue_resize();
}

Gtk::SizeRequestMode KeyHint::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void KeyHint::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                            int& naturalBaseline) const {
    int textWidth = 0;
    int textHeight = 0;
    // An empty text still measures a line's height, which the 18-point minimum covers.
    if (!key_.empty()) layout_->get_pixel_size(textWidth, textHeight);
    const Size cap = KeyHintLook::capSize(Size{static_cast<double>(textWidth), static_cast<double>(textHeight)}, style_);
    const double length = orientation == Gtk::Orientation::HORIZONTAL ? cap.width : cap.height;
    // Rounded up so the text is not cut: a length of 25.2 requests 26. Minimum and natural are the
    // same, so the cap does not shrink below its text.
    minimum = natural = static_cast<int>(std::ceil(length));
    minimumBaseline = naturalBaseline = -1;
}

void KeyHint::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const KeyHintLook look = KeyHintLook::of(style_);
    const auto width = static_cast<float>(get_width());
    const auto height = static_cast<float>(get_height());
    GtkSnapshot* raw = snapshot->gobj();
    if (look.ground) {
        const graphene_rect_t bounds{{0, 0}, {width, height}};
        GskRoundedRect shape;
        gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(KeyHintLook::cornerRadius));
        GdkRGBA ground = *tokenColor(*look.ground).gobj();
        // Scales the token's own alpha instead of replacing it: 0.8 at an opacity of 0.5 gives
        // 0.4.
        ground.alpha *= static_cast<float>(look.groundOpacity);
        gtk_snapshot_push_rounded_clip(raw, &shape);
        gtk_snapshot_append_color(raw, &ground, &bounds);
        gtk_snapshot_pop(raw);
    }
    // Returns after the ground is painted, so an empty key in a capped style still shows its cap.
    if (key_.empty()) return;
    int textWidth = 0;
    int textHeight = 0;
    layout_->get_pixel_size(textWidth, textHeight);
    // Half the spare room goes on each side: a text 8 wide in a cap of 18 starts at x = 5.
    const graphene_point_t origin{(width - static_cast<float>(textWidth)) / 2, (height - static_cast<float>(textHeight)) / 2};
    gtk_snapshot_save(raw);
    gtk_snapshot_translate(raw, &origin);
    gtk_snapshot_append_layout(raw, layout_->gobj(), tokenColor(look.text).gobj());
    gtk_snapshot_restore(raw);
}

}  // namespace velmo
