/*
 * Checks the path from colour-set files to the finished style sheet, from the smallest piece up:
 * token names, the reader of one set, number and colour formats, springs, then whole sheets. The
 * helpers build colour-set JSON as text and lay it out as a catalogue folder, so a test can vary
 * one token's file and keep the rest alike. The last two tests compare whole sheets with stored
 * files. Reader and writer tests also look at the files in the source tree, so editing a colour
 * there can fail them with no code changed.
 */
#include "ui/design/token_css.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/temporary_directory.hpp"
#include "ui/design/motion.hpp"

#include "tools/source-tree/source_tree.hpp"
#include "ui/design/asset_catalogue.hpp"

namespace velmo {
namespace {

using RGBA = TokenCSS::RGBA;

// One colour-set entry as the asset folder writes it.
std::string colorEntry(const char* appearances, const char* red, const char* alpha = "1",
                       const char* space = "srgb") {
    // The values go in unescaped and always as JSON strings, which lets a caller pass malformed
    // ones such as "0xFF" or "". An empty `appearances` leaves the key out altogether, the form of
    // a light entry; otherwise it is the inside of the array, one or more objects joined by
    // commas. Green and blue stay 0, so red alone tells entries apart.
    std::string entry = "{";
    if (*appearances != '\0') entry += std::string(R"("appearances":[)") + appearances + "],";
    entry += std::string(R"("color":{"color-space":")") + space + R"(","components":{"red":")" + red +
             R"(","green":"0","blue":"0","alpha":")" + alpha + R"("}},"idiom":"universal"})";
    return entry;
}

constexpr const char* kDarkLook = R"({"appearance":"luminosity","value":"dark"})";
constexpr const char* kHighLook = R"({"appearance":"contrast","value":"high"})";
// Both objects in one list mean a single entry for dark with increased contrast, not two entries.
const std::string kDarkHighLook = std::string(kDarkLook) + "," + kHighLook;

// An empty list still gives valid JSON with an empty "colors" array, so the "no entries" case
// reaches the check for a light entry instead of failing in the parser.
std::string colorFile(std::initializer_list<std::string> entries) {
    std::string file = R"({"info":{"version":1},"colors":[)";
    bool first = true;
    for (const auto& entry : entries) {
        if (!first) file += ',';
        file += entry;
        first = false;
    }
    return file + "]}";
}

// Pins the number and order of the tokens as well as their names. Order matters because the sheet
// can be written from a plain vector of sets, matched to tokens by position alone. The size check
// is an ASSERT since the indexes up to 30 below rely on it.
TEST(ColorToken, NamesEveryAssetAndItsStyleSheetName) {
    const auto tokens = allCases<ColorToken>();
    ASSERT_EQ(tokens.size(), 31u);
    std::set<std::string_view> assets;
    for (const ColorToken token : tokens) {
        EXPECT_EQ(fromRaw<ColorToken>(rawValue(token)), token);
        assets.insert(rawValue(token));
    }
    // The set drops duplicates, so equal sizes prove that no two tokens share an asset name, which
    // would make them read the same file.
    EXPECT_EQ(assets.size(), tokens.size());
    EXPECT_EQ(tokens[0], ColorToken::surfaceBase);
    EXPECT_EQ(tokens[23], ColorToken::spaceRose);
    EXPECT_EQ(tokens[30], ColorToken::spaceGraphite);

    const struct {
        ColorToken token;
        const char* name;
    } names[] = {
        {ColorToken::onAccent, "accent-on-accent"}, {ColorToken::stackMustSee, "stack-must-see"},
        {ColorToken::mocha, "brand-mocha"},         {ColorToken::surfaceBase, "surface-base"},
        {ColorToken::stackFYI, "stack-fyi"},        {ColorToken::accent, "accent"},
    };
    for (const auto& c : names) EXPECT_EQ(styleSheetName(c.token), c.name) << rawValue(c.token);
    // Each capital becomes a hyphen and its lower-case letter, except that no hyphen opens the
    // name: "URL" gives "u-r-l".
    EXPECT_EQ(styleSheetWords("threadSubject"), "thread-subject");
    EXPECT_EQ(styleSheetWords("URL"), "u-r-l");

    // Only a token's whole raw text is accepted. The enumerator's own spelling, "surfaceBase", is
    // not one, and neither is a bare prefix or a text with a trailing dot.
    for (const char* unknown : {"", "surface", "surface.Base", "surfaceBase", "accent.", "space.teal"}) {
        EXPECT_EQ(fromRaw<ColorToken>(unknown), std::nullopt) << unknown;
    }
}

