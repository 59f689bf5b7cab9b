#include "app/design/tour_anchor_frame.hpp"

#include <gtk/gtk.h>

namespace velmo {

TourAnchorFrame::TourAnchorFrame(std::optional<TourTarget> target, TourAnchors& anchors)
    : Glib::ObjectBase("VelmoTourAnchorFrame"), anchor_(target, anchors) {}

TourAnchorFrame::~TourAnchorFrame() {
    if (get_mapped()) anchor_.disappeared();
    setChild(nullptr);
}

void TourAnchorFrame::size_allocate_vfunc(int width, int height, int baseline) {
    SingleChildWidget::size_allocate_vfunc(width, height, baseline);
    measure();
}

void TourAnchorFrame::on_map() {
    SingleChildWidget::on_map();
    anchor_.appeared();
}

void TourAnchorFrame::on_unmap() {
    anchor_.disappeared();
    SingleChildWidget::on_unmap();
}

void TourAnchorFrame::measure() {
    GtkWidget* self = GTK_WIDGET(gobj());
    GtkRoot* root = gtk_widget_get_root(self);
    if (root == nullptr || !gtk_widget_get_mapped(self)) return;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(self, GTK_WIDGET(root), &bounds)) return;
    anchor_.frameChanged(Rect{{bounds.origin.x, bounds.origin.y}, {bounds.size.width, bounds.size.height}});
}

}  // namespace velmo
