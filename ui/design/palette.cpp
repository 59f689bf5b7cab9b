/*
 * Turns colour tokens into renderer colours for an appearance and assembles the theme mail is
 * drawn with. A lookup goes from a token to its colour set in an asset catalogue, then to one
 * variant of that set. The theme repeats this for its light and dark palettes and adds font and
 * layout measures from the design constants.
 */
#include "ui/design/palette.hpp"

#include "ui/design/asset_catalogue.hpp"
#include "ui/design/emphasis.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

RendererColor Palette::resolve(ColorToken token, Appearance appearance) {
    return resolve(token, appearance, BundleFinder::assets());
}

RendererColor Palette::resolve(ColorToken token, Appearance appearance, const AssetCatalogue& assets) {
    const TokenCSS::ColorSet* set = assets.colorSet(token);
    if (set == nullptr) return RendererColor{0, 0, 0, 1};
    return resolve(*set, appearance);
}

RendererColor Palette::resolve(const TokenCSS::ColorSet& set, Appearance appearance) {
    // The contrast variant comes from the same side as the plain one, so a dark appearance without
    // a dark contrast variant falls back to plain dark, never to light contrast.
    const std::optional<TokenCSS::RGBA>& contrast = appearance.isDark ? set.darkContrast : set.lightContrast;
    const TokenCSS::RGBA plain = appearance.isDark ? set.dark : set.light;
    return appearance.increasedContrast && contrast ? *contrast : plain;
}

RendererTheme::Palette Palette::rendererPalette(bool isDark) {
    const Appearance appearance{.isDark = isDark};
    // The order must match the fields of the renderer's palette: all six values have the same
    // type, so two swapped entries would still compile.
    return RendererTheme::Palette{
        resolve(ColorToken::surfaceRaised, appearance), resolve(ColorToken::surfaceSunken, appearance),
        resolve(ColorToken::textPrimary, appearance),   resolve(ColorToken::textSecondary, appearance),
        resolve(ColorToken::accent, appearance),        resolve(ColorToken::separator, appearance),
    };
}

// The paper colour in the last group is resolved for the plain light appearance alone.
RendererTheme Palette::rendererTheme() {
    // The desktop's own families: the page is drawn by the system's web engine with its fonts.
    return RendererTheme{
        rendererPalette(false),
        rendererPalette(true),
        {"system-ui, sans-serif", "monospace", TextStyle::body.size(), TextStyle::metadata.size(),
         TextStyle::bodyLineHeight},
        {Layout::threadColumnMaxWidth, Spacing::s6, Spacing::s4, Radius::control, 1},
        {resolve(ColorToken::surfaceRaised, Appearance{}), Paper::brightness, Paper::cornerRadius},
    };
}

// The renderer's theme is the design's; it is defined here so the renderer needs no design header.
RendererTheme RendererTheme::standard() { return velmo::Palette::rendererTheme(); }

}  // namespace velmo
