#include "app/window/live_announcer.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

namespace velmo {

LiveAnnouncer::LiveAnnouncer(Gtk::Widget& host) : host_(&host) {
#if !GTK_CHECK_VERSION(4, 14, 0)
    label_ = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_STATUS, nullptr));
    g_object_ref_sink(label_);
    gtk_widget_set_can_target(label_, FALSE);
    gtk_widget_set_can_focus(label_, FALSE);
    gtk_widget_set_parent(label_, host.gobj());
#endif
}

LiveAnnouncer::~LiveAnnouncer() {
    detach();
    if (label_ != nullptr) g_object_unref(label_);
}

void LiveAnnouncer::detach() {
    if (label_ != nullptr && gtk_widget_get_parent(label_) != nullptr) gtk_widget_unparent(label_);
    host_ = nullptr;
}

void LiveAnnouncer::announce(const std::string& text) {
    if (host_ == nullptr) return;
#if GTK_CHECK_VERSION(4, 14, 0)
    gtk_accessible_announce(GTK_ACCESSIBLE(host_->gobj()), text.c_str(), GTK_ACCESSIBLE_ANNOUNCEMENT_PRIORITY_MEDIUM);
#else
    // A live region speaks on change: the same text twice is cleared in between.
    if (text == last_) {
        gtk_label_set_text(GTK_LABEL(label_), "");
        gtk_accessible_update_property(GTK_ACCESSIBLE(label_), GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
    }
    gtk_label_set_text(GTK_LABEL(label_), text.c_str());
    gtk_accessible_update_property(GTK_ACCESSIBLE(label_), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
#endif
    last_ = text;
}

}  // namespace velmo
