#include "ui/design/icon.hpp"

#include <set>
#include <string_view>

#include <gtest/gtest.h>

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
        EXPECT_EQ(fromRaw<Icon>(name), icon);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), icons.size());
    EXPECT_EQ(fromRaw<Icon>("file-pdf"), Icon::filePDF);
    EXPECT_EQ(rawValue(Icon::mailNotification), "mail-notification");
    EXPECT_EQ(fromRaw<Icon>("file_pdf"), std::nullopt);
    EXPECT_EQ(fromRaw<Icon>("filePDF"), std::nullopt);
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
