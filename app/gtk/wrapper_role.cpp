#include "app/gtk/wrapper_role.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <string>

namespace velmo {

void hearThroughContent(Gtk::Widget& wrapper) {
    GtkAccessible* accessible = GTK_ACCESSIBLE(wrapper.gobj());
    if (gtk_accessible_get_accessible_role(accessible) != GTK_ACCESSIBLE_ROLE_WIDGET) return;
    g_object_set(wrapper.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
}

void nameScroller(Gtk::Widget& scroller, const char* name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(scroller.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name, -1);
    if (!GTK_IS_SCROLLED_WINDOW(scroller.gobj())) return;
    // GTK names the bars it makes for a scroller by their class; a screen reader meets them as
    // controls of their own.
    auto* scrolled = GTK_SCROLLED_WINDOW(scroller.gobj());
    const std::string down = std::string(name) + " scroll bar";
    const std::string across = std::string(name) + " sideways scroll bar";
    if (GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(scrolled)) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(bar), GTK_ACCESSIBLE_PROPERTY_LABEL, down.c_str(), -1);
    }
    if (GtkWidget* bar = gtk_scrolled_window_get_hscrollbar(scrolled)) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(bar), GTK_ACCESSIBLE_PROPERTY_LABEL, across.c_str(), -1);
    }
}

}  // namespace velmo
