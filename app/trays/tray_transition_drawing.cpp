#include "app/trays/tray_transition_drawing.hpp"

#include <gtk/gtk.h>

#include <algorithm>

namespace velmo {

void snapshotTrayTransition(Gtk::Widget& owner, Gtk::Widget& view, const Gdk::Rectangle& area,
                            const TransitionEdge& edge, double progress, const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double opacity = std::clamp(edge.opacity + (1 - edge.opacity) * progress, 0.0, 1.0);
    const double scale = edge.scale + (1 - edge.scale) * progress;
    if (opacity <= 0) return;
    const graphene_point_t pivot{static_cast<float>(area.get_x() + edge.anchor.x * area.get_width()),
                                 static_cast<float>(area.get_y() + edge.anchor.y * area.get_height())};
    const graphene_point_t back{-pivot.x, -pivot.y};
    GtkSnapshot* raw = snapshot->gobj();
    gtk_snapshot_save(raw);
    gtk_snapshot_translate(raw, &pivot);
    gtk_snapshot_scale(raw, static_cast<float>(scale), static_cast<float>(scale));
    gtk_snapshot_translate(raw, &back);
    gtk_snapshot_push_opacity(raw, opacity);
    gtk_widget_snapshot_child(owner.gobj(), view.gobj(), raw);
    gtk_snapshot_pop(raw);
    gtk_snapshot_restore(raw);
}

}  // namespace velmo
