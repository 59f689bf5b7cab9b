#pragma once
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <cstring>

namespace velmo {

// The first widget at or under `top`, depth first, whose class has the GType name `typeName`
// (a gtkmm subclass is "gtkmm__CustomObject_" and its own name); null when there is none.
inline GtkWidget* firstOfType(GtkWidget* top, const char* typeName) {
    if (std::strcmp(G_OBJECT_TYPE_NAME(top), typeName) == 0) return top;
    for (GtkWidget* child = gtk_widget_get_first_child(top); child; child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = firstOfType(child, typeName)) return found;
    }
    return nullptr;
}

inline GtkWidget* firstOfType(Gtk::Widget& top, const char* typeName) { return firstOfType(top.gobj(), typeName); }

// Whether `widget` (null counts as not) is hidden from assistive technologies; kept only in a
// process that runs GTK with accessibility (expectInAccessibleProcess).
inline bool isUnheard(GtkWidget* widget) {
    if (widget == nullptr) return false;
    char* wrong = gtk_test_accessible_check_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
    const bool held = wrong == nullptr;
    g_free(wrong);
    return held;
}

// Whether `widget`'s accessible name is `label`, under the same condition.
inline bool isNamed(GtkWidget* widget, const char* label) {
    char* wrong = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, label);
    const bool held = wrong == nullptr;
    g_free(wrong);
    return held;
}

}  // namespace velmo
