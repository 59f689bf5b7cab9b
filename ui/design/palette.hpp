#pragma once
#include "ui/design/color_token.hpp"
#include "ui/design/token_css.hpp"
#include "ui/renderer/renderer_theme.hpp"

namespace velmo {

class AssetCatalogue;

// The appearance a colour is drawn in: the desktop's light or dark style, plain or with
// increased contrast.
struct Appearance {
    bool isDark = false;
    bool increasedContrast = false;

    bool operator==(const Appearance&) const = default;
};

// Colour tokens resolved to sRGB components for an appearance.
struct Palette {
    // The token's variant for the appearance from the library's own colour sets: a missing dark
    // variant is the light one, a missing contrast variant the plain one. A token whose set cannot
    // be read is opaque black (0, 0, 0, 1).
    [[nodiscard]] static RendererColor resolve(ColorToken token, Appearance appearance);
    [[nodiscard]] static RendererColor resolve(ColorToken token, Appearance appearance, const AssetCatalogue& assets);
    // The variant of one set for the appearance.
    [[nodiscard]] static RendererColor resolve(const TokenCSS::ColorSet& set, Appearance appearance);

    // One palette of the mail renderer's theme, in the plain light or dark appearance.
    [[nodiscard]] static RendererTheme::Palette rendererPalette(bool isDark);
    // The theme mail is rendered with, built from the tokens on each call.
    [[nodiscard]] static RendererTheme rendererTheme();
};

}  // namespace velmo
