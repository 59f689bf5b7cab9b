/*
 * Settles whether the windows are light, dark or as the desktop says, and hands that to
 * libadwaita's default style manager. `applyDesktopAppearance` reads GTK_THEME and lets
 * `heldAppearance` weigh it against the forced value. The portal check shares only the process
 * environment with them: the variable it may set steers libadwaita's later start.
 */
#include "app/shell/desktop_appearance.hpp"

#include <adwaita.h>
#include <gio/gio.h>

#include "platform/log/logger.hpp"

namespace velmo {

std::optional<LaunchOptions::Appearance> heldAppearance(std::optional<LaunchOptions::Appearance> forced,
                                                        std::string_view gtkTheme) {
    if (forced) return forced;
    // GTK reads the variant after the last colon.
    const auto colon = gtkTheme.rfind(':');
    // In "Adwaita:dark" the colon is at 7 and the text from 8 matches. Without the `npos` test,
    // `colon + 1` would wrap to 0 and a theme called just "dark" would match.
    if (colon != std::string_view::npos && gtkTheme.substr(colon + 1) == "dark") return LaunchOptions::Appearance::dark;
    return std::nullopt;
}

void applyDesktopAppearance(std::optional<LaunchOptions::Appearance> forced) {
    adw_init();
    const char* gtkTheme = g_getenv("GTK_THEME");
    const auto held = heldAppearance(forced, gtkTheme ? gtkTheme : "");
    // The default is set as well, not skipped, so that it undoes a scheme forced by an earlier
    // call.
    AdwColorScheme scheme = ADW_COLOR_SCHEME_DEFAULT;
    if (held == LaunchOptions::Appearance::light) scheme = ADW_COLOR_SCHEME_FORCE_LIGHT;
    if (held == LaunchOptions::Appearance::dark) scheme = ADW_COLOR_SCHEME_FORCE_DARK;
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
}

void avoidAnUnansweringSettingsPortal(std::chrono::milliseconds deadline) {
    static const Logger log("velmo", "Appearance");
    if (g_getenv("ADW_DISABLE_PORTAL") != nullptr) return;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        // Without a session bus libadwaita finds no portal either, and waits on nothing.
        g_clear_error(&error);
        return;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
        "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), nullptr, G_DBUS_CALL_FLAGS_NONE,
        static_cast<int>(deadline.count()), nullptr, &error);
    // Only whether an answer came matters, so its value is dropped unread.
    if (reply != nullptr) g_variant_unref(reply);
    // Any other error (no portal installed, no such setting) is an answer: libadwaita takes it too.
    if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        log.notice("The desktop's settings portal did not answer within %ld ms; the windows keep the default appearance",
                   static_cast<long>(deadline.count()));
        g_setenv("ADW_DISABLE_PORTAL", "1", TRUE);
    }
    g_clear_error(&error);
    g_object_unref(bus);
}

}  // namespace velmo
