/*
 * Checks colours, lengths and numbers as text, then the style sheet put together from them. The
 * text comparisons use themeLiteral, so a new colour in the application's design does not disturb
 * them, while the contrast test takes RendererTheme::standard(), whose real colours are its
 * subject. The finished sheet is compared with a stored copy and also read back by a separate CSS
 * reader, which has to recover labels that hold quotes, backslashes and line feeds.
 */
#include "ui/renderer/renderer_theme.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/process/python_tool.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

// The standard theme's numbers with this desktop's font families and colours of our own choice.
RendererTheme themeLiteral() {
    // The optional is dereferenced unchecked, so a text that fromHex refuses would be undefined
    // behaviour here, not a failed test.
    const auto hex = [](std::string_view text) { return *RendererColor::fromHex(text); };
    RendererTheme::Palette light{hex("#ffffff"), hex("#f2f1ee"), hex("#1d1c1a"), hex("#6b6964"), hex("#2f6fdf"),
                                 RendererColor{0, 0, 0, 0.1}};
    RendererTheme::Palette dark{hex("#2a2927"), hex("#1c1b1a"), hex("#f1efe9"), hex("#a19e97"), hex("#6ea1ff"),
                                RendererColor{1, 1, 1, 0.16}};
    // The inner braces fill the fields by position. Nearly all are doubles, so reordering them in
    // the header would still compile and shift the numbers silently.
    return RendererTheme{light,
                         dark,
                         {"system-ui, sans-serif", "monospace", 15, 12, 1.5},
                         {696, 24, 16, 8, 1},
                         {hex("#ffffff"), 0.92, 20}};
}

std::string themeGolden() {
    std::ifstream file(sourceTreePath("testdata/renderer/page_style.css"));
    std::stringstream text;
    text << file.rdbuf();
    std::string golden = text.str();
    // Streams an unopened file as empty text, on which back() would be undefined, hence the test
    // before it. One final line feed goes because the sheet ends without one.
    if (!golden.empty() && golden.back() == '\n') golden.pop_back();
    return golden;
}

