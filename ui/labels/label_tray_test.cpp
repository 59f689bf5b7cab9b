/*
 * Checks that a label tray's equality takes in its case and its fields, that its hash agrees with
 * equality, and how the anchor texts are put together. The equality test starts from one tray,
 * copies it and changes a single field, so a failure points at that field.
 */
#include "ui/labels/label_tray.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/queries/label_check.hpp"

namespace velmo {
namespace {

TEST(LabelTray, EveryFieldAndTheCaseCountForEquality) {
    const LabelTray merge{LabelTray::Merge{.accountID = "a1", .labelID = "L1", .target = "L2",
                                           .highlighted = "L2", .deleteAfter = false, .anchor = "row/a1/L1"}};
    LabelTray deleting = merge;
    std::get<LabelTray::Merge>(deleting.value).deleteAfter = true;
    EXPECT_NE(merge, deleting);
    LabelTray highlighted = merge;
    std::get<LabelTray::Merge>(highlighted.value).highlighted = std::nullopt;
    EXPECT_NE(merge, highlighted);
    // A copy must be equal and must also hash to the same value.
    EXPECT_EQ(merge, LabelTray{merge});
    EXPECT_EQ(std::hash<LabelTray>{}(merge), std::hash<LabelTray>{}(LabelTray{merge}));

    const LabelTray rename{LabelTray::Rename{.accountID = "a1", .labelID = "L1", .draft = "", .anchor = "row/a1/L1"}};
    const LabelTray remove{LabelTray::Delete{.accountID = "a1", .labelID = "L1", .anchor = "row/a1/L1"}};
    // Label, account and anchor match and the draft is empty, so the case alone makes the two
    // unequal.
    EXPECT_NE(rename, remove);
    LabelTray typed = rename;
    std::get<LabelTray::Rename>(typed.value).draft = "W";
    EXPECT_NE(rename, typed);

    EXPECT_EQ(merge.anchor(), "row/a1/L1");
    // The anchor is returned as stored: a tray attached to a check finding keeps that text and
    // does not fall back to the label's row.
    const LabelTray fromCheck{LabelTray::Delete{.accountID = "a1", .labelID = "L1", .anchor = "check/empty/L1"}};
    EXPECT_EQ(fromCheck.anchor(), "check/empty/L1");
}

TEST(LabelTray, AnchorsNameTheRowOrTheFinding) {
    EXPECT_EQ(labelRowAnchor("a1", "Label_7"), "row/a1/Label_7");
    using F = LabelCheckFinding;
    const struct {
        LabelCheckFinding finding;
        const char* expected;
    } cases[] = {
        {{F::EmptyLabel{.labelID = "L1", .name = "Old"}}, "check/empty/L1"},
        {{F::SimilarNames{.first = "Bills", .second = "bills 2"}}, "check/similar/Bills/bills 2"},
        {{F::SpaceWithoutLabel{.spaceID = "s1", .spaceName = "Work", .labelName = "Clients/Harbour"}},
         "check/space/s1/Clients/Harbour"},
        {{F::InboxAndSpace{.labelID = "L2", .name = "Both"}}, "check/both/L2"},
        {{F::UnseenMail{.labelID = "L3", .name = "Lists", .threads = 4}}, "check/unseen/L3"},
    };
    // The space in "bills 2" and the slash in "Clients/Harbour" come through unchanged, while the
    // name, spaceName and threads fields leave no trace in the anchor.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(checkFindingAnchor(c.finding), c.expected);
    }
}

}  // namespace
}  // namespace velmo
