#pragma once
// Test fixture: presses for the site pictures' inertness checks.
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <vector>

namespace velmo {

// Emits "clicked" on every button under the widget, as an assistive technology or a key press
// would reach it, hidden ones included.
inline void pressEveryButton(Gtk::Widget& root) {
    std::vector<GtkWidget*> pending{root.gobj()};
    while (!pending.empty()) {
        GtkWidget* widget = pending.back();
        pending.pop_back();
        if (GTK_IS_BUTTON(widget)) g_signal_emit_by_name(widget, "clicked");
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
            pending.push_back(child);
        }
    }
}

}  // namespace velmo
