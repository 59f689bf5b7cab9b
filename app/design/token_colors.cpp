/*
 * Reads dark style and high contrast from libadwaita and resolves colour tokens against them
 * through the palette. The one-argument overload asks for the appearance on every call, so a later
 * call picks up a changed desktop setting.
 */
#include "app/design/token_colors.hpp"

#include <adwaita.h>

namespace velmo {

Appearance currentAppearance() {
    // Does nothing when libadwaita is already initialised, so it can stand in front of every read.
    adw_init();
    AdwStyleManager* manager = adw_style_manager_get_default();
    return Appearance{adw_style_manager_get_dark(manager) != FALSE,
                      adw_style_manager_get_high_contrast(manager) != FALSE};
}

Gdk::RGBA tokenColor(ColorToken token, Appearance appearance) {
    const RendererColor colour = Palette::resolve(token, appearance);
    return Gdk::RGBA(static_cast<float>(colour.red), static_cast<float>(colour.green),
                     static_cast<float>(colour.blue), static_cast<float>(colour.alpha));
}

Gdk::RGBA tokenColor(ColorToken token) { return tokenColor(token, currentAppearance()); }

std::optional<Gdk::RGBA> tintColor(SpaceTint tint, Appearance appearance) {
    const auto colour = token(tint);
    // A tint without a token has no colour, which callers must tell apart from a transparent one.
    if (!colour) return std::nullopt;
    return tokenColor(*colour, appearance);
}

}  // namespace velmo
