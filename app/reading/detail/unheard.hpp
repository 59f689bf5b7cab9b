#pragma once
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

namespace velmo::detail {

// Keeps a widget that only repeats what its container says from assistive technologies.
inline void hideFromAssistiveTechnologies(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace velmo::detail
