#include "ui/labels/label_list_menus.hpp"

#include <gtest/gtest.h>

#include "platform/format/locale.hpp"
#include "platform/format/number_formatter.hpp"

namespace velmo {
namespace {

LabelOverview labelNamed(std::string name, std::int64_t threads, std::optional<Stack> stack = std::nullopt,
                         bool hasSpace = false) {
    return {.accountID = "a", .labelID = "L1", .name = std::move(name), .threadCount = threads,
            .inboxStack = stack, .hasSpace = hasSpace};
}

TEST(LabelDragPayload, NamesAccountAndLabelWhoseIdMayHoldSlashes) {
    EXPECT_EQ(labelDragPayload("a", "b/c"), "velmo-label/a/b/c");
    EXPECT_EQ(parseLabelDragPayload("velmo-label/a/b/c"), (LabelDragPayload{"a", "b/c"}));
    EXPECT_EQ(parseLabelDragPayload("velmo-label/acct/Label_7"), (LabelDragPayload{"acct", "Label_7"}));
    for (const char* refused : {"velmo-label/a", "velmo-label/", "velmo-label/a/", "velmo-label//b", "Receipts",
                                "", "velmo-label", "VELMO-LABEL/a/b", " velmo-label/a/b"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(parseLabelDragPayload(refused), std::nullopt);
    }
}

TEST(LabelThreadCount, SaysOneThreadAndGroupsInTheLocale) {
    const NumberFormatter english = NumberFormatter::integer(*Locale::named("en_US"));
    const NumberFormatter german = NumberFormatter::integer(*Locale::named("de_DE"));
    EXPECT_EQ(threadCountText(1, english), "1 thread");
    EXPECT_EQ(threadCountText(0, english), "0 threads");
    EXPECT_EQ(threadCountText(12, english), "12 threads");
    EXPECT_EQ(threadCountText(1204, english), "1,204 threads");
    EXPECT_EQ(threadCountText(1204, german), "1.204 threads");
    EXPECT_EQ(labelRowAccessibleName(labelNamed("Receipts", 12), english), "Receipts, 12 threads, Not in inbox");
    EXPECT_EQ(labelRowAccessibleName(labelNamed("Team", 1, Stack::fyi), english), "Team, 1 thread, FYI");
}

TEST(LabelContextMenu, OffersDeleteOnlyWhenEmptyAndASpaceOnlyWithoutOne) {
    using Command = LabelMenuItem::Command;
    const auto titles = [](const std::vector<LabelMenuItem>& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back((item.followsDivider ? "| " : "") + item.title);
        return out;
    };
    EXPECT_EQ(titles(labelContextMenu(labelNamed("Empty", 0))),
              (std::vector<std::string>{"Rename in Gmail…", "Merge into…", "Delete in Gmail…", "| Make a space",
                                        "| Must see", "FYI", "Low priority", "Not in inbox"}));
    EXPECT_EQ(titles(labelContextMenu(labelNamed("Full", 3, Stack::low, true))),
              (std::vector<std::string>{"Rename in Gmail…", "Merge into…", "| Must see", "FYI", "Low priority",
                                        "Not in inbox"}));

    const std::vector<LabelMenuItem> menu = labelContextMenu(labelNamed("Full", 3, Stack::low, true));
    EXPECT_EQ(menu[0].key, "r");
    EXPECT_EQ(menu[0].command, Command::rename);
    EXPECT_EQ(menu[1].key, "m");
    const std::vector<std::string> keys{"1", "2", "3", "0"};
    for (std::size_t i = 0; i < 4; ++i) {
        const LabelMenuItem& item = menu[2 + i];
        SCOPED_TRACE(item.title);
        EXPECT_EQ(item.command, Command::choose);
        EXPECT_EQ(item.key, keys[i]);
        // The current placement is the one that cannot be chosen.
        EXPECT_EQ(item.isEnabled, item.title != "Low priority");
        EXPECT_EQ(item.isChecked, std::nullopt);
    }
    const std::vector<LabelMenuItem> outside = labelContextMenu(labelNamed("Out", 2));
    EXPECT_FALSE(outside.back().isEnabled);
    EXPECT_EQ(outside.back().title, "Not in inbox");
}

TEST(LabelPickerMenus, TickTheCurrentSortAndStack) {
    const std::vector<LabelMenuItem> sorts = labelSortMenu(LabelSort::manual);
    ASSERT_EQ(sorts.size(), 4u);
    const char* names[] = {"Threads", "Name", "Last activity", "Your order"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sorts[i].title, names[i]);
        EXPECT_EQ(sorts[i].isChecked, i == 3);
        EXPECT_EQ(sorts[i].key, std::nullopt);
    }
    EXPECT_EQ(sorts[3].sort, LabelSort::manual);

    const std::vector<LabelMenuItem> stacks = labelStackMenu(LabelStackChoice::notInInbox());
    ASSERT_EQ(stacks.size(), 4u);
    EXPECT_EQ(stacks[0].dot, ColorToken::stackMustSee);
    EXPECT_EQ(stacks[1].dot, ColorToken::stackFYI);
    EXPECT_EQ(stacks[2].dot, ColorToken::stackLow);
    EXPECT_EQ(stacks[3].dot, std::nullopt);
    EXPECT_EQ(stacks[3].isChecked, true);
    EXPECT_EQ(stacks[0].isChecked, false);
    EXPECT_EQ(stacks[3].key, "0");

    EXPECT_EQ(sortPickerAccessibleName(LabelSort::lastActivity), "Sort labels by Last activity");
    EXPECT_EQ(stackPickerAccessibleName(labelNamed("Bills", 2, Stack::mustSee)), "Stack of Bills: Must see");
    EXPECT_EQ(sortPickerID("acct-1"), "sort/acct-1");
    EXPECT_EQ(stackPickerID("acct-1", "L/2"), "acct-1/L/2");
}

TEST(LabelCheckSummary, ReadsCheckingFirstThenByTheFindings) {
    const struct {
        bool checking;
        std::optional<std::size_t> count;
        const char* text;
    } cases[] = {
        {true, 3, "Checking"},
        {true, std::nullopt, "Checking"},
        {false, std::nullopt, "Check where Gmail labels and Velmo do not line up."},
        {false, 0, "Labels and spaces line up."},
        {false, 1, "One thing to look at"},
        {false, 12, "12 things to look at"},
    };
    for (const auto& c : cases) EXPECT_EQ(checkSummaryText(c.checking, c.count), c.text);
    EXPECT_EQ(checkButtonTitle(false), "Check");
    EXPECT_EQ(checkButtonTitle(true), "Check again");
}

}  // namespace
}  // namespace velmo
