#include "app/design/raised_surface.hpp"

#include <gtkmm/snapshot.h>
#include <gtkmm/widget.h>

#include <array>

#include "app/design/token_colors.hpp"

namespace velmo {

void raisedSurface(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height,
                   const RaisedSurfaceLook& look, const std::function<void()>& content) {
    GtkSnapshot* raw = snapshot->gobj();
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(look.radius));

    const GdkRGBA shadow{0, 0, 0, static_cast<float>(ElevationShadow::opacity(look.elevation, look.appearance.isDark))};
    gtk_snapshot_append_outset_shadow(raw, &shape, &shadow, static_cast<float>(ElevationShadow::offsetX(look.elevation)),
                                      static_cast<float>(ElevationShadow::offsetY(look.elevation)), 0,
                                      static_cast<float>(ElevationShadow::radius(look.elevation)));

    const GdkRGBA ground = *tokenColor(ColorToken::surfaceRaised, look.appearance).gobj();
    gtk_snapshot_push_rounded_clip(raw, &shape);
    gtk_snapshot_append_color(raw, &ground, &bounds);
    gtk_snapshot_pop(raw);

    if (content) content();

    // A border node lies inside its outline, so the hairline never spills past the shape.
    const auto hairline = 1.0f / static_cast<float>(look.scaleFactor > 0 ? look.scaleFactor : 1);
    const std::array<float, 4> widths{hairline, hairline, hairline, hairline};
    const GdkRGBA separator = *tokenColor(ColorToken::separator, look.appearance).gobj();
    const std::array<GdkRGBA, 4> colours{separator, separator, separator, separator};
    gtk_snapshot_append_border(raw, &shape, widths.data(), colours.data());
}

void raisedSurface(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Snapshot>& snapshot, Elevation elevation, double radius,
                   const std::function<void()>& content) {
    raisedSurface(snapshot, widget.get_width(), widget.get_height(),
                  RaisedSurfaceLook{elevation, radius, currentAppearance(), widget.get_scale_factor()}, content);
}

}  // namespace velmo
