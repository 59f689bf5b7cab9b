#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// An sRGB colour with alpha, components nominally 0 to 1. Out-of-range components clamp when
// written; one that is not a number counts as 0.
struct RendererColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa", the "#" optional, full-width digits accepted.
    [[nodiscard]] static std::optional<RendererColor> fromHex(std::string_view hex);
    // "#1a2b3c" when opaque (alpha 0.999 or more), else "rgba(r,g,b,a)" without spaces.
    [[nodiscard]] std::string css() const;

    bool operator==(const RendererColor&) const = default;
};

// {"red", "green", "blue", "alpha"}, all four required.
void to_json(nlohmann::json& json, const RendererColor& color);
void from_json(const nlohmann::json& json, RendererColor& color);

// A CSS length: rounded to two decimals, whole values without a fraction ("16px", "0.13px").
// A value that is not finite is 0px; one beyond a billion pixels is held there.
[[nodiscard]] std::string cssPixels(double length);
// The shortest decimal text that reads back as the value, always with a fraction ("1.0").
[[nodiscard]] std::string cssNumber(double value);
// A CSS string's content: a line feed as "\a ", the double quote, "&", "<", ">" and the backslash as
// their code ("\22 "), other control characters dropped.
[[nodiscard]] std::string escapeCSSString(std::string_view text);
// The text that escapeCSSString writes, as a CSS reader reads it back: the controls it drops gone.
[[nodiscard]] std::string cssStringText(std::string_view text);

// The colours, type, measures and paper card the page style sheet is written from.
struct RendererTheme {
    struct Palette {
        RendererColor surface;
        RendererColor sunken;
        RendererColor textPrimary;
        RendererColor textSecondary;
        RendererColor accent;
        RendererColor separator;

        // The current text colour tinted by the separator's alpha.
        [[nodiscard]] std::string separatorMix() const;

        bool operator==(const Palette&) const = default;
    };
    struct Typography {
        std::string fontFamily;
        std::string monospacedFontFamily;
        double baseFontSize = 0;
        double secondaryFontSize = 0;
        double lineHeight = 0;

        bool operator==(const Typography&) const = default;
    };
    struct Layout {
        double maxContentWidth = 0;
        double contentInset = 0;
        double blockSpacing = 0;
        double cornerRadius = 0;
        double hairline = 0;

        bool operator==(const Layout&) const = default;
    };
    struct Paper {
        RendererColor surface;
        double brightness = 1;
        double cornerRadius = 0;

        bool operator==(const Paper&) const = default;
    };

    Palette light;
    Palette dark;
    Typography typography;
    Layout layout;
    Paper paper;

    // The theme the application renders mail with, from the design's colour tokens.
    [[nodiscard]] static RendererTheme standard();

    // "light-dark(<light>,<dark>)" of one palette colour.
    [[nodiscard]] std::string lightDark(RendererColor Palette::*colour) const;
    // The page's own style sheet: the custom properties, then the "velmo-base" defaults and the
    // "velmo-guard" protections, on one line.
    [[nodiscard]] std::string styleSheet(std::string_view showQuotedText, std::string_view hideQuotedText) const;

    bool operator==(const RendererTheme&) const = default;
};

// The texts the renderer puts into pages and menus.
struct RendererStrings {
    std::string showQuotedText;
    std::string hideQuotedText;
    std::string copyLink;

    bool operator==(const RendererStrings&) const = default;
};

}  // namespace velmo
