#include "app/design/focus_ring_drawing.hpp"

#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include <array>
#include <memory>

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

bool ringsKeyboardFocus(const Gtk::Widget& widget) {
    const auto* window = dynamic_cast<const Gtk::Window*>(widget.get_root());
    return widget.has_focus() && window != nullptr && window->get_focus_visible();
}

void redrawsWithKeyboardFocus(Gtk::Widget& widget) {
    widget.signal_state_flags_changed().connect([&widget](Gtk::StateFlags) { widget.queue_draw(); });
    // The window's flag is followed while the widget is mapped, in the window it is mapped in.
    auto followed = std::make_shared<sigc::connection>();
    widget.signal_map().connect([&widget, followed] {
        followed->disconnect();
        if (auto* window = dynamic_cast<Gtk::Window*>(widget.get_root())) {
            *followed = window->property_focus_visible().signal_changed().connect([&widget] { widget.queue_draw(); });
        }
    });
    widget.signal_unmap().connect([followed] { followed->disconnect(); });
    widget.signal_destroy().connect([followed] { followed->disconnect(); });
}

}  // namespace velmo
