/*
 * Sets the accessible label of the list item that encloses a row, or resets it when the name is
 * null.
 */
#include "app/design/list_wrapper_name.hpp"

#include <gtkmm/widget.h>

namespace velmo {

void nameListWrapper(Gtk::Widget& row, const std::string* name) {
    for (Gtk::Widget* up = row.get_parent(); up != nullptr; up = up->get_parent()) {
        const GtkAccessibleRole role = gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(up->gobj()));
        // Meeting the list first means this row has no wrapper; an item further out would belong
        // to an enclosing list.
        if (role == GTK_ACCESSIBLE_ROLE_LIST) return;
        if (role != GTK_ACCESSIBLE_ROLE_LIST_ITEM) continue;
        if (name) {
            gtk_accessible_update_property(GTK_ACCESSIBLE(up->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name->c_str(), -1);
        } else {
            gtk_accessible_reset_property(GTK_ACCESSIBLE(up->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL);
        }
        return;
    }
}

}  // namespace velmo
