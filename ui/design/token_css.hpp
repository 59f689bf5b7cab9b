#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/design/color_token.hpp"
#include "ui/design/timing_curve.hpp"
#include "ui/renderer/renderer_theme.hpp"

namespace velmo {

// The tokens as the web's style sheets read them: every token a CSS custom property, in one sheet
// for the product's site (colours for light, dark and increased contrast, type, spacing, radii,
// lines, the sizes of the rebuilt parts, shadows, opacities and motion). The colours are not known
// to the code as numbers: they are read from the colour-set files of the asset folder
// (ui/resources/Colors), each "<asset name>.colorset/Contents.json". The application does not call
// the export; tools/tokens/export_css does.
struct TokenCSS {
    // The renderer's colour: sRGB components with alpha, 0 to 1 in a valid file.
    using RGBA = RendererColor;

    // One colour's variants. A missing dark variant is the light one; the increased-contrast
    // variants are absent when the set has none.
    struct ColorSet {
        // The file's records; other keys of the file are ignored.
        struct File {
            struct Entry {
                struct Color {
                    std::string colorSpace;                        // "color-space"
                    std::map<std::string, std::string> components;  // "components"

                    bool operator==(const Color&) const = default;
                };
                struct Appearance {
                    std::string appearance;  // "luminosity" or "contrast"
                    std::string value;       // "dark" or "high"

                    bool operator==(const Appearance&) const = default;
                };

                std::optional<std::vector<Appearance>> appearances;
                Color color;

                bool operator==(const Entry&) const = default;
            };

            std::vector<Entry> colors;

            bool operator==(const File&) const = default;
        };

        RGBA light;
        RGBA dark;
        std::optional<RGBA> lightContrast;
        std::optional<RGBA> darkContrast;

        bool operator==(const ColorSet&) const = default;
    };

    class ExportError : public std::runtime_error {
    public:
        enum class Case { unreadableColorSet };

        // what() is "Color set <name> is not an sRGB color set this export can read".
        ExportError(Case which, std::string assetName);

        [[nodiscard]] Case which() const noexcept { return which_; }
        [[nodiscard]] const std::string& assetName() const noexcept { return assetName_; }

    private:
        Case which_;
        std::string assetName_;
    };

    // Reads one set from its file's text: every entry sRGB with all four components written as
    // numbers, and a light entry. A later entry for the same appearance replaces an earlier one.
    // Throws `unreadableColorSet` naming `assetName` otherwise.
    [[nodiscard]] static ColorSet readColorSet(std::string_view assetName, std::string_view contents);
    // The same from the file "<asset name>.colorset/Contents.json" inside `catalogue`.
    [[nodiscard]] static ColorSet readColorSet(const std::filesystem::path& catalogue, ColorToken token);
    // Every token's set, in token order; the first unreadable one throws.
    [[nodiscard]] static std::vector<ColorSet> readColorSets(const std::filesystem::path& catalogue);

    // The whole sheet from the catalogue folder. All sets are read before anything is written, so
    // an unreadable set gives its error and no text. Writes no file.
    [[nodiscard]] static std::string styleSheet(const std::filesystem::path& catalogue);
    // The sheet from the sets already read, one per token in token order.
    [[nodiscard]] static std::string styleSheet(const std::vector<ColorSet>& sets);

    // Number formats. A plain number is rounded half away from zero to three decimals and written
    // without trailing zeros ("24", "1.5", "0.925").
    [[nodiscard]] static std::string number(double value);
    // Six lower-case hex digits when opaque, else "rgb(R G B / alpha)"; components clamp to 0 … 255.
    [[nodiscard]] static std::string color(const RGBA& colour);
    // One component as a byte: 0 at or below 0, else the nearest of min(1, component) × 255.
    [[nodiscard]] static int colorByte(double component) noexcept;
    // Whole milliseconds: "368ms".
    [[nodiscard]] static std::string milliseconds(double seconds);
    [[nodiscard]] static std::string cubicBezier(const TimingCurve& curve);

    // A spring (response in seconds, damping fraction) as a web page can play it: the seconds until
    // it stays within 0.1 % of its target (1 ms when the response is not positive), the cubic
    // Bézier nearest to its path over that time (two decimals), and its exact path as a linear()
    // curve of 25 stops.
    [[nodiscard]] static double springLength(double response, double dampingFraction);
    [[nodiscard]] static TimingCurve nearestBezier(double response, double dampingFraction);
    [[nodiscard]] static std::string exactCurve(double response, double dampingFraction);
};

}  // namespace velmo
