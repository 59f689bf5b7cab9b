/*
 * Writes the bundled app icons into an icon theme folder under the user's cache and switches the
 * app's windows between them by name. installAppIconImages() makes the images known to the theme;
 * until then applyAppIcon() and appIconPreviewName() fall back to the launcher's icon for names
 * the theme lacks. Both share the applied name held here, and a signal tells listeners when it is
 * set.
 */
#include "app/settings/app_icon_images.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/calendar/calendar.hpp"
#include "platform/log/logger.hpp"
#include "ui/resources/ui_resource.hpp"

namespace velmo {
namespace {

const Logger& iconLog() {
    static const Logger log("velmo", "AppIcon");
    return log;
}

// A file that is missing or cannot be opened counts as different, so it is written anew.
bool sameBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream held;
    held << in.rdbuf();
    return held.str() == bytes;
}

// Without a display there is no theme to ask, so the answer is no and callers take the launcher's
// icon.
bool themeHas(const std::string& name) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return false;
    return gtk_icon_theme_has_icon(gtk_icon_theme_get_for_display(display), name.c_str()) != FALSE;
}

std::string& appliedName() {
    static std::string name = kLauncherIconName;
    return name;
}

}  // namespace

std::string appliedAppIconName() { return appliedName(); }

sigc::signal<void()>& appIconApplied() {
    static sigc::signal<void()> signal;
    return signal;
}

std::filesystem::path appIconImagesFolder() { return std::filesystem::path(g_get_user_cache_dir()) / "velmo" / "icons"; }

// Can be called again: files with equal bytes are skipped. The first failure ends it, leaving
// files already placed and the search path as it was.
bool installAppIconImages(const std::filesystem::path& folder) {
    const auto apps = folder / "hicolor" / "scalable" / "apps";
    std::error_code error;
    std::filesystem::create_directories(apps, error);
    if (error) {
        iconLog().error("The icon folder could not be made: %{public}s", error.message());
        return false;
    }
    for (const auto& [file, bytes] : uiResourceFolder("AppIcons")) {
        const auto path = apps / file;
        if (sameBytes(path, bytes)) continue;
        // A whole file or none: the theme may read it while it is written.
        const auto partial = apps / (file + ".partial");
        {
            // The inner block closes the stream, and so flushes it, before the rename.
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                iconLog().error("The icon %{public}s could not be written", file);
                return false;
            }
        }
        // The partial file lies in the same folder, so the rename stays within one file system and
        // replaces an older image in one step.
        std::filesystem::rename(partial, path, error);
        if (error) {
            iconLog().error("The icon %{public}s could not be put in place: %{public}s", file, error.message());
            return false;
        }
    }
    if (GdkDisplay* display = gdk_display_get_default()) {
        GtkIconTheme* theme = gtk_icon_theme_get_for_display(display);
        const std::string path = folder.string();
        bool known = false;
        if (char** paths = gtk_icon_theme_get_search_path(theme)) {
            for (char** at = paths; *at != nullptr; ++at) known = known || path == *at;
            g_strfreev(paths);
        }
        if (!known) gtk_icon_theme_add_search_path(theme, path.c_str());
    }
    return true;
}

std::string appIconPreviewName(AppIconSetting icon, AppIconSetting stored) {
    // When daily is the stored choice, its preview is the icon in use. Resolving it again could
    // give another, as that depends on the current time.
    if (icon == AppIconSetting::daily && stored == AppIconSetting::daily && appliedName() != kLauncherIconName) {
        return appliedName();
    }
    const AppIconSetting today = resolved(icon, std::chrono::system_clock::now(), Calendar::current());
    if (const auto asset = assetName(today); asset && themeHas(std::string(*asset))) return std::string(*asset);
    return kLauncherIconName;
}

void applyAppIcon(const std::optional<std::string>& iconName) {
    // An image the theme lacks shows the launcher's icon rather than none.
    const std::string name = iconName && themeHas(*iconName) ? *iconName : std::string(kLauncherIconName);
    // Set before the signal, so a listener that asks for the applied name gets the new one.
    appliedName() = name;
    gtk_window_set_default_icon_name(name.c_str());
    // The default name serves windows without one of their own; those already open are named one
    // by one.
    GListModel* windows = gtk_window_get_toplevels();
    for (guint index = 0; index < g_list_model_get_n_items(windows); ++index) {
        auto* window = GTK_WINDOW(g_list_model_get_item(windows, index));
        gtk_window_set_icon_name(window, name.c_str());
        // The list hands out each item with a reference of its own, which is given back here.
        g_object_unref(window);
    }
    appIconApplied().emit();
}

}  // namespace velmo
