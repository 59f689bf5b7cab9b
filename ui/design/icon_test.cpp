/*
 * Checks the icon set as a whole: its names, the assets they lead to, the choice offered for
 * spaces, and a few values of neighbouring design types. Several tests loop over all cases, so a
 * new icon is covered at once, but the fixed counts have to be raised with it.
 */
#include "ui/design/icon.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ui/design/image_asset.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/design/wordmark.hpp"

namespace velmo {
namespace {

TEST(Icon, RawTextsAreKebabCaseAssetNames) {
    const auto icons = allCases<Icon>();
    EXPECT_EQ(icons.size(), 44u);
    EXPECT_EQ(icons.front(), Icon::all);
    EXPECT_EQ(icons.back(), Icon::todo);
    std::set<std::string_view> names;
    for (const Icon icon : icons) {
        const std::string_view name = rawValue(icon);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos) << name;
        // Reading the name back must give the same icon, which fails if two icons share a text, as
        // the set's size below also would.
        EXPECT_EQ(fromRaw<Icon>(name), icon);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), icons.size());
    EXPECT_EQ(fromRaw<Icon>("file-pdf"), Icon::filePDF);
    EXPECT_EQ(rawValue(Icon::mailNotification), "mail-notification");
    // Neither an underscore nor the C++ case name is accepted; only the exact kebab-case text is.
    EXPECT_EQ(fromRaw<Icon>("file_pdf"), std::nullopt);
    EXPECT_EQ(fromRaw<Icon>("filePDF"), std::nullopt);
}

TEST(Icon, OutlineOnlyIconsGiveTheirOutlinedAsset) {
    const struct { Icon icon; bool filled; const char* asset; } cases[] = {
        {Icon::reply, true, "icon.reply.outlined"},
        {Icon::trash, true, "icon.trash.filled"},
        {Icon::trash, false, "icon.trash.outlined"},
        {Icon::filePDF, true, "icon.file-pdf.filled"},
        {Icon::collapse, true, "icon.collapse.outlined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset);
        EXPECT_EQ(assetName(c.icon, c.filled), c.asset);
    }
    EXPECT_EQ(title(Icon::mailNotification), "mail notification");
    EXPECT_EQ(title(Icon::all), "all");
}

TEST(Icon, SpacesChooseFromTwentyFiveIconsInCaseOrder) {
    const auto choices = spaceChoices();
    // Thirty cases come before copy, and five of them are the views' own, which leaves 25.
    ASSERT_EQ(choices.size(), 25u);
    EXPECT_EQ(choices.front(), Icon::inbox);
    EXPECT_EQ(choices.back(), Icon::settings);
    // Enum values compare by declaration order, so sorted here means case order.
    EXPECT_TRUE(std::is_sorted(choices.begin(), choices.end()));
    for (const Icon excluded : {Icon::all, Icon::reply, Icon::forward, Icon::search, Icon::undo, Icon::copy, Icon::todo}) {
        EXPECT_EQ(std::find(choices.begin(), choices.end(), excluded), choices.end()) << rawValue(excluded);
    }
    // The file icons are declared after copy, so the early stop in the list keeps them out.
    for (const Icon file : fileIcons) {
        EXPECT_EQ(std::find(choices.begin(), choices.end(), file), choices.end()) << rawValue(file);
    }
    EXPECT_EQ(fallbackIcon, Icon::label);
}

TEST(Icon, EveryImageTheSetDrawsIsInTheLibrary) {
    for (const Icon icon : allCases<Icon>()) {
        SCOPED_TRACE(std::string(rawValue(icon)));
        const auto outlined = imageAsset(assetName(icon, false));
        // An assertion rather than an expectation, because the next line dereferences the result.
        ASSERT_TRUE(outlined.has_value());
        EXPECT_EQ(outlined->substr(0, 4), "<svg");
        // Outline-only icons are skipped because assetName never asks for their filled image; the
        // last check below confirms that reply has none.
        if (!isOutlineOnly(icon)) {
            EXPECT_TRUE(imageAsset(assetName(icon, true)).has_value());
        }
    }
    for (const char* brand : {"Mark", "Wordmark", "LockupMark", "LockupLetter1", "LockupLetter5"}) {
        EXPECT_TRUE(imageAsset(brand).has_value()) << brand;
    }
    EXPECT_EQ(imageAsset("LockupLetter6"), std::nullopt);
    EXPECT_EQ(imageAsset("icon.reply.filled"), std::nullopt);
}

TEST(DesignValues, TintsAndDensitiesReadTheirCaseNames) {
    EXPECT_EQ(allCases<SpaceTint>().size(), 9u);
    EXPECT_EQ(fromRaw<SpaceTint>("graphite"), SpaceTint::graphite);
    EXPECT_EQ(fromRaw<SpaceTint>("teal"), std::nullopt);
    EXPECT_EQ(fromRaw<Layout::RowDensity>("compact"), Layout::RowDensity::compact);
    EXPECT_EQ(fromRaw<Layout::RowDensity>("twoline"), std::nullopt);
    EXPECT_DOUBLE_EQ(Wordmark{.height = 12}.width(), 44.0);
}

}  // namespace
}  // namespace velmo
