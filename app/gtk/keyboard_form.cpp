#include "app/gtk/keyboard_form.hpp"

#include <gtkmm/widget.h>

namespace velmo {
namespace {

GQuark formQuark() {
    static const GQuark quark = g_quark_from_static_string("velmo-keyboard-form");
    return quark;
}

GQuark trayQuark() {
    static const GQuark quark = g_quark_from_static_string("velmo-tray-layer");
    return quark;
}

bool liesInMarked(GtkWidget* widget, GQuark mark) {
    // Through GTK's own calls: the focus can be a removed widget whose C++ side has gone.
    for (GtkWidget* at = widget; at != nullptr; at = gtk_widget_get_parent(at)) {
        if (g_object_get_qdata(G_OBJECT(at), mark) != nullptr) return true;
    }
    return false;
}

}  // namespace

void markKeyboardForm(Gtk::Widget& part) {
    g_object_set_qdata(G_OBJECT(part.gobj()), formQuark(), GINT_TO_POINTER(1));
}

bool liesInKeyboardForm(GtkWidget* widget) { return liesInMarked(widget, formQuark()); }

void markTrayLayer(Gtk::Widget& layer) { g_object_set_qdata(G_OBJECT(layer.gobj()), trayQuark(), GINT_TO_POINTER(1)); }

bool liesInTrayLayer(GtkWidget* widget) { return liesInMarked(widget, trayQuark()); }

}  // namespace velmo
