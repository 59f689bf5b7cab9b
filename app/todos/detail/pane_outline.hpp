/*
 * Paints the fill first, then the caller's content, then the separator border, so the line stays
 * visible over whatever the callback draws.
 */
#pragma once
#include <gtkmm/snapshot.h>

#include <array>
#include <functional>
#include <optional>

#include "app/design/token_colors.hpp"
#include "ui/design/color_token.hpp"

namespace velmo::detail {

// The pane's chips and mail block: an optional fill and a one-device-pixel separator line inside
// the edge, both in one rounded rectangle, drawn around `content`.
inline void drawPaneOutline(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height, double radius,
                            int scaleFactor, std::optional<ColorToken> fill, const std::function<void()>& content) {
    const Appearance appearance = currentAppearance();
    GtkSnapshot* raw = snapshot->gobj();
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius));
    if (fill) {
        const GdkRGBA colour = *tokenColor(*fill, appearance).gobj();
        // The colour node is a plain rectangle, so the clip gives it its round corners. The pop
        // comes before `content()` runs, so the content itself is not clipped to the shape.
        gtk_snapshot_push_rounded_clip(raw, &shape);
        gtk_snapshot_append_color(raw, &colour, &bounds);
        gtk_snapshot_pop(raw);
    }
    content();
    // GTK draws in logical pixels: at scale 2 the line is 0.5 wide, which is one device pixel. A
    // scale of zero or less counts as 1, so the division holds.
    const float hairline = 1.0f / static_cast<float>(scaleFactor > 0 ? scaleFactor : 1);
    const std::array<float, 4> widths{hairline, hairline, hairline, hairline};
    const GdkRGBA separator = *tokenColor(ColorToken::separator, appearance).gobj();
    const std::array<GdkRGBA, 4> colours{separator, separator, separator, separator};
    gtk_snapshot_append_border(raw, &shape, widths.data(), colours.data());
}

}  // namespace velmo::detail
