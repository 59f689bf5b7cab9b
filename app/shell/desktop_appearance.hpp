#pragma once
#include <chrono>
#include <optional>
#include <string_view>

#include "ui/session/launch_options.hpp"

namespace velmo {

// The appearance the windows are held to: the one forced by the launch or the settings, else dark
// where GTK_THEME (`gtkTheme`, empty when unset) names a theme's dark variant ("Adwaita:dark"),
// which GTK draws its own parts in whatever libadwaita's style manager says. None lets the
// desktop's colour scheme decide.
[[nodiscard]] std::optional<LaunchOptions::Appearance> heldAppearance(std::optional<LaunchOptions::Appearance> forced,
                                                                      std::string_view gtkTheme);

// Holds the application's windows light or dark through libadwaita's style manager, as
// `heldAppearance` says for `forced` and the process's GTK_THEME, or lets them follow the
// desktop's colour scheme.
void applyDesktopAppearance(std::optional<LaunchOptions::Appearance> forced);

// libadwaita reads the desktop's colour scheme from the settings portal on the main thread with no
// time limit when its style manager is first made: a portal that was started but never answers
// would keep the window from ever opening. This asks the portal the same question with a deadline
// first and, when no answer comes in time, tells libadwaita to leave the portal alone (its own
// ADW_DISABLE_PORTAL), so the windows take its default appearance. Call before libadwaita is used.
void avoidAnUnansweringSettingsPortal(std::chrono::milliseconds deadline);

}  // namespace velmo
