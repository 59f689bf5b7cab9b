#include "app/shell/desktop_appearance.hpp"

#include <adwaita.h>

namespace velmo {

void applyDesktopAppearance(std::optional<LaunchOptions::Appearance> forced) {
    adw_init();
    AdwColorScheme scheme = ADW_COLOR_SCHEME_DEFAULT;
    if (forced == LaunchOptions::Appearance::light) scheme = ADW_COLOR_SCHEME_FORCE_LIGHT;
    if (forced == LaunchOptions::Appearance::dark) scheme = ADW_COLOR_SCHEME_FORCE_DARK;
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
}

}  // namespace velmo
