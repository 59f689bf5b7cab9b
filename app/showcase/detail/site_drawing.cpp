/*
 * Draws the small shapes that the site pictures are built from and makes the buttons in those
 * pictures inert. The ground and the hairline record straight into the GTK snapshot and look up
 * their token colour at each draw; the ground then draws its child on top. `silenceButtons` works
 * on a finished widget tree instead: it goes from first child to next sibling, so it has to run
 * after the widgets are joined together.
 */
#include "app/showcase/detail/site_drawing.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include "app/design/token_colors.hpp"
#include "app/trays/countdown_ring.hpp"
#include "ui/design/layout.hpp"
#include "ui/showcase/site_parts.hpp"

namespace velmo::detail {

SiteGround::SiteGround(Gtk::Widget& child, std::optional<ColorToken> ground, double radius)
    : ground_(ground), radius_(radius) {
    setChild(&child);
}

// The child comes in by reference and belongs to the caller, so it is let go here and has to
// outlive the ground.
SiteGround::~SiteGround() { setChild(nullptr); }

void SiteGround::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (ground_) {
        const graphene_rect_t area{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
        GskRoundedRect shape;
        // GSK scales down radii that do not fit, so 20 on a ground 36 high comes out as 18.
        gsk_rounded_rect_init_from_rect(&shape, &area, static_cast<float>(radius_));
        gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
        const Gdk::RGBA colour = tokenColor(*ground_);
        gtk_snapshot_append_color(snapshot->gobj(), colour.gobj(), &shape.bounds);
        // The push needs its pop, and popping before the child is drawn leaves the child outside
        // the rounded clip.
        gtk_snapshot_pop(snapshot->gobj());
    }
    if (child() != nullptr) snapshot_child(*child(), snapshot);
}

SiteRing::SiteRing(double remaining) : remaining_(remaining) {}
SiteRing::~SiteRing() = default;

void SiteRing::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                             int& naturalBaseline) const {
    minimum = natural = static_cast<int>(Layout::countdownRingSize);
    // -1 tells GTK that the widget has no baseline.
    minimumBaseline = naturalBaseline = -1;
}

void SiteRing::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    drawCountdownRing(snapshot, get_width(), get_height(), SiteParts::ringArc(remaining_).sweepDegrees / 360);
}

SiteHairline::SiteHairline() = default;
SiteHairline::~SiteHairline() = default;

void SiteHairline::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                 int& naturalBaseline) const {
    minimum = natural = 1;
    minimumBaseline = naturalBaseline = -1;
}

void SiteHairline::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // GTK draws in logical pixels, so at a scale factor of 2 the line is 0.5 tall within the 1
    // that is measured.
    const auto pixel = 1.0F / static_cast<float>(std::max(1, get_scale_factor()));
    const Gdk::RGBA colour = tokenColor(ColorToken::separator);
    const graphene_rect_t line{{0, 0}, {static_cast<float>(get_width()), pixel}};
    gtk_snapshot_append_color(snapshot->gobj(), colour.gobj(), &line);
}

void silenceButtons(Gtk::Widget& root) {
    const guint clicked = g_signal_lookup("clicked", GTK_TYPE_BUTTON);
    GtkWidget* top = root.gobj();
    // Depth first over the tree; only handlers not yet blocked are blocked, so a second pass
    // after new buttons came leaves the old ones as they were.
    std::vector<GtkWidget*> pending{top};
    while (!pending.empty()) {
        GtkWidget* widget = pending.back();
        pending.pop_back();
        if (GTK_IS_BUTTON(widget)) {
            // One handler at a time: blocking by signal alone matches nothing in GLib, which wants
            // a closure, function or data to match as well.
            gulong handler = 0;
            while ((handler = g_signal_handler_find(widget, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED),
                                                    clicked, 0, nullptr, nullptr, nullptr)) != 0) {
                // A blocked handler no longer matches the UNBLOCKED mask, so the search moves on
                // to the next and the loop ends.
                g_signal_handler_block(widget, handler);
            }
        }
        // This applies to each widget visited, the root included, not just to buttons.
        gtk_widget_set_focusable(widget, FALSE);
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
             child = gtk_widget_get_next_sibling(child)) {
            pending.push_back(child);
        }
    }
}

}  // namespace velmo::detail
