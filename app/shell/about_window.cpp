/*
 * Builds a modal libadwaita About window and, when the command table has a usable key for
 * Settings, gives it a shortcut that closes it and then runs the caller's function.
 */
#include "app/shell/about_window.hpp"

#include <adwaita.h>

#include <memory>
#include <string>

#include "core/store/velmo_core.hpp"
#include "ui/commands/command_table.hpp"

namespace velmo {

GtkWindow* makeAboutWindow(GtkWindow* parent, std::function<void()> openSettings) {
    GtkWidget* about = adw_about_window_new();
    AdwAboutWindow* shown = ADW_ABOUT_WINDOW(about);
    adw_about_window_set_application_name(shown, "Velmo");
    adw_about_window_set_application_icon(shown, "mail-unread");
    // The temporary string lasts until the end of this statement, which is enough because the
    // setter keeps its own copy.
    adw_about_window_set_version(shown, std::string(VelmoCore::version()).c_str());
    if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(about), parent);
    gtk_window_set_modal(GTK_WINDOW(about), TRUE);

    // The main window runs the table's chords through its own key handling, which no other window
    // shares: this one gets the Settings key as a shortcut of its own.
    const auto keys = CommandTable::accelerators({"settings"});
    if (!keys.empty()) {
        // Null for a key string GTK cannot parse; the window then opens without the shortcut.
        if (GtkShortcutTrigger* trigger = gtk_shortcut_trigger_parse_string(keys.front().c_str())) {
            auto* kept = new std::function<void()>(std::move(openSettings));
            GtkShortcutAction* action = gtk_callback_action_new(
                [](GtkWidget* window, GVariant*, gpointer data) -> gboolean {
                    const auto& open = *static_cast<std::function<void()>*>(data);
                    gtk_window_close(GTK_WINDOW(window));
                    // An empty `openSettings` is accepted: the key then only closes the window.
                    if (open) open();
                    return TRUE;
                },
                kept, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
            GtkEventController* controller = gtk_shortcut_controller_new();
            // Ownership passes along the chain: the shortcut takes trigger and action, the
            // controller the shortcut, the window the controller, so nothing is unreferenced here.
            gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(controller), gtk_shortcut_new(trigger, action));
            gtk_widget_add_controller(about, controller);
        }
    }
    return GTK_WINDOW(about);
}

}  // namespace velmo
