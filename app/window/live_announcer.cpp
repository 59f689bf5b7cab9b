#include "app/window/live_announcer.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <utility>

namespace velmo {

namespace {

#if !GTK_CHECK_VERSION(4, 14, 0)
// The widget whose focus the bridge reports, none while no widget holds the keyboard: one the
// toolkit leaves out of the tree has its parent's context speak for it, and so its parent is the
// one a screen reader follows.
GtkWidget* focusedNode(GtkWidget* host) {
    GtkRoot* root = gtk_widget_get_root(host);
    if (root == nullptr) return nullptr;
    GtkWidget* focus = gtk_root_get_focus(root);
    if (focus == nullptr) return nullptr;
    if (gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(focus)) == GTK_ACCESSIBLE_ROLE_NONE) {
        GtkWidget* parent = gtk_widget_get_parent(focus);
        if (parent != nullptr) return parent;
    }
    return focus;
}

// The description a widget was given, read through the toolkit's own reading of its properties
// (4.8 has no other): the check answers the value whenever it differs from the one asked about.
// Empty where it has none, and where accessibility is off (no context keeps any).
std::string descriptionOf(GtkWidget* widget) {
    if (!gtk_test_accessible_has_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION)) return {};
    char* other = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "");
    std::string text = other != nullptr ? other : "";
    g_free(other);
    return text;
}
#endif

}  // namespace

LiveAnnouncer::LiveAnnouncer(Gtk::Widget& host) : host_(&host) {
#if !GTK_CHECK_VERSION(4, 14, 0)
    label_ = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_STATUS, nullptr));
    g_object_ref_sink(label_);
    gtk_widget_set_can_target(label_, FALSE);
    gtk_widget_set_can_focus(label_, FALSE);
    gtk_accessible_update_property(GTK_ACCESSIBLE(label_), GTK_ACCESSIBLE_PROPERTY_LABEL, kEmptyName, -1);
    // The bridge sends a widget's changes only once its context is on the bus, which happens when
    // a client asks for it or when the widget's focusability changes: the label's changes are sent
    // from the start, to a client that never walks the tree.
    g_signal_connect(label_, "realize", G_CALLBACK(+[](GtkWidget* label, gpointer) {
                         gtk_widget_set_focusable(label, TRUE);
                         gtk_widget_set_focusable(label, FALSE);
                     }),
                     nullptr);
    gtk_widget_set_parent(label_, host.gobj());
#endif
}

LiveAnnouncer::~LiveAnnouncer() {
    detach();
    if (label_ != nullptr) g_object_unref(label_);
}

void LiveAnnouncer::detach() {
    if (waitingClock_ != nullptr) {
        g_signal_handler_disconnect(waitingClock_, paintHandler_);
        g_object_unref(waitingClock_);
        waitingClock_ = nullptr;
    }
    giveBackDescription();
    if (label_ != nullptr && gtk_widget_get_parent(label_) != nullptr) gtk_widget_unparent(label_);
    host_ = nullptr;
}

