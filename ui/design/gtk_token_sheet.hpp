#pragma once
#include <array>
#include <string>
#include <vector>

#include "ui/design/color_token.hpp"
#include "ui/design/palette.hpp"
#include "ui/design/text_style.hpp"
#include "ui/design/token_css.hpp"

namespace velmo {

// The application's GTK style sheet, from the same tokens and colour sets as the site's sheet.
// GTK 4.8 has no CSS custom properties, so each colour token is a named colour (@define-color)
// and a sheet holds the colours of one appearance; the classes that draw with them are the same
// in every sheet. Written at build time (tools/tokens/gtk_sheets), loaded by the application.
struct GtkTokenSheet {
    // The four appearances a sheet is written for: light, dark, and each with increased contrast.
    static constexpr std::array<Appearance, 4> appearances{
        {{false, false}, {true, false}, {false, true}, {true, true}}};

    // "velmo_" and the token's style-sheet name with "_" for "-": velmo_accent_on_accent.
    [[nodiscard]] static std::string colorName(ColorToken token);
    // The classes that set a widget's text colour or its background to the token:
    // "velmo-fg-accent-on-accent", "velmo-bg-accent-on-accent".
    [[nodiscard]] static std::string foregroundClass(ColorToken token);
    [[nodiscard]] static std::string backgroundClass(ColorToken token);
    // The class that sets a text style's family, size and weight: "velmo-type-thread-subject".
    [[nodiscard]] static std::string typeClass(const TextStyle& style);

    // GTK's colour syntax: six hex digits when opaque, else rgba() with byte components.
    [[nodiscard]] static std::string color(const TokenCSS::RGBA& colour);
    // The sheet for one appearance from every token's set, in token order.
    [[nodiscard]] static std::string styleSheet(const std::vector<TokenCSS::ColorSet>& sets, Appearance appearance);
};

}  // namespace velmo
