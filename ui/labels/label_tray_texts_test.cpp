/*
 * Pins the exact wording and the button states of the rename, merge and delete trays. The
 * trayLabel helper makes labels that differ only in name, thread count, inbox stack and space, the
 * fields these texts depend on. Most tests run a table of cases, with SCOPED_TRACE naming the
 * failing row, and then repeat the call without a label to check the fallback words.
 */
#include "ui/labels/label_tray_texts.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

LabelOverview trayLabel(std::string name, std::int64_t threads, std::optional<Stack> stack = std::nullopt,
                        bool hasSpace = false) {
    // Braced initializers are evaluated in order, so the id is built from name before name is
    // moved from. Swapping the two would leave the id without the name.
    return {.accountID = "a", .labelID = "L-" + name, .name = std::move(name), .threadCount = threads,
            .inboxStack = stack, .hasSpace = hasSpace};
}

TEST(RenameTrayLook, RenamesOnlyToAnotherNonBlankNameWithLetterCaseCounting) {
    const LabelOverview receipts = trayLabel("Receipts", 3);
    const struct {
        const char* name;
        std::optional<LabelOverview> label;
        std::string draft;
        bool canRename;
    } cases[] = {
        {"the unchanged name", receipts, "Receipts", false},
        {"the name inside white space", receipts, "  Receipts\n", false},
        {"blank", receipts, " \t\n", false},
        {"empty", receipts, "", false},
        {"only the letter case differs", receipts, "receipts", true},
        {"another name", receipts, "Bills", true},
        {"a gone label takes any non-blank name", std::nullopt, "Receipts", true},
        {"a gone label with a blank draft", std::nullopt, "  ", false},
    };
    // The rows cover both conditions for renaming: the draft must have text left after trimming,
    // and it must differ from the label's name. With no label only the first applies.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renameTrayLook(c.label, c.draft).canRename, c.canRename);
    }
    // Canonically equal spellings are one name: the model would only close the tray on them.
    EXPECT_FALSE(renameTrayLook(trayLabel("Caf\u00e9", 1), "Cafe\u0301").canRename);
}

TEST(RenameTrayLook, NamesTheLabelAndSaysTheSpaceFollows) {
    // Comparing the whole look also catches a change in a field that no other check reads. The
    // draft "x" is neither blank nor the name, hence canRename is true.
    EXPECT_EQ(renameTrayLook(trayLabel("Receipts", 3), "x"),
              (RenameTrayLook{.title = "Rename Receipts in Gmail",
                              .detail = "Gmail and your other devices show the new name.",
                              .prompt = "Receipts",
                              .canRename = true}));
    EXPECT_EQ(renameTrayLook(trayLabel("Clients", 3, std::nullopt, true), "x").detail,
              "Gmail and your other devices show the new name. The space follows it.");
    // The title and the placeholder have different fallbacks, "label" and "Name". With no label
    // there is no space to mention, so the short detail is used.
    const RenameTrayLook gone = renameTrayLook(std::nullopt, "");
    EXPECT_EQ(gone.title, "Rename label in Gmail");
    EXPECT_EQ(gone.detail, "Gmail and your other devices show the new name.");
    EXPECT_EQ(gone.prompt, "Name");
}

TEST(MergeTargetTrayLook, ShowsUpToSixRowsAndChoosesOnlyAHighlight) {
    // The rows step across the cap: 6 * 36 = 216 is the last height that grows, and 7 and 20
    // targets stay there. These are small whole numbers, so comparing the doubles exactly is
    // sound.
    const struct {
        std::size_t targets;
        double height;
    } heights[] = {{0, 0}, {1, 36}, {5, 180}, {6, 216}, {7, 216}, {20, 216}};
    for (const auto& c : heights) {
        SCOPED_TRACE(c.targets);
        EXPECT_EQ(mergeTargetTrayLook(trayLabel("Receipts", 1), c.targets, true).listHeight, c.height);
    }
    // Three targets are listed but none is highlighted, which shows that canChoose does not follow
    // from the list having rows.
    const MergeTargetTrayLook look = mergeTargetTrayLook(trayLabel("Receipts", 1), 3, false);
    EXPECT_EQ(look.title, "Merge Receipts into");
    EXPECT_EQ(look.detail, "Choose the label that takes its threads.");
    EXPECT_FALSE(look.canChoose);
    EXPECT_TRUE(mergeTargetTrayLook(trayLabel("Receipts", 1), 3, true).canChoose);
    EXPECT_EQ(mergeTargetTrayLook(std::nullopt, 3, true).title, "Merge this label into");
}

