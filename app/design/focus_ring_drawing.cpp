#include "app/design/focus_ring_drawing.hpp"

#include <gtkmm/snapshot.h>

#include <array>

#include "app/design/token_colors.hpp"

namespace velmo {

void focusRing(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height, const FocusRing& ring) {
    const auto outline = ring.outline();
    if (!outline) return;
    const auto outset = static_cast<float>(outline->outset);
    const graphene_rect_t bounds{{-outset, -outset},
                                 {static_cast<float>(width) + 2 * outset, static_cast<float>(height) + 2 * outset}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(outline->cornerRadius));
    // A border node lies inside its outline: the stroke along the shape's inner edge.
    const auto line = static_cast<float>(outline->lineWidth);
    const std::array<float, 4> widths{line, line, line, line};
    const GdkRGBA accent = *tokenColor(ColorToken::accent).gobj();
    const std::array<GdkRGBA, 4> colours{accent, accent, accent, accent};
    gtk_snapshot_append_border(snapshot->gobj(), &shape, widths.data(), colours.data());
}

}  // namespace velmo
