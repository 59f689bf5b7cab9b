#pragma once
// The application's icon choices as the desktop shows them: the six images, built into the
// program as SVG and handed to the icon theme by name, and the window icon they become. GTK 4
// names a window's icon; it takes no image. Main thread only.
#include <sigc++/signal.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ui/settings/app_icon_setting.hpp"

namespace velmo {

// The launcher entry's own icon, which `system` shows.
inline constexpr const char* kLauncherIconName = "mail-unread";

// Writes the six images under `folder` (hicolor/scalable/apps/<asset name>.svg, rewriting only
// what differs) and adds the folder to the default display's icon theme; false, logged, when the
// folder cannot be written, and the choices then show the launcher's icon.
bool installAppIconImages(const std::filesystem::path& folder);
// The per-user cache folder's "velmo/icons".
[[nodiscard]] std::filesystem::path appIconImagesFolder();
// The icon name a tile shows for the choice: the image it means today, or the launcher's icon for
// `system` or an image the theme does not have. While `daily` is the stored choice its tile shows
// the image the windows were last given, which the session picked for its own day.
[[nodiscard]] std::string appIconPreviewName(AppIconSetting icon, AppIconSetting stored);
// Sets every window's icon, and that of windows made later, to the named image, or to the
// launcher's icon with none; then tells `appIconApplied`.
void applyAppIcon(const std::optional<std::string>& iconName);
// The icon name every window shows now; the launcher's before any was applied.
[[nodiscard]] std::string appliedAppIconName();
// Told after each `applyAppIcon`, so that the tiles show a new day's image.
[[nodiscard]] sigc::signal<void()>& appIconApplied();

}  // namespace velmo
