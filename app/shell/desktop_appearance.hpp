#pragma once
#include <optional>

#include "ui/session/launch_options.hpp"

namespace velmo {

// Forces the application's windows light or dark through libadwaita's style manager, or lets
// them follow the desktop's colour scheme (none).
void applyDesktopAppearance(std::optional<LaunchOptions::Appearance> forced);

}  // namespace velmo