void LiveAnnouncer::announce(const std::string& text) {
    if (host_ == nullptr) return;
#if GTK_CHECK_VERSION(4, 14, 0)
    gtk_accessible_announce(GTK_ACCESSIBLE(host_->gobj()), text.c_str(), GTK_ACCESSIBLE_ANNOUNCEMENT_PRIORITY_MEDIUM);
#else
    // A name is sent on change: the same text twice is told apart by the empty name in between.
    if (text == last_) {
        gtk_label_set_text(GTK_LABEL(label_), "");
        gtk_accessible_update_property(GTK_ACCESSIBLE(label_), GTK_ACCESSIBLE_PROPERTY_LABEL, kEmptyName, -1);
    }
    gtk_label_set_text(GTK_LABEL(label_), text.c_str());
    gtk_accessible_update_property(GTK_ACCESSIBLE(label_), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
    // What made the announcement often moves the keyboard too (an archived row's successor takes
    // it): the text goes to where it lands, once the window has drawn the frame that settles it.
    pending_.push_back(text);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(host_->gobj());
    if (clock == nullptr) {
        speakOnFocus();
    } else if (waitingClock_ == nullptr) {
        waitingClock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
        paintHandler_ = g_signal_connect(clock, "after-paint", G_CALLBACK(onAfterPaint), this);
        gtk_widget_queue_draw(host_->gobj());
    }
#endif
    last_ = text;
}

void LiveAnnouncer::onAfterPaint(GdkFrameClock* clock, LiveAnnouncer* self) {
    g_signal_handler_disconnect(clock, self->paintHandler_);
    g_object_unref(self->waitingClock_);
    self->waitingClock_ = nullptr;
    self->speakOnFocus();
}

void LiveAnnouncer::speakOnFocus() {
#if !GTK_CHECK_VERSION(4, 14, 0)
    if (host_ == nullptr || pending_.empty()) return;
    GtkWidget* node = focusedNode(host_->gobj());
    if (node == nullptr) {
        giveBackDescription();
        watchFocus();
        return;
    }
    if (node != carrier_) {
        giveBackDescription();
        carrierHadDescription_ = gtk_test_accessible_has_property(GTK_ACCESSIBLE(node), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION);
        carrierDescription_ = descriptionOf(node);
        carrier_ = node;
        g_object_add_weak_pointer(G_OBJECT(carrier_), reinterpret_cast<gpointer*>(&carrier_));
        watchFocus();
    }
    for (const std::string& text : std::exchange(pending_, {})) {
        if (descriptionOf(node) == text) {
            // The same text again is no change to send: an empty description, which a screen
            // reader does not speak, comes between.
            gtk_accessible_update_property(GTK_ACCESSIBLE(node), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "", -1);
        }
        gtk_accessible_update_property(GTK_ACCESSIBLE(node), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, text.c_str(), -1);
    }
#endif
}

void LiveAnnouncer::watchFocus() {
    if (host_ == nullptr) return;
    GtkRoot* root = gtk_widget_get_root(host_->gobj());
    if (G_OBJECT(root) == watchedRoot_) return;
    if (watchedRoot_ != nullptr) {
        g_signal_handler_disconnect(watchedRoot_, focusHandler_);
        g_object_remove_weak_pointer(watchedRoot_, reinterpret_cast<gpointer*>(&watchedRoot_));
    }
    watchedRoot_ = G_OBJECT(root);
    if (watchedRoot_ == nullptr || !GTK_IS_WINDOW(watchedRoot_)) {
        watchedRoot_ = nullptr;
        return;
    }
    g_object_add_weak_pointer(watchedRoot_, reinterpret_cast<gpointer*>(&watchedRoot_));
    focusHandler_ = g_signal_connect(watchedRoot_, "notify::focus-widget", G_CALLBACK(onFocusMoved), this);
}

// Sent once the keyboard has left the carrier, when a screen reader follows another widget: it
// does not speak the description given back. Texts kept while no widget held the keyboard go to
// the one that takes it.
void LiveAnnouncer::onFocusMoved(GObject*, GParamSpec*, LiveAnnouncer* self) {
#if !GTK_CHECK_VERSION(4, 14, 0)
    if (self->host_ == nullptr) return;
    GtkWidget* node = focusedNode(self->host_->gobj());
    if (self->carrier_ != nullptr && node != self->carrier_) self->giveBackDescription();
    if (node != nullptr && self->waitingClock_ == nullptr) self->speakOnFocus();
#else
    (void)self;
#endif
}

void LiveAnnouncer::giveBackDescription() {
    if (watchedRoot_ != nullptr) {
        g_signal_handler_disconnect(watchedRoot_, focusHandler_);
        g_object_remove_weak_pointer(watchedRoot_, reinterpret_cast<gpointer*>(&watchedRoot_));
        watchedRoot_ = nullptr;
    }
    if (carrier_ == nullptr) return;
    GtkWidget* carrier = carrier_;
    g_object_remove_weak_pointer(G_OBJECT(carrier_), reinterpret_cast<gpointer*>(&carrier_));
    carrier_ = nullptr;
    if (carrierHadDescription_) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(carrier), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                       carrierDescription_.c_str(), -1);
    } else {
        gtk_accessible_reset_property(GTK_ACCESSIBLE(carrier), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION);
    }
}

}  // namespace velmo
