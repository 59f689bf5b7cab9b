#include "ui/design/token_css.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/source-tree/source_tree.hpp"
#include "ui/design/asset_catalogue.hpp"

namespace velmo {
namespace {

using RGBA = TokenCSS::RGBA;

// One colour-set entry as the asset folder writes it.
std::string colorEntry(const char* appearances, const char* red, const char* alpha = "1",
                       const char* space = "srgb") {
    std::string entry = "{";
    if (*appearances != '\0') entry += std::string(R"("appearances":[)") + appearances + "],";
    entry += std::string(R"("color":{"color-space":")") + space + R"(","components":{"red":")" + red +
             R"(","green":"0","blue":"0","alpha":")" + alpha + R"("}},"idiom":"universal"})";
    return entry;
}

constexpr const char* kDarkLook = R"({"appearance":"luminosity","value":"dark"})";
constexpr const char* kHighLook = R"({"appearance":"contrast","value":"high"})";
const std::string kDarkHighLook = std::string(kDarkLook) + "," + kHighLook;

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

TEST(ColorToken, NamesEveryAssetAndItsStyleSheetName) {
    const auto tokens = allCases<ColorToken>();
    ASSERT_EQ(tokens.size(), 31u);
    std::set<std::string_view> assets;
    for (const ColorToken token : tokens) {
        EXPECT_EQ(fromRaw<ColorToken>(rawValue(token)), token);
        assets.insert(rawValue(token));
    }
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
    EXPECT_EQ(styleSheetWords("threadSubject"), "thread-subject");
    EXPECT_EQ(styleSheetWords("URL"), "u-r-l");

    for (const char* unknown : {"", "surface", "surface.Base", "surfaceBase", "accent.", "space.teal"}) {
        EXPECT_EQ(fromRaw<ColorToken>(unknown), std::nullopt) << unknown;
    }
}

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
        try {
            (void)TokenCSS::readColorSet("accent", c.file);
            ADD_FAILURE() << "read";
        } catch (const TokenCSS::ExportError& error) {
            EXPECT_EQ(error.which(), TokenCSS::ExportError::Case::unreadableColorSet);
            EXPECT_STREQ(error.what(), "Color set accent is not an sRGB color set this export can read");
        }
    }
}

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
        for (const RGBA& variant : variants) {
            for (const double component : {variant.red, variant.green, variant.blue, variant.alpha}) {
                EXPECT_TRUE(component >= 0 && component <= 1) << component;
            }
        }
    }
    EXPECT_THROW((void)TokenCSS::readColorSet(sourceTreePath("testdata"), ColorToken::accent), TokenCSS::ExportError);
}

}  // namespace
}  // namespace velmo
