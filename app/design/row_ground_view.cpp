#include "app/design/row_ground_view.hpp"

#include <gtkmm/snapshot.h>

#include <array>

#include "app/design/token_colors.hpp"

namespace velmo {

void drawRowGround(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height, RowGround ground,
                   double radius, bool isDark, int scaleFactor) {
    const RowGroundLook look = RowGroundLook::of(ground, isDark, scaleFactor);
    if (!look.fill) return;  // nothing at rest: a parent's ground shows through
    const Appearance appearance{isDark, false};
    GtkSnapshot* raw = snapshot->gobj();
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius));
    if (look.shadowOpacity > 0) {
        const GdkRGBA shadow{0, 0, 0, static_cast<float>(look.shadowOpacity)};
        gtk_snapshot_append_outset_shadow(raw, &shape, &shadow, 0, static_cast<float>(RowGroundLook::shadowOffsetY), 0,
                                          static_cast<float>(RowGroundLook::shadowRadius));
    }
    const GdkRGBA fill = *tokenColor(*look.fill, appearance).gobj();
    gtk_snapshot_push_rounded_clip(raw, &shape);
    gtk_snapshot_append_color(raw, &fill, &bounds);
    gtk_snapshot_pop(raw);
    if (look.hairline) {
        const auto w = static_cast<float>(look.hairlineWidth);
        const std::array<float, 4> widths{w, w, w, w};
        const GdkRGBA colour = *tokenColor(*look.hairline, appearance).gobj();
        const std::array<GdkRGBA, 4> colours{colour, colour, colour, colour};
        gtk_snapshot_append_border(raw, &shape, widths.data(), colours.data());
    }
}

RowGroundFrame::RowGroundFrame(double radius) : radius_(radius) {}

void RowGroundFrame::setGround(RowGround ground) {
    if (ground_ == ground) return;
    ground_ = ground;
    queue_draw();
}

void RowGroundFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    drawRowGround(snapshot, get_width(), get_height(), ground_, radius_, currentAppearance().isDark, get_scale_factor());
    if (child() != nullptr) snapshot_child(*child(), snapshot);
}

}  // namespace velmo
