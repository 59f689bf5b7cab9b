/*
 * Moves or clears a window's keyboard focus around widgets that are hidden, removed or made
 * insensitive. Three of the functions act once on the current focus; the two `keep` functions
 * connect handlers to the window's focus change and leave part of their work to idle callbacks.
 * Focus widgets are handled as C pointers throughout, and only `rootFocus` wraps one for C++.
 */
#include "app/gtk/focus_handoff.hpp"

namespace velmo {

bool dropFocusWithin(Gtk::Widget& widget) {
    // Through GTK's own calls: the focus can be a removed widget whose C++ side has gone.
    GtkRoot* root = gtk_widget_get_root(widget.gobj());
    if (root == nullptr) return false;
    GtkWidget* focus = gtk_root_get_focus(root);
    // GTK does not count a widget as its own ancestor, hence the separate comparison.
    if (focus == nullptr || (focus != widget.gobj() && !gtk_widget_is_ancestor(focus, widget.gobj()))) return false;
    gtk_root_set_focus(root, nullptr);
    return true;
}

bool giveKeyboardBack(Gtk::Widget& surface, GtkWidget* holder) {
    GtkRoot* root = gtk_widget_get_root(surface.gobj());
    if (root == nullptr) return false;
    GtkWidget* focus = gtk_root_get_focus(root);
    const bool inside = focus != nullptr && (focus == surface.gobj() || gtk_widget_is_ancestor(focus, surface.gobj()));
    // The focus is elsewhere in the window and stays there. With no focus at all the holder still
    // gets its chance below.
    if (focus != nullptr && !inside) return false;
    const bool holderFits = holder != nullptr && gtk_widget_get_root(holder) == root && gtk_widget_is_drawable(holder) &&
                            gtk_widget_is_sensitive(holder);
    // Clearing is the fallback for a holder that is unfit or refuses the grab; when nothing had
    // the focus there is nothing to clear.
    if (!(holderFits && gtk_widget_grab_focus(holder)) && inside) gtk_root_set_focus(root, nullptr);
    return inside;
}

Gtk::Widget* rootFocus(Gtk::Root* root) {
    if (root == nullptr) return nullptr;
    GtkWidget* focus = gtk_root_get_focus(root->gobj());
    if (focus == nullptr || gtk_widget_get_root(focus) != root->gobj()) return nullptr;
    return Glib::wrap(focus);
}

namespace {

// The reference on the window's current focus widget; on the window's data, dropped with it.
struct HeldFocus {
    GtkWidget* widget = nullptr;

    ~HeldFocus() {
        if (widget != nullptr) g_object_unref(widget);
    }
};

// Takes over the caller's reference and drops it in an idle turn, after the code now changing the
// focus has returned.
void releaseWhenIdle(GtkWidget* widget) {
    if (widget == nullptr) return;
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer held) -> gboolean {
            g_object_unref(held);
            return G_SOURCE_REMOVE;
        },
        widget, nullptr);
}

// Searches depth first, `widget` included. An unmapped popover does not match, but its children
// are still searched.
GtkWidget* openPopoverWithin(GtkWidget* widget) {
    if (GTK_IS_POPOVER(widget) && gtk_widget_get_mapped(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr; child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = openPopoverWithin(child)) return found;
    }
    return nullptr;
}

}  // namespace

void keepFocusInOpenPopovers(Gtk::Window& window) {
    g_signal_connect(window.gobj(), "notify::focus-widget", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer) {
                         if (gtk_root_get_focus(GTK_ROOT(object)) != nullptr) return;
                         // Before the next input event, once the widget that let go has settled.
                         g_idle_add_full(
                             G_PRIORITY_HIGH,
                             +[](gpointer root) -> gboolean {
                                 // Asked again, because a widget may have taken the focus since
                                 // the notification. The reference passed with this callback keeps
                                 // the window valid until then.
                                 if (gtk_root_get_focus(GTK_ROOT(root)) == nullptr) {
                                     if (GtkWidget* popover = openPopoverWithin(GTK_WIDGET(root))) {
                                         gtk_widget_child_focus(popover, GTK_DIR_TAB_FORWARD);
                                     }
                                 }
                                 return G_SOURCE_REMOVE;
                             },
                             g_object_ref(object), g_object_unref);
                     }),
                     nullptr);
}

// Call it once per window: the data key owns a single HeldFocus, which the connected handler uses
// through a plain pointer.
void keepFocusUntilIdle(Gtk::Window& window) {
    auto* held = new HeldFocus();
    if (GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window.gobj()))) held->widget = GTK_WIDGET(g_object_ref(focus));
    g_object_set_data_full(G_OBJECT(window.gobj()), "velmo-held-focus", held,
                           +[](gpointer data) { delete static_cast<HeldFocus*>(data); });
    g_signal_connect(window.gobj(), "notify::focus-widget", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer data) {
                         auto* held = static_cast<HeldFocus*>(data);
                         GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(object));
                         // Without a real change the reference is kept, not released and taken
                         // anew.
                         if (focus == held->widget) return;
                         releaseWhenIdle(held->widget);
                         held->widget = focus != nullptr ? GTK_WIDGET(g_object_ref(focus)) : nullptr;
                     }),
                     held);
}

}  // namespace velmo
