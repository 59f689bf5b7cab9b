#include "app/gtk/edit_measuring.hpp"

#include <gtk/gtk.h>
#include <gtkmm/textview.h>

namespace velmo {
namespace {

void measureNow(GtkTextView* view) {
    GtkWidget* widget = GTK_WIDGET(view);
    if (!gtk_widget_get_mapped(widget)) return;
    // Where it stands: the allocation runs the view's own measuring of its changed lines, and the
    // new height or scroll limits it finds queue the window's next layout. A view not laid out yet
    // is measured in its first layout.
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    if (allocation.width <= 0 || allocation.height <= 0) return;
    gtk_widget_queue_allocate(widget);
    gtk_widget_size_allocate(widget, &allocation, gtk_widget_get_allocated_baseline(widget));
}

// The handler goes with the view; a buffer the view gave up keeps it, to no harm, until the view goes.
void followBuffer(GtkTextView* view) {
    g_signal_connect_object(gtk_text_view_get_buffer(view), "changed", G_CALLBACK(measureNow), view, G_CONNECT_SWAPPED);
}

}  // namespace

void measureEditsAtOnce(Gtk::TextView& view) {
    GtkTextView* raw = view.gobj();
    followBuffer(raw);
    g_signal_connect(raw, "notify::buffer", G_CALLBACK(+[](GtkTextView* changed, GParamSpec*, gpointer) { followBuffer(changed); }),
                     nullptr);
}

}  // namespace velmo
