/*
 * Covers how colours resolve for an appearance, what an unusable colour set gives, what the
 * renderer theme contains, and how space tints map to names and tokens. The first two tests build
 * their own catalogues from small JSON sets. The theme test reads the library's own sets instead,
 * so it needs those assets to be readable. The tint test relies on the declared order of both
 * enumerations.
 */
#include "ui/design/palette.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log_capture.hpp"
#include "ui/design/asset_catalogue.hpp"
#include "ui/design/emphasis.hpp"
#include "ui/design/space_tint.hpp"

namespace velmo {
namespace {

// Builds one entry of a colour set. Without appearances the key is left out, which makes it the
// plain light entry. Green, blue and alpha are fixed, so the red value alone tells which entry a
// resolved colour came from.
std::string paletteEntry(const char* appearances, const char* red) {
    std::string entry = "{";
    if (*appearances != '\0') entry += std::string(R"("appearances":[)") + appearances + "],";
    // The quotes around the red value belong to the raw strings on either side, so it is passed as
    // bare digits such as 0.1.
    return entry + R"("color":{"color-space":"srgb","components":{"red":")" + red +
           R"(","green":"0.25","blue":"0.5","alpha":"1"}}})";
}

constexpr const char* kPaletteDark = R"({"appearance":"luminosity","value":"dark"})";
constexpr const char* kPaletteHigh = R"({"appearance":"contrast","value":"high"})";
// Two conditions in one entry: it applies only when dark and high contrast hold together, as the
// veil cases show.
constexpr const char* kPaletteDarkHigh =
    R"({"appearance":"luminosity","value":"dark"},{"appearance":"contrast","value":"high"})";

// Reds 0.1 to 0.4 mark light, dark, light high contrast and dark high contrast, in that order.
const std::string kFourVariants = R"({"colors":[)" + paletteEntry("", "0.1") + "," + paletteEntry(kPaletteDark, "0.2") +
                                  "," + paletteEntry(kPaletteHigh, "0.3") + "," + paletteEntry(kPaletteDarkHigh, "0.4") +
                                  "]}";
const std::string kLightOnly = R"({"colors":[)" + paletteEntry("", "0.6") + "]}";
const std::string kLightAndDark =
    R"({"colors":[)" + paletteEntry("", "0.7") + "," + paletteEntry(kPaletteDark, "0.8") + "]}";
// There is no plain dark and no light contrast entry, so two of the four appearances must fall
// back.
const std::string kDarkHighOnly =
    R"({"colors":[)" + paletteEntry("", "0.1") + "," + paletteEntry(kPaletteDarkHigh, "0.9") + "]}";

TEST(Palette, ResolvesEachAppearanceWithItsFallbacks) {
    // The last source names no token; the tokens before it must still resolve.
    const ColorSetSource sources[] = {
        {"surface.raised", kFourVariants},
        {"accent", kLightOnly},
        {"separator", kLightAndDark},
        {"veil", kDarkHighOnly},
        {"not.a.token", kLightOnly},
    };
    const AssetCatalogue assets(sources);
    const Appearance light{}, dark{.isDark = true}, lightHigh{.increasedContrast = true};
    const Appearance darkHigh{.isDark = true, .increasedContrast = true};
    // Dark with high contrast falls back in steps: the dark contrast entry, then dark, then light.
    // The accent set has light alone and so gives 0.6 even there.
    const struct {
        const char* name;
        ColorToken token;
        Appearance appearance;
        double red;
    } cases[] = {
        {"light", ColorToken::surfaceRaised, light, 0.1},
        {"dark", ColorToken::surfaceRaised, dark, 0.2},
        {"light, high contrast", ColorToken::surfaceRaised, lightHigh, 0.3},
        {"dark, high contrast", ColorToken::surfaceRaised, darkHigh, 0.4},
        {"no dark entry: light", ColorToken::accent, dark, 0.6},
        {"no entry but light: light everywhere", ColorToken::accent, darkHigh, 0.6},
        {"no contrast entry: the plain light", ColorToken::separator, lightHigh, 0.7},
        {"no contrast entry: the plain dark", ColorToken::separator, darkHigh, 0.8},
        {"only a dark contrast entry: light keeps light", ColorToken::veil, lightHigh, 0.1},
        {"only a dark contrast entry: dark falls to light", ColorToken::veil, dark, 0.1},
        {"only a dark contrast entry: used", ColorToken::veil, darkHigh, 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Palette::resolve(c.token, c.appearance, assets), (RendererColor{c.red, 0.25, 0.5, 1}));
    }
}

