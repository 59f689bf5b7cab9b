#include "ui/labels/label_list_layout.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/queries/label_overview.hpp"

namespace velmo {
namespace {

// A label of account a1 named `name`, its id "id-" + name unless given.
LabelOverview layoutLabel(std::string name, std::int64_t threads = 0, std::string id = {}) {
    LabelOverview label;
    label.accountID = "a1";
    label.labelID = id.empty() ? "id-" + name : std::move(id);
    label.name = std::move(name);
    label.threadCount = threads;
    return label;
}

std::vector<std::string> layoutIDs(const std::vector<LabelOverview>& labels) {
    std::vector<std::string> ids;
    for (const LabelOverview& label : labels) ids.push_back(label.labelID);
    return ids;
}

TEST(LabelListLayout, NameRuleOrdersByLocaleWithNumbersAndCaseAsLastTie) {
    const struct {
        const char* name;
        std::string first, second;
    } cases[] = {
        {"digit runs by value", "x2", "x10"},
        {"letters before letter case", "apple", "Banana"},
        {"lower case first when only case differs", "work", "Work"},
        {"numbers inside a name", "Project 9", "project 10"},
        {"an accent after the plain letter", "resume", "r\xC3\xA9sum\xC3\xA9"},
        {"a prefix first", "News", "Newsletters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LabelOverview first = layoutLabel(c.first);
        const LabelOverview second = layoutLabel(c.second);
        EXPECT_TRUE(LabelListLayout::precedes(first, second, LabelSort::name));
        EXPECT_FALSE(LabelListLayout::precedes(second, first, LabelSort::name));
        EXPECT_EQ(layoutIDs(LabelListLayout::sorted({second, first}, LabelSort::name)),
                  (std::vector<std::string>{first.labelID, second.labelID}));
    }
}

TEST(LabelListLayout, EqualNamesKeepTheirInputOrder) {
    const LabelOverview a = layoutLabel("Same", 0, "L1");
    const LabelOverview b = layoutLabel("Same", 0, "L2");
    EXPECT_FALSE(LabelListLayout::precedes(a, b, LabelSort::name));
    EXPECT_FALSE(LabelListLayout::precedes(b, a, LabelSort::name));
    for (const LabelSort sort : allCases<LabelSort>()) {
        SCOPED_TRACE(rawValue(sort));
        EXPECT_EQ(layoutIDs(LabelListLayout::sorted({a, b, layoutLabel("Alpha")}, sort)),
                  (std::vector<std::string>{"id-Alpha", "L1", "L2"}));
        EXPECT_EQ(layoutIDs(LabelListLayout::sorted({b, layoutLabel("Alpha"), a}, sort)),
                  (std::vector<std::string>{"id-Alpha", "L2", "L1"}));
    }
}

TEST(LabelListLayout, EachSortOrdersItsKeyThenByName) {
    const auto at = [](LabelOverview label, std::optional<std::int64_t> activity,
                       std::optional<std::int64_t> position) {
        if (activity) label.lastActivity = Timestamp{*activity};
        label.position = position;
        return label;
    };
    const std::vector<LabelOverview> labels = {
        at(layoutLabel("Delta", 5), std::nullopt, std::nullopt),
        at(layoutLabel("Bravo", 9), 0, 2),
        at(layoutLabel("Echo", 5), std::nullopt, 1),
        at(layoutLabel("Alpha", 1), std::nullopt, std::nullopt),
        at(layoutLabel("Charlie", 9), 2'000, 1),
        at(layoutLabel("Foxtrot", 7), 2'000, std::nullopt),
    };
    const struct {
        LabelSort sort;
        std::vector<std::string> expected;
    } cases[] = {
        // More threads first, equal counts by name.
        {LabelSort::threads, {"id-Bravo", "id-Charlie", "id-Foxtrot", "id-Delta", "id-Echo", "id-Alpha"}},
        {LabelSort::name, {"id-Alpha", "id-Bravo", "id-Charlie", "id-Delta", "id-Echo", "id-Foxtrot"}},
        // Later first; time 0 before no time; two without a time by name.
        {LabelSort::lastActivity, {"id-Charlie", "id-Foxtrot", "id-Bravo", "id-Alpha", "id-Delta", "id-Echo"}},
        // Positions first (equal positions by name), the rest by threads, then name.
        {LabelSort::manual, {"id-Charlie", "id-Echo", "id-Bravo", "id-Foxtrot", "id-Delta", "id-Alpha"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.sort));
        EXPECT_EQ(layoutIDs(LabelListLayout::sorted(labels, c.sort)), c.expected);
    }
}

TEST(LabelListLayout, SectionsGoInboxSpacesUnusedAndSkipEmptyKinds) {
    EXPECT_TRUE(LabelListLayout::sections({}, LabelSort::name).empty());

    LabelOverview both = layoutLabel("Both", 3);
    both.inboxStack = Stack::fyi;
    both.hasSpace = true;
    LabelOverview inbox = layoutLabel("Inbox only", 1);
    inbox.inboxStack = Stack::low;
    LabelOverview unused = layoutLabel("Loose", 8);

    const std::vector<LabelListSection> sections = LabelListLayout::sections({unused, inbox, both}, LabelSort::threads);
    ASSERT_EQ(sections.size(), 2U);
    EXPECT_EQ(sections[0].kind, LabelListSection::Kind::inbox);
    EXPECT_EQ(layoutIDs(sections[0].labels), (std::vector<std::string>{"id-Both", "id-Inbox only"}));
    EXPECT_EQ(sections[1].kind, LabelListSection::Kind::unused);
    EXPECT_EQ(layoutIDs(sections[1].labels), (std::vector<std::string>{"id-Loose"}));

    LabelOverview space = layoutLabel("Space", 0);
    space.hasSpace = true;
    const std::vector<LabelListSection> spacesOnly = LabelListLayout::sections({space}, LabelSort::manual);
    ASSERT_EQ(spacesOnly.size(), 1U);
    EXPECT_EQ(spacesOnly[0], (LabelListSection{.kind = LabelListSection::Kind::spaces, .labels = {space}}));
}

}  // namespace
}  // namespace velmo