// Each row is a complete file text with either the set it must give or none for a refusal.
// Components are compared exactly, which works because "0.1" in the file and 0.1 in the source
// become the same double.
TEST(ColorSetReader, ReadsVariantsAndRefusesWhatItCannotRead) {
    const RGBA half{0.5, 0, 0, 1};
    const struct {
        const char* name;
        std::string file;
        std::optional<TokenCSS::ColorSet> expected;  // none: refused
    } cases[] = {
        {"light only serves dark too", colorFile({colorEntry("", "0.5")}), TokenCSS::ColorSet{half, half, {}, {}}},
        {"all four variants",
         colorFile({colorEntry("", "0.1"), colorEntry(kDarkLook, "0.2"), colorEntry(kHighLook, "0.3"),
                    colorEntry(kDarkHighLook.c_str(), "0.4", "0.5")}),
         TokenCSS::ColorSet{{0.1, 0, 0, 1}, {0.2, 0, 0, 1}, RGBA{0.3, 0, 0, 1}, RGBA{0.4, 0, 0, 0.5}}},
        {"a later entry replaces an earlier one", colorFile({colorEntry("", "0.1"), colorEntry("", "0.5")}),
         TokenCSS::ColorSet{half, half, {}, {}}},
        {"null appearances count as light", colorFile({R"({"appearances":null,"color":{"color-space":"srgb",)"
                                                        R"("components":{"red":"0.5","green":"0","blue":"0","alpha":"1"}}})"}),
         TokenCSS::ColorSet{half, half, {}, {}}},
        {"no light entry", colorFile({colorEntry(kDarkLook, "0.5")}), std::nullopt},
        {"no entries", colorFile({}), std::nullopt},
        {"display P3", colorFile({colorEntry("", "0.5", "1", "display-p3")}), std::nullopt},
        {"hexadecimal component", colorFile({colorEntry("", "0xFF")}), std::nullopt},
        {"trailing text", colorFile({colorEntry("", "0.5 ")}), std::nullopt},
        {"empty component", colorFile({colorEntry("", "")}), std::nullopt},
        {"missing component", colorFile({R"({"color":{"color-space":"srgb","components":{"red":"1","green":"1","blue":"1"}}})"}),
         std::nullopt},
        {"no components", colorFile({R"({"color":{"color-space":"srgb","components":{}}})"}), std::nullopt},
        {"number, not text", colorFile({R"({"color":{"color-space":"srgb","components":{"red":1,"green":"1","blue":"1","alpha":"1"}}})"}),
         std::nullopt},
        {"not JSON", "{\"colors\":[", std::nullopt},
        {"no colours key", "{}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            EXPECT_EQ(TokenCSS::readColorSet("accent", c.file), *c.expected);
            continue;
        }
        // A plain EXPECT_THROW could not look at the error's case and message. Failures of the
        // JSON library must arrive as ExportError too: another exception type passes this catch by
        // and fails the test.
        try {
            (void)TokenCSS::readColorSet("accent", c.file);
            ADD_FAILURE() << "read";
        } catch (const TokenCSS::ExportError& error) {
            EXPECT_EQ(error.which(), TokenCSS::ExportError::Case::unreadableColorSet);
            EXPECT_STREQ(error.what(), "Color set accent is not an sRGB color set this export can read");
        }
    }
}

// Holds two copies of each colour together: the one read from the tree's file and the one the
// asset library returns. They must be equal to the last bit, so the library has to be rebuilt
// after a colour file changes.
TEST(ColorSetReader, EveryTokenHasAReadableSetInTheTreeAndTheLibraryCarriesIt) {
    const std::string catalogue = sourceTreePath("ui/resources/Colors");
    for (const ColorToken token : allCases<ColorToken>()) {
        SCOPED_TRACE(rawValue(token));
        const TokenCSS::ColorSet fromFile = TokenCSS::readColorSet(catalogue, token);
        const TokenCSS::ColorSet* compiled = BundleFinder::assets().colorSet(token);
        ASSERT_NE(compiled, nullptr);
        EXPECT_EQ(*compiled, fromFile);
        std::vector<RGBA> variants{fromFile.light, fromFile.dark};
        if (fromFile.lightContrast) variants.push_back(*fromFile.lightContrast);
        if (fromFile.darkContrast) variants.push_back(*fromFile.darkContrast);
        // The 0 to 1 range is checked here for the tree's own files because reading does not
        // enforce it; the writer clamps colour components outside it instead.
        for (const RGBA& variant : variants) {
            for (const double component : {variant.red, variant.green, variant.blue, variant.alpha}) {
                EXPECT_TRUE(component >= 0 && component <= 1) << component;
            }
        }
    }
    // A catalogue folder without the token's file gives the same error type as a file that cannot
    // be understood.
    EXPECT_THROW((void)TokenCSS::readColorSet(sourceTreePath("testdata"), ColorToken::accent), TokenCSS::ExportError);
}

