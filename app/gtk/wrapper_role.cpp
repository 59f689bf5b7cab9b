#include "app/gtk/wrapper_role.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

namespace velmo {

void hearThroughContent(Gtk::Widget& wrapper) {
    GtkAccessible* accessible = GTK_ACCESSIBLE(wrapper.gobj());
    if (gtk_accessible_get_accessible_role(accessible) != GTK_ACCESSIBLE_ROLE_WIDGET) return;
    g_object_set(wrapper.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
}

void nameScroller(Gtk::Widget& scroller, const char* name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(scroller.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name, -1);
}

}  // namespace velmo
