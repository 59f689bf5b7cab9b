/*
 * Checks the two colour parsers and the name table against hand-written rows, and the HSL
 * arithmetic against Python. The row tests walk a list of inputs, each paired with the colour it
 * must give or with nothing where the parser must refuse it. The table test checks the strict
 * order of the names and looks every entry up again by its own name. The last test writes its own
 * inputs and Python's in one loop, so that the results can be compared by index; it needs a Python
 * 3 interpreter on the machine.
 */
#include "ui/renderer/css_colors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/python_tool.hpp"

namespace velmo {
namespace {

constexpr RendererColor kRed{1, 0, 0, 1};
constexpr RendererColor kGreen{0, 1, 0, 1};

// One input and what its parser must return; an empty `expected` means that the text must be
// refused.
struct ColorCase {
    const char* input;
    std::optional<RendererColor> expected;
};

TEST(CSSColors, ReadsCSSColorValues) {
    // Channels are fractions of 255, so rgb(51,+102,2.55e1) must give 51/255 = 0.2, 102/255 = 0.4
    // and 25.5/255 = 0.1. Numbers out of range are clamped rather than refused: 300 counts as 255
    // and -5 as 0. Hues wrap, so -240 and 480 both mean 120 degrees, which is green.
    const ColorCase cases[] = {
        {"  RED ", kRed},
        {"Transparent", std::nullopt},
        {"currentColor", std::nullopt},
        {"#0F0", kGreen},
        {"#00ff00", kGreen},
        {"#00ff0080", RendererColor{0, 1, 0, 128.0 / 255}},
        {"#00ff0", std::nullopt},
        {"00ff00", std::nullopt},
        {"rgb(255, 0, 0)", kRed},
        {"rgb(255 0 0)", kRed},
        {"rgba(255,0,0,1)", kRed},
        {"RGB(100%, 0%, 0%)", kRed},
        {"rgb(300,-5,0)", kRed},
        {"rgb(255 0 0 / 50%)", RendererColor{1, 0, 0, 0.5}},
        {"rgba(255,0,0,.5)", RendererColor{1, 0, 0, 0.5}},
        {"rgb(255,0,0,-1)", RendererColor{1, 0, 0, 0}},
        {"rgb(51,+102,2.55e1)", RendererColor{0.2, 0.4, 0.1, 1}},
        {"rgb(255,0)", std::nullopt},
        {"rgb(255,0,0,1,1)", std::nullopt},
        {"rgb (255,0,0)", std::nullopt},
        {"rgb(255,0,red)", std::nullopt},
        {"rgb(255,0,0", std::nullopt},
        {"rgb(inf,0,0)", std::nullopt},
        {"rgb(nan,0,0)", std::nullopt},
        {"rgb(255,0,0,50%%)", std::nullopt},
        {"lab(50 0 0)", std::nullopt},
        {"hsl(120, 100%, 50%)", kGreen},
        {"hsl(120deg 100% 50%)", kGreen},
        {"hsla(120 100% 50%)", kGreen},
        {"hsl(-240, 100%, 50%)", kGreen},
        {"hsl(480, 100%, 50%)", kGreen},
        {"hsl(0, 0%, 40%)", RendererColor{0.4, 0.4, 0.4, 1}},
        {"hsl(0, -10%, 140%)", RendererColor{1, 1, 1, 1}},
        {"hsl(120, 100, 50)", std::nullopt},
        {"hsl(1turn, 100%, 50%)", std::nullopt},
        {"hsl(120rad, 100%, 50%)", std::nullopt},
        {"hsla(0, 100%, 50%, 2)", kRed},
    };
    for (const ColorCase& row : cases) {
        SCOPED_TRACE(row.input);
        const auto color = parseCSSColor(row.input);
        // Fatal, so past the next line both sides are known to hold a colour and may be
        // dereferenced.
        ASSERT_EQ(color.has_value(), row.expected.has_value());
        if (!color) continue;
        EXPECT_NEAR(color->red, row.expected->red, 1e-12);
        EXPECT_NEAR(color->green, row.expected->green, 1e-12);
        EXPECT_NEAR(color->blue, row.expected->blue, 1e-12);
        EXPECT_NEAR(color->alpha, row.expected->alpha, 1e-12);
    }
}

TEST(CSSColors, ReadsLegacyColorAttributesWithoutAlpha) {
    const ColorCase cases[] = {
        {"#ff0000", kRed},       {"ff0000", kRed},          {"f00", kRed},         {" Red\n", kRed},
        {"#F00", kRed},          {"#ff000080", std::nullopt}, {"ffff", std::nullopt}, {"##f00", std::nullopt},
        {"fg0", std::nullopt},   {"", std::nullopt},        {"transparent", std::nullopt},
        {"rgb(255,0,0)", std::nullopt},
    };
    for (const ColorCase& row : cases) {
        SCOPED_TRACE(row.input);
        // Exact comparison is enough here, as the accepted rows have only channels of 0 and 1; it
        // also covers the rows where both sides are empty.
        EXPECT_EQ(parseColorAttribute(row.input), row.expected);
    }
}

TEST(CSSColors, NamesTheCSSColor4Table) {
    const auto table = namedCSSColors();
    EXPECT_EQ(table.size(), 148U);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(std::string(table[i].name));
        // Strictly less, so a name entered twice fails as well as one out of place.
        if (i > 0) {
            EXPECT_LT(table[i - 1].name, table[i].name);  // the look-up relies on the order
        }
        EXPECT_EQ(namedCSSColorHex(table[i].name), table[i].hex);
        EXPECT_TRUE(RendererColor::fromHex(table[i].hex).has_value());
    }
    EXPECT_EQ(namedCSSColorHex("rebeccapurple"), "663399");
    EXPECT_EQ(namedCSSColorHex("aliceblue"), "f0f8ff");
    EXPECT_EQ(namedCSSColorHex("yellowgreen"), "9acd32");
    for (const char* grey : {"gray", "darkgray", "darkslategray", "dimgray", "lightgray", "lightslategray", "slategray"}) {
        std::string spelledWithE(grey);
        spelledWithE.replace(spelledWithE.find("gray"), 4, "grey");
        EXPECT_EQ(namedCSSColorHex(grey), namedCSSColorHex(spelledWithE)) << grey;
        // Without this, two spellings both absent from the table would compare equal above and
        // pass.
        EXPECT_TRUE(namedCSSColorHex(grey).has_value()) << grey;
    }
    EXPECT_EQ(namedCSSColorHex("gray"), "808080");
    EXPECT_EQ(namedCSSColorHex("transparent"), std::nullopt);
    EXPECT_EQ(namedCSSColorHex("currentcolor"), std::nullopt);
    EXPECT_EQ(namedCSSColorHex("Red"), std::nullopt);  // the table is keyed by lower-case names
    EXPECT_EQ(parseColorAttribute("RebeccaPurple"), RendererColor::fromHex("663399"));
}

// Python's colorsys, a conversion we did not write, over hue, saturation and lightness.
TEST(CSSColors, HSLAgreesWithPythonsColorsys) {
    std::vector<std::string> texts;
    std::ostringstream values;
    // 73 hues by 11 saturations by 11 lightnesses make 8833 colours. The hues run a full turn
    // below 0 and one above 360, so wrapping is covered both ways.
    for (int hue = -360; hue <= 720; hue += 15) {
        for (int saturation = 0; saturation <= 100; saturation += 10) {
            for (int lightness = 0; lightness <= 100; lightness += 10) {
                texts.push_back("hsl(" + std::to_string(hue) + "," + std::to_string(saturation) + "%," +
                                std::to_string(lightness) + "%)");
                // Written in the order of `texts`, so item i of Python's answer belongs to
                // texts[i].
                values << hue << ' ' << saturation << ' ' << lightness << '\n';
            }
        }
    }
    // hls_to_rgb takes lightness before saturation, and all three as fractions of 1. Python's % is
    // not negative for a positive divisor, so a hue of -240 becomes 120 before the division.
    const std::string program =
        "import colorsys, json, sys\n"
        "out = []\n"
        "for line in sys.stdin:\n"
        "    h, s, l = map(float, line.split())\n"
        "    out.append(colorsys.hls_to_rgb((h % 360) / 360, l / 100, s / 100))\n"
        "print(json.dumps(out))\n";
    const auto python = pythonProgram();
    ASSERT_TRUE(python.has_value()) << "python3 is not installed (scripts/setup installs it)";
    const auto result = runTool(*python, {"-c", program}, values.str());
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    const auto expected = nlohmann::json::parse(result.output);
    // Checked before the loop, as indexing a const JSON array past its end is undefined.
    ASSERT_EQ(expected.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const auto color = parseCSSColor(texts[i]);
        ASSERT_TRUE(color.has_value());
        EXPECT_NEAR(color->red, expected[i][0].get<double>(), 1e-9);
        EXPECT_NEAR(color->green, expected[i][1].get<double>(), 1e-9);
        EXPECT_NEAR(color->blue, expected[i][2].get<double>(), 1e-9);
    }
}

}  // namespace
}  // namespace velmo
