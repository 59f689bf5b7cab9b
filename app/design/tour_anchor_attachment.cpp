/*
 * Follows a widget's map state and its window's frame clock to keep a tour anchor up to date.
 * Mapping announces the anchor, starts watching the clock and measures once; each layout phase
 * then measures again, until unmapping stops the watch and withdraws the anchor.
 */
#include "app/design/tour_anchor_attachment.hpp"

#include <gtk/gtk.h>

namespace velmo {

TourAnchorAttachment::TourAnchorAttachment(Gtk::Widget& widget, std::optional<TourTarget> target, TourAnchors& anchors)
    : widget_(widget), anchor_(target, anchors) {
    map_ = widget_.signal_map().connect([this] { mapped(); });
    unmap_ = widget_.signal_unmap().connect([this] { unmapped(); });
    // A widget that is already mapped will not emit the signal again for this, so the mapped state
    // is entered by hand.
    if (widget_.get_mapped()) mapped();
}

TourAnchorAttachment::~TourAnchorAttachment() {
    map_.disconnect();
    unmap_.disconnect();
    // Withdraws the anchor only if it is still announced; after an unmap, unmapped() has already
    // done so.
    if (widget_.get_mapped()) anchor_.disappeared();
    watchClock(nullptr);
}

void TourAnchorAttachment::mapped() {
    anchor_.appeared();
    watchClock(gtk_widget_get_frame_clock(GTK_WIDGET(widget_.gobj())));
    measure();
}

void TourAnchorAttachment::unmapped() {
    watchClock(nullptr);
    anchor_.disappeared();
}

void TourAnchorAttachment::watchClock(GdkFrameClock* clock) {
    if (clock == clock_) return;
    if (clock_ != nullptr) {
        g_signal_handler_disconnect(clock_, layoutHandler_);
        g_object_unref(clock_);
    }
    clock_ = clock;
    layoutHandler_ = 0;
    if (clock_ == nullptr) return;
    // The reference keeps the clock alive until its handler is disconnected, even if the window
    // lets go of it first.
    g_object_ref(clock_);
    // After the window's own handler, which allocates every widget.
    layoutHandler_ = g_signal_connect_after(clock_, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                                static_cast<TourAnchorAttachment*>(self)->measure();
                                            }),
                                            this);
}

void TourAnchorAttachment::measure() {
    GtkWidget* self = GTK_WIDGET(widget_.gobj());
    GtkRoot* root = gtk_widget_get_root(self);
    if (root == nullptr || !gtk_widget_get_mapped(self)) return;
    graphene_rect_t bounds;
    // When no bounds can be computed, the last reported frame stays.
    if (!gtk_widget_compute_bounds(self, GTK_WIDGET(root), &bounds)) return;
    anchor_.frameChanged(Rect{{bounds.origin.x, bounds.origin.y}, {bounds.size.width, bounds.size.height}});
}

}  // namespace velmo