TEST(RendererColor, WritesCSSAndReadsHex) {
    // Channels scale by 255 and round: 0.5 gives 127.5, written as 128 or hex 80, and 0.1 gives
    // 25.5, written as 26 or hex 1a. In the clamping row, -1 becomes 00 and 2 becomes ff.
    const struct {
        RendererColor colour;
        const char* css;
    } writes[] = {
        {{1, 1, 1, 1}, "#ffffff"},
        {{0, 0.5, 1, 0.9985}, "#0080ff"},
        {{0, 0, 0, 0.5}, "rgba(0,0,0,0.5)"},
        {{0, 0, 0, 0.12345}, "rgba(0,0,0,0.123)"},
        {{0, 0, 0, 0}, "rgba(0,0,0,0.0)"},
        {{-1, 2, 0.1, 1}, "#00ff1a"},
        {{NAN, 0.5, 0, -3}, "rgba(0,128,0,0.0)"},
        {{0, 0, 0, NAN}, "rgba(0,0,0,0.0)"},
    };
    for (const auto& c : writes) EXPECT_EQ(c.colour.css(), c.css) << c.css;

    // Colours compare as exact doubles, so the alpha of hex 80 is spelled 128 / 255.0; 0.5 would
    // not match. Five and seven digits fit none of the accepted lengths.
    const struct {
        const char* hex;
        std::optional<RendererColor> colour;
    } reads[] = {
        {"#fff", RendererColor{1, 1, 1, 1}},
        {"ffffff", RendererColor{1, 1, 1, 1}},
        {"#0000", RendererColor{0, 0, 0, 0}},
        {"#FF000080", RendererColor{1, 0, 0, 128 / 255.0}},
        {"＃ｆｆ０", std::nullopt},  // a full-width "#" is no "#"
        {"ｆｆ０", RendererColor{1, 1, 0, 1}},
        {"#fffff", std::nullopt},
        {"#fffffff", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#ggg", std::nullopt},
        {"##fff", std::nullopt},
        {" #fff", std::nullopt},
        {"#fff ", std::nullopt},
    };
    for (const auto& c : reads) EXPECT_EQ(RendererColor::fromHex(c.hex), c.colour) << c.hex;

    const RendererColor colour{0.1, 0.2, 0.3, 0.4};
    const nlohmann::json json = colour;
    // The keys come out alphabetically, not in the order of the fields, because nlohmann::json
    // keeps its objects sorted by default.
    EXPECT_EQ(json.dump(), R"({"alpha":0.4,"blue":0.3,"green":0.2,"red":0.1})");
    EXPECT_EQ(json.get<RendererColor>(), colour);
    EXPECT_THROW((void)nlohmann::json::parse(R"({"red":1,"green":1,"blue":1})").get<RendererColor>(),
                 nlohmann::json::exception);
}

TEST(RendererTheme, WritesNumbersAndLengths) {
    // 0.125 is exact in binary, so it is a true tie and shows that halves round away from zero.
    // Infinity becomes 0px, whereas the finite 1e300 is held at the limit.
    const struct {
        double value;
        const char* pixels;
    } lengths[] = {{0, "0px"},     {0.5, "0.5px"},   {-0.0, "0px"},  {2.004, "2px"},
                   {2.006, "2.01px"}, {7.999, "8px"}, {0.125, "0.13px"}, {16, "16px"},
                   {NAN, "0px"},   {INFINITY, "0px"}, {1e300, "1000000000px"}, {-1e300, "-1000000000px"}};
    for (const auto& c : lengths) EXPECT_EQ(cssPixels(c.value), c.pixels) << c.value;
    EXPECT_EQ(cssNumber(1), "1.0");
    EXPECT_EQ(cssNumber(1.5), "1.5");
    EXPECT_EQ(cssNumber(0.92), "0.92");
    EXPECT_EQ(cssNumber(-0.0), "0.0");

    RendererTheme theme = themeLiteral();
    EXPECT_EQ(theme.light.separatorMix(), "color-mix(in srgb,currentColor 10%,transparent)");
    EXPECT_EQ(theme.lightDark(&RendererTheme::Palette::accent), "light-dark(#2f6fdf,#6ea1ff)");
    theme.typography.lineHeight = 1;
    // Brightness is clamped to 0 to 1 when written: 1.5 comes out as 1.0, and -1 further down as
    // 0.0.
    theme.paper.brightness = 1.5;
    const std::string bright = theme.styleSheet("a", "b");
    EXPECT_NE(bright.find("line-height:1.0;"), std::string::npos);
    EXPECT_NE(bright.find("brightness(1.0)"), std::string::npos);
    theme.paper.brightness = -1;
    EXPECT_NE(theme.styleSheet("a", "b").find("brightness(0.0)"), std::string::npos);
}

// WCAG's relative luminance and contrast ratio of opaque colours.
double themeTestLuminance(const RendererColor& colour) {
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * channel(colour.red) + 0.7152 * channel(colour.green) + 0.0722 * channel(colour.blue);
}
double themeTestContrast(const RendererColor& a, const RendererColor& b) {
    const double x = themeTestLuminance(a);
    const double y = themeTestLuminance(b);
    // Taking the larger value first makes the order of the arguments irrelevant. The 0.05 keeps
    // the divisor above zero: white on black is 1.05 / 0.05, or 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(RendererTheme, LinksOnPaperStayReadableOnTheLightBackgroundsMailPaints) {
    // Paper links are the light accent mixed 75 % with black, as the page style sheet writes.
    const std::string sheet = RendererTheme::standard().styleSheet("a", "b");
    // The link colour is recomputed by hand below, which proves something just as long as the
    // sheet really holds this rule.
    ASSERT_NE(sheet.find("article[data-velmo-paper] a:any-link{color:color-mix(in srgb,var(--velmo-accent) 75%,#000)}"),
              std::string::npos);
    const RendererColor accent = RendererTheme::standard().light.accent;
    // Black adds nothing to a channel, so a 75 % mix in sRGB is each channel times 0.75.
    const RendererColor link{accent.red * 0.75, accent.green * 0.75, accent.blue * 0.75, 1};
    for (const std::string_view background : {"#ffffff", "#f4f4f4", "#eeeeee", "#e6e6e6"}) {
        SCOPED_TRACE(background);
        EXPECT_GE(themeTestContrast(link, *RendererColor::fromHex(background)), 4.5);
    }
    // The accent alone did not reach it on the grey of a newsletter's footer.
    EXPECT_LT(themeTestContrast(accent, *RendererColor::fromHex("#eeeeee")), 4.5);
}

TEST(RendererTheme, WritesThePageStyleSheetThatAnotherCSSReaderReads) {
    const std::string sheet = themeLiteral().styleSheet("Show quoted text", "Hide quoted text");
    EXPECT_EQ(sheet, themeGolden());

    // Labels with characters that would end or break a CSS string come back as written.
    const std::string hostile = std::string("Say \"hi\" \\ then\nnext <b>&") + '\x01' + "x";
    const auto read = runPythonTool(sourceTreePath("tools/css_read.py"), {}, themeLiteral().styleSheet(hostile, "Hide"));
    ASSERT_TRUE(read && read->exitStatus == 0);
    const auto found = nlohmann::json::parse(read->output);
    EXPECT_EQ(found["errors"], 0);
    // The opening statement fixes the layer order before either block, so a normal declaration in
    // velmo-guard beats one in velmo-base.
    EXPECT_EQ(found["layers"].dump(),
              R"([{"block":false,"prelude":"velmo-base,velmo-guard"},{"block":true,"prelude":"velmo-base"},)"
              R"({"block":true,"prelude":"velmo-guard"}])");
    EXPECT_EQ(found["strings"], nlohmann::json::array({"Say \"hi\" \\ then\nnext <b>&x", "Hide"}));
    // The space after each code ends the escape. Without it the "b" after the quote, itself a hex
    // digit, would be read as part of one code, 22b.
    EXPECT_EQ(escapeCSSString("a\"b\\c\nd<>&\te"), "a\\22 b\\5c c\\a d\\3c \\3e \\26 e");
}

}  // namespace
}  // namespace velmo
