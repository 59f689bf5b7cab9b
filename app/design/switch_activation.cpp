#include "app/design/switch_activation.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <utility>

namespace velmo {

void addSwitchActivation(void* klass) {
    auto* widgetClass = GTK_WIDGET_CLASS(klass);
    const guint activate = g_signal_new("activate", G_TYPE_FROM_CLASS(widgetClass),
                                        GSignalFlags(G_SIGNAL_RUN_FIRST | G_SIGNAL_ACTION), 0, nullptr, nullptr,
                                        nullptr, G_TYPE_NONE, 0);
    gtk_widget_class_set_activate_signal(widgetClass, activate);
    // GTK's AT-SPI bridge offers a plain widget the actions of its own class and groups.
    gtk_widget_class_install_action(widgetClass, "switch.toggle", nullptr,
                                    [](GtkWidget* widget, const char*, GVariant*) { gtk_widget_activate(widget); });
}

void onSwitchActivated(Gtk::Widget& widget, std::function<void()> toggle) {
    using Toggle = std::function<void()>;
    g_signal_connect_data(
        widget.gobj(), "activate", G_CALLBACK(+[](GtkWidget* activated, gpointer data) {
            if (gtk_widget_is_sensitive(activated)) (*static_cast<Toggle*>(data))();
        }),
        new Toggle(std::move(toggle)), +[](gpointer data, GClosure*) { delete static_cast<Toggle*>(data); },
        GConnectFlags(0));
}

}  // namespace velmo