TEST(MergeConsequences, SayWhereTheThreadsGoWhetherTheSpaceFollowsAndWhatCountsAsInbox) {
    // Bills has no inbox stack and Team has one, so merging into each reaches both sides of the
    // condition for the inbox sentence.
    const LabelOverview bills = trayLabel("Bills", 40);
    const LabelOverview team = trayLabel("Team", 9, Stack::mustSee);
    const struct {
        const char* name;
        std::optional<LabelOverview> label;
        std::optional<LabelOverview> target;
        std::string detail;
    } cases[] = {
        {"threads, space and inbox", trayLabel("Receipts", 12, Stack::fyi, true), bills,
         "Its 12 threads get Bills in Gmail. Its space follows. Bills then counts as inbox, FYI."},
        {"one thread", trayLabel("Receipts", 1), bills, "Its thread gets Bills in Gmail."},
        {"no threads", trayLabel("Receipts", 0), bills, "Any threads it has in Gmail get Bills."},
        {"a target counting as inbox already", trayLabel("Receipts", 2, Stack::low), team,
         "Its 2 threads get Team in Gmail."},
        {"a label not counting as inbox", trayLabel("Receipts", 2, std::nullopt, true), team,
         "Its 2 threads get Team in Gmail. Its space follows."},
        {"large counts in plain digits", trayLabel("Receipts", 1234, Stack::mustSee), bills,
         "Its 1234 threads get Bills in Gmail. Bills then counts as inbox, Must see."},
        {"a gone target", trayLabel("Receipts", 3, Stack::low), std::nullopt,
         "Its 3 threads get the other label in Gmail. The other label then counts as inbox, Low priority."},
        {"a gone label", std::nullopt, team, "Any threads it has in Gmail get Team."},
    };
    // The first row meets every condition and yields all three sentences; the others drop some of
    // them. Receipts in the low stack merged into Team says nothing about the inbox, because Team
    // already has a stack. A missing target counts as having none, so that sentence still appears,
    // with its fallback capitalized.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Going through mergeConfirmTrayLook checks the joining with single spaces together with
        // the sentences.
        EXPECT_EQ(mergeConfirmTrayLook(c.label, c.target, false).detail, c.detail);
    }
    // The same input as the first row, read before joining, shows that each consequence is an
    // entry of its own and in this order.
    EXPECT_EQ(mergeConsequences(trayLabel("Receipts", 12, Stack::fyi, true), bills),
              (std::vector<std::string>{"Its 12 threads get Bills in Gmail.", "Its space follows.",
                                        "Bills then counts as inbox, FYI."}));
}

TEST(MergeConfirmTrayLook, DeletingAfterwardsTurnsItIntoADangerTray) {
    const LabelOverview receipts = trayLabel("Receipts", 12);
    const LabelOverview bills = trayLabel("Bills", 40);
    // Both looks come from the same two labels, so whatever differs between them is due to the
    // flag.
    const MergeConfirmTrayLook keeping = mergeConfirmTrayLook(receipts, bills, false);
    EXPECT_EQ(keeping.title, "Merge Receipts into Bills?");
    EXPECT_EQ(keeping.deleteAfterText, "Delete Receipts in Gmail afterwards");
    EXPECT_EQ(keeping.confirmTitle, "Merge");
    EXPECT_EQ(keeping.confirmRole, ControlButtonRole::primary);
    EXPECT_FALSE(keeping.isDanger);
    const MergeConfirmTrayLook deleting = mergeConfirmTrayLook(receipts, bills, true);
    EXPECT_EQ(deleting.confirmTitle, "Merge and delete");
    EXPECT_EQ(deleting.confirmRole, ControlButtonRole::danger);
    EXPECT_TRUE(deleting.isDanger);
    // The detail tells what the merge does and leaves the deletion to the button and the switch
    // line, so it must not change with the flag.
    EXPECT_EQ(deleting.detail, keeping.detail);

    // With both labels missing, the count falls back to 0, which selects the "Any threads"
    // sentence, and there is neither a space nor a stack to add another.
    const MergeConfirmTrayLook gone = mergeConfirmTrayLook(std::nullopt, std::nullopt, false);
    EXPECT_EQ(gone.title, "Merge this label into the other label?");
    EXPECT_EQ(gone.deleteAfterText, "Delete this label in Gmail afterwards");
    EXPECT_EQ(gone.detail, "Any threads it has in Gmail get the other label.");
}

TEST(DeleteLabelTrayTexts, AsksByNameAndPromisesTheUndo) {
    EXPECT_EQ(deleteLabelTrayTexts(trayLabel("Receipts", 0)),
              (DeleteLabelTrayTexts{
                  .title = "Delete Receipts in Gmail?",
                  .detail = "It holds no mail. The label leaves Gmail and every device, after ten seconds in which "
                            "you can undo.",
                  .confirmTitle = "Delete label"}));
    // The title is the one text here that uses the label, so it is the only one that needs
    // checking without it.
    EXPECT_EQ(deleteLabelTrayTexts(std::nullopt).title, "Delete this label in Gmail?");
}

}  // namespace
}  // namespace velmo
