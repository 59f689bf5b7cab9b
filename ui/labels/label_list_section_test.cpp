/*
 * Covers the header line, equality and hash of label list sections, then the raw texts and titles
 * of the section kinds and the label sorts. Sections are filled with placeholder labels, so the
 * header depends on the kind and the count alone. The expected title vectors are compared whole,
 * so they also fix the order in which allCases yields the cases.
 */
#include "ui/labels/label_list_section.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "ui/labels/label_sort.hpp"

namespace velmo {
namespace {

TEST(LabelListSection, HeaderTextIsTheTitleADotAndTheCount) {
    const auto section = [](LabelListSection::Kind kind, std::size_t count) {
        LabelListSection made{.kind = kind, .labels = {}};
        // The ids are "0", "1" and so on, so two calls with the same arguments build equal
        // sections.
        for (std::size_t i = 0; i < count; ++i) made.labels.push_back(LabelOverview{.labelID = std::to_string(i)});
        return made;
    };
    EXPECT_EQ(section(LabelListSection::Kind::spaces, 2).headerText(), "Spaces \u00B7 2");
    EXPECT_EQ(section(LabelListSection::Kind::unused, 12).headerText(), "Not used \u00B7 12");
    EXPECT_EQ(section(LabelListSection::Kind::inbox, 3).headerText(), "Counts as inbox \u00B7 3");

    LabelListSection changed = section(LabelListSection::Kind::inbox, 3);
    // A changed thread count leaves the header as it was, yet it must show in both equality and
    // the hash.
    changed.labels[1].threadCount = 1;
    EXPECT_NE(changed, section(LabelListSection::Kind::inbox, 3));
    EXPECT_NE(std::hash<LabelListSection>{}(changed), std::hash<LabelListSection>{}(section(LabelListSection::Kind::inbox, 3)));
}

TEST(LabelListSection, KindsAndSortsReadOnlyTheirExactRawTexts) {
    EXPECT_EQ(fromRaw<LabelListSection::Kind>("spaces"), LabelListSection::Kind::spaces);
    // Matching is by letter case too: the title "Spaces" does not pass for the raw text "spaces".
    EXPECT_EQ(fromRaw<LabelListSection::Kind>("Spaces"), std::nullopt);
    EXPECT_EQ(fromRaw<LabelSort>("lastActivity"), LabelSort::lastActivity);
    EXPECT_EQ(fromRaw<LabelSort>("Threads"), std::nullopt);
    EXPECT_EQ(fromRaw<LabelSort>(""), std::nullopt);
    EXPECT_EQ(labelSortDefaultsKey, "labels.sort");

    std::vector<std::string_view> titles;
    for (const LabelSort sort : allCases<LabelSort>()) titles.push_back(title(sort));
    EXPECT_EQ(titles, (std::vector<std::string_view>{"Threads", "Name", "Last activity", "Your order"}));
    std::vector<std::string_view> kinds;
    for (const auto kind : allCases<LabelListSection::Kind>()) kinds.push_back(title(kind));
    EXPECT_EQ(kinds, (std::vector<std::string_view>{"Counts as inbox", "Spaces", "Not used"}));
}

}  // namespace
}  // namespace velmo
