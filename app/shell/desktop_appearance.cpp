#include "app/shell/desktop_appearance.hpp"

#include <adwaita.h>

namespace velmo {

std::optional<LaunchOptions::Appearance> heldAppearance(std::optional<LaunchOptions::Appearance> forced,
                                                        std::string_view gtkTheme) {
    if (forced) return forced;
    // GTK reads the variant after the last colon.
    const auto colon = gtkTheme.rfind(':');
    if (colon != std::string_view::npos && gtkTheme.substr(colon + 1) == "dark") return LaunchOptions::Appearance::dark;
    return std::nullopt;
}

void applyDesktopAppearance(std::optional<LaunchOptions::Appearance> forced) {
    adw_init();
    const char* gtkTheme = g_getenv("GTK_THEME");
    const auto held = heldAppearance(forced, gtkTheme ? gtkTheme : "");
    AdwColorScheme scheme = ADW_COLOR_SCHEME_DEFAULT;
    if (held == LaunchOptions::Appearance::light) scheme = ADW_COLOR_SCHEME_FORCE_LIGHT;
    if (held == LaunchOptions::Appearance::dark) scheme = ADW_COLOR_SCHEME_FORCE_DARK;
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
}

}  // namespace velmo