TEST(Palette, AnUnreadableOrMissingSetIsOpaqueBlackAndLogged) {
    // Three ways to fail: a display-p3 colour with only a red component, text that is not JSON,
    // and danger, which has no source at all.
    const ColorSetSource sources[] = {
        {"surface.raised", R"({"colors":[{"color":{"color-space":"display-p3","components":{"red":"1"}}}]})"},
        {"text.primary", "not json"},
    };
    // Capturing starts before the catalogue is built, so messages from its construction and from
    // later lookups both count.
    LogCapture log;
    const AssetCatalogue assets(sources);
    for (const ColorToken token : {ColorToken::surfaceRaised, ColorToken::textPrimary, ColorToken::danger}) {
        SCOPED_TRACE(rawValue(token));
        EXPECT_EQ(assets.colorSet(token), nullptr);
        // Resolving looks the set up again after the check above, yet the list at the end expects
        // one message per token.
        EXPECT_EQ(Palette::resolve(token, Appearance{.isDark = true}, assets), (RendererColor{0, 0, 0, 1}));
    }
    std::vector<std::string> named;
    for (const auto& message : log.messages()) {
        for (const char* asset : {"surface.raised", "text.primary", "danger"}) {
            // The space after the name keeps a message about a longer name with the same beginning
            // from matching.
            if (message.find(std::string("Color set ") + asset + " ") != std::string::npos) named.push_back(asset);
        }
    }
    // Comparing the whole list fixes both order and count: a repeated message would add a second
    // name.
    EXPECT_EQ(named, (std::vector<std::string>{"surface.raised", "text.primary", "danger"}));
}

TEST(Palette, TheRendererThemeTakesTheTokensAndTheReadingMeasures) {
    const auto resolved = [](ColorToken token, bool isDark) {
        return Palette::resolve(token, Appearance{.isDark = isDark});
    };
    const auto palette = [&](bool isDark) {
        return RendererTheme::Palette{resolved(ColorToken::surfaceRaised, isDark),
                                      resolved(ColorToken::surfaceSunken, isDark),
                                      resolved(ColorToken::textPrimary, isDark),
                                      resolved(ColorToken::textSecondary, isDark),
                                      resolved(ColorToken::accent, isDark),
                                      resolved(ColorToken::separator, isDark)};
    };
    // Colours come from the tokens, but the measures are literals, so a changed text size, column
    // width, spacing or radius has to be repeated here.
    const RendererTheme expected{palette(false),
                                 palette(true),
                                 {"system-ui, sans-serif", "monospace", 15, 12, 1.5},
                                 {696, 24, 16, 8, 1},
                                 {resolved(ColorToken::surfaceRaised, false), 0.92, 20}};
    const RendererTheme theme = Palette::rendererTheme();
    EXPECT_EQ(theme, expected);
    // Both sides of the comparison above resolve colours the same way, so it would also hold if
    // all of them fell back to black. This check and the next rule that out.
    EXPECT_NE(theme.light, theme.dark);
    EXPECT_NE(theme.light.textPrimary, (RendererColor{0, 0, 0, 1}));  // read from the sets, not the fallback
    EXPECT_EQ(RendererTheme::standard(), theme);
    EXPECT_EQ(Paper::brightness, 0.92);
    EXPECT_EQ(Paper::cornerRadius, 20);
}

TEST(SpaceTint, StoresItsNameAndDrawsWithTheSpaceTokensInOrder) {
    const auto tints = allCases<SpaceTint>();
    ASSERT_EQ(tints.size(), 9u);
    EXPECT_EQ(title(SpaceTint::none), "None");
    EXPECT_EQ(token(SpaceTint::none), std::nullopt);
    const auto tokens = allCases<ColorToken>();
    for (std::size_t i = 1; i < tints.size(); ++i) {
        SCOPED_TRACE(rawValue(tints[i]));
        // Tints 1 to 8 must line up with colour tokens 23 to 30, as 22 + 1 = 23 and 22 + 8 = 30. A
        // colour token added earlier in the enumeration shifts these positions, and the offset has
        // to move with it.
        EXPECT_EQ(token(tints[i]), tokens[22 + i]);
        EXPECT_EQ(spaceTint(storedName(tints[i])), tints[i]);
        std::string capitalised(rawValue(tints[i]));
        // ASCII arithmetic that needs a lower-case first letter: 'g' - 'a' + 'A' is 'G'.
        capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
        EXPECT_EQ(title(tints[i]), capitalised);
    }

    // Having no tint is stored as the absence of a name, not as a word.
    EXPECT_EQ(storedName(SpaceTint::none), std::nullopt);
    EXPECT_EQ(storedName(SpaceTint::graphite), "graphite");
    // Unknown names read as no tint instead of failing, and matching is case-sensitive, so
    // "Graphite" is not found.
    const struct {
        std::optional<std::string_view> stored;
        SpaceTint tint;
    } reads[] = {
        {std::nullopt, SpaceTint::none}, {"teal", SpaceTint::none},          {"", SpaceTint::none},
        {"none", SpaceTint::none},       {"graphite", SpaceTint::graphite}, {"Graphite", SpaceTint::none},
    };
    for (const auto& c : reads) EXPECT_EQ(spaceTint(c.stored), c.tint) << c.stored.value_or("(nothing)");
}

}  // namespace
}  // namespace velmo
