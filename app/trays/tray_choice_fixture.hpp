#pragma once
// Test fixture: the pointer entering a tray's choice, as its motion controller reports it.
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

namespace velmo {

inline void enterTrayChoice(Gtk::Widget& row) {
    GListModel* controllers = gtk_widget_observe_controllers(row.gobj());
    for (guint at = 0; at < g_list_model_get_n_items(controllers); ++at) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, at));
        if (GTK_IS_EVENT_CONTROLLER_MOTION(controller)) g_signal_emit_by_name(controller, "enter", 4.0, 4.0);
        g_object_unref(controller);
    }
    g_object_unref(controllers);
}

}  // namespace velmo