// Binary mode keeps line endings as they are, since the sheets are compared byte for byte. A file
// that cannot be opened gives an empty string, which then fails the comparison with a sheet.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A catalogue folder holding `file` for every token, with `replacements` in place for some.
void writeCatalogue(const std::filesystem::path& folder, const std::string& file,
                    const std::map<ColorToken, std::string>& replacements = {}) {
    // Every token needs a folder, as one missing set stops the whole sheet. The stream is a
    // temporary, so the file is flushed and closed at the end of its statement, before a test
    // reads it.
    for (const ColorToken token : allCases<ColorToken>()) {
        const auto set = folder / (std::string(rawValue(token)) + ".colorset");
        std::filesystem::create_directories(set);
        const auto replaced = replacements.find(token);
        std::ofstream(set / "Contents.json") << (replaced == replacements.end() ? file : replaced->second);
    }
}

TEST(TokenCSS, WritesNumbersColoursAndTimes) {
    const struct {
        double value;
        const char* written;
    } numbers[] = {{24, "24"}, {0, "0"}, {-0.0001, "0"}, {1.5, "1.5"}, {0.07, "0.07"}, {0.9246, "0.925"}, {-2.5, "-2.5"}};
    // -0.0001 rounds to zero and must lose its sign, giving "0" and not "-0".
    for (const auto& c : numbers) EXPECT_EQ(TokenCSS::number(c.value), c.written) << c.value;

    const struct {
        RGBA colour;
        const char* written;
    } colours[] = {
        {{0.184, 0.435, 0.875, 1}, "#2f6fdf"},
        {{0.1, 0.2, 0.3, 0.5}, "rgb(26 51 77 / 0.5)"},
        {{1.2, -0.3, 0, 1}, "#ff0000"},
        {{1, 1, 1, 1.5}, "#ffffff"},
        {{0, 0, 0, 0}, "rgb(0 0 0 / 0)"},
    };
    // For #2f6fdf, 0.184 × 255 = 46.92 rounds to 47, which is 2f. In the second row 0.1 × 255 =
    // 25.5 rounds up to 26. An alpha above 1 counts as opaque and takes the hexadecimal form.
    for (const auto& c : colours) EXPECT_EQ(TokenCSS::color(c.colour), c.written) << c.written;

    EXPECT_EQ(TokenCSS::milliseconds(0.3676), "368ms");
    EXPECT_EQ(TokenCSS::cubicBezier(Motion::rowActionCurve), "cubic-bezier(0.2, 0.9, 0.3, 1)");
}

TEST(TokenCSS, WritesEachSpringAsItsLengthNearestBezierAndExactCurve) {
    const struct {
        Motion motion;
        double length;
        TimingCurve bezier;
    } springs[] = {
        {Motion::row, 0.368, {0.34, 0.76, 0.15, 1}},
        // These coordinates end beside a rounding half (0.10499…, 0.7250…01, 0.12499…).
        {Motion::tray, 0.489, {0.34, 0.73, 0.1, 1.08}},
        {Motion::rowToThread, 0.534, {0.33, 0.63, 0.13, 1.08}},
        {Motion::moment, 0.637, {0.41, 0.9, 0.12, 1.11}},
    };
    // Lengths are compared as exact doubles, so springLength has to return the double nearest to a
    // whole number of milliseconds. The curves are compared as written text, where tiny binary
    // differences vanish. A last coordinate above 1, such as 1.08, lets the curve pass its target
    // as a bouncing spring does.
    for (const auto& c : springs) {
        SCOPED_TRACE(c.motion.styleSheetName());
        EXPECT_EQ(TokenCSS::springLength(c.motion.response(), c.motion.dampingFraction()), c.length);
        EXPECT_EQ(TokenCSS::cubicBezier(TokenCSS::nearestBezier(c.motion.response(), c.motion.dampingFraction())),
                  TokenCSS::cubicBezier(c.bezier));
    }
    // The 25 stops are 24 equal steps over the spring's 0.368 s. With damping 1 the path is 1 - (1
    // + x)e^-x, where x = 2πt / response: at the second stop t = 0.0153 s, x = 0.385 and the value
    // is 0.058. The last stop is exactly 1, though the spring is then only within 0.1 % of its
    // target.
    EXPECT_EQ(TokenCSS::exactCurve(0.25, 1),
              "linear(0, 0.058, 0.181, 0.321, 0.456, 0.574, 0.672, 0.751, 0.813, 0.861, 0.897, 0.924, 0.945, 0.96, "
              "0.971, 0.979, 0.985, 0.989, 0.992, 0.995, 0.996, 0.997, 0.998, 0.999, 1)");
    for (const double response : {0.0, -0.5}) {
        EXPECT_EQ(TokenCSS::milliseconds(TokenCSS::springLength(response, 0.8)), "1ms") << response;
    }
}

