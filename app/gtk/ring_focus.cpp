#include "app/gtk/ring_focus.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include "app/gtk/keyboard_form.hpp"

namespace velmo {

void focusWithRing(Gtk::Widget& holder) {
    GtkWidget* widget = holder.gobj();
    GtkRoot* root = gtk_widget_get_root(widget);
    if (root == nullptr || !gtk_widget_is_drawable(widget)) return;
    GtkWidget* focus = gtk_root_get_focus(root);
    if (focus == widget) return;
    if (focus != nullptr && (GTK_IS_TEXT(focus) || GTK_IS_TEXT_VIEW(focus) || liesInKeyboardForm(focus))) return;
    gtk_widget_grab_focus(widget);
}

}  // namespace velmo