// All sets but one have only a light entry, and none has a contrast variant. Red 0.5 becomes byte
// 128, hence #800000 in the dark block as well.
TEST(TokenCSS, RepeatsLightOnlyColoursInTheDarkBlocksAndLeavesOutAnEmptyContrastSection) {
    TemporaryDirectory folder;
    writeCatalogue(folder.path(), colorFile({colorEntry("", "0.5")}),
                   {{ColorToken::veil, colorFile({colorEntry("", "1", "0.5"), colorEntry(kDarkLook, "0", "0.25")})}});
    const std::string sheet = TokenCSS::styleSheet(folder.path());

    const std::string darkBlock = ":root[data-theme=\"dark\"] {\n";
    const auto dark = sheet.find(darkBlock);
    ASSERT_NE(dark, std::string::npos);
    // Searching from the dark block's start keeps the same line in the light block from satisfying
    // the check.
    EXPECT_NE(sheet.find("  --surface-base: #800000;\n", dark), std::string::npos);
    EXPECT_NE(sheet.find("  --veil: rgb(0 0 0 / 0.25);\n", dark), std::string::npos);
    EXPECT_NE(sheet.find("  --veil: rgb(255 0 0 / 0.5);\n"), std::string::npos);
    EXPECT_EQ(sheet.find("prefers-contrast"), std::string::npos);
    EXPECT_TRUE(sheet.ends_with("  --shadow-tray: 0 8px 48px rgb(0 0 0 / 0.26);\n}\n"));

    // Shadows do not come from the catalogue, so their values hold whatever colours it has. The
    // lines indented by four spaces can match only inside a nested block.
    for (const char* line : {"  --shadow-card: 0 1px 6px rgb(0 0 0 / 0.06);\n",
                             "  --shadow-tray: 0 8px 48px rgb(0 0 0 / 0.1);\n",
                             "    --shadow-card: 0 1px 6px rgb(0 0 0 / 0.3);\n",
                             "    --shadow-tray: 0 8px 48px rgb(0 0 0 / 0.26);\n",
                             "  --shadow-card: 0 1px 6px rgb(0 0 0 / 0.3);\n"}) {
        EXPECT_NE(sheet.find(line), std::string::npos) << line;
    }
}

// Two sets are unreadable, and spaceGraphite is the last token, so the message must name
// separator, the earlier one.
TEST(TokenCSS, StopsAtTheFirstUnreadableSetWithoutText) {
    TemporaryDirectory folder;
    const std::string p3 = colorFile({colorEntry("", "0.5", "1", "display-p3")});
    writeCatalogue(folder.path(), colorFile({colorEntry("", "0.5")}),
                   {{ColorToken::separator, p3}, {ColorToken::spaceGraphite, p3}});
    try {
        (void)TokenCSS::styleSheet(folder.path());
        ADD_FAILURE() << "a sheet was written";
    } catch (const TokenCSS::ExportError& error) {
        EXPECT_STREQ(error.what(), "Color set separator is not an sRGB color set this export can read");
    }
    std::filesystem::remove(folder.path() / "accent.colorset" / "Contents.json");
    EXPECT_THROW((void)TokenCSS::styleSheet(folder.path()), TokenCSS::ExportError);
}

// The fixture catalogue has a light-only set, a see-through one with components out of range, a
// set with all four variants, one with only a dark contrast variant and one whose light entry is
// given twice; the golden sheet was read line by line against the tokens.
TEST(TokenCSS, WritesTheGoldenSheetOfTheFixtureCatalogue) {
    EXPECT_EQ(TokenCSS::styleSheet(sourceTreePath("testdata/token_css/Colors")),
              fileText(sourceTreePath("testdata/token_css/tokens.css")));
}

TEST(TokenCSS, TheSitesSheetIsWhatTheToolWritesNow) {
    // The fixture has colours of its own, so editing a colour in ui/resources/Colors fails this
    // test but not the golden one. A change to the sheet's format fails both.
    EXPECT_EQ(TokenCSS::styleSheet(sourceTreePath("ui/resources/Colors")),
              fileText(sourceTreePath("docs/site/tokens.css")))
        << "a token changed: run tools/tokens/export_css";
}

}  // namespace
}  // namespace velmo
