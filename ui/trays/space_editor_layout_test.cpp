/*
 * Pins the sizes and words of the space editor as literal values: the heights of its two lists,
 * its labels, titles and notes, and whether it can save. The functions under test are static and
 * take plain values or a SpaceEditorState, so no test needs a widget or shares state with another.
 * The two tables run one check over many inputs and trace each row, so that a failure names its
 * case.
 */
#include "ui/trays/space_editor_layout.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

using Area = SpaceEditorLayout::RulesArea;

// A stored rule for the editor states below. The tests depend on its being there, not on whom it
// names.
SpaceRuleSummary fromAnn() { return {SpaceRuleSummary::Kind::sender, "ann@example.com"}; }

// Seven rows still fit at 28 each, 7 * 28 = 196. Eight would need 224, so the height stops at 216
// and stays there for 40.
TEST(SpaceEditorLayout, RulesListGrowsByRowsUpToItsLongest) {
    EXPECT_EQ(SpaceEditorLayout::rulesListHeight(0), 0);
    EXPECT_EQ(SpaceEditorLayout::rulesListHeight(1), 28);
    EXPECT_EQ(SpaceEditorLayout::rulesListHeight(7), 196);
    EXPECT_EQ(SpaceEditorLayout::rulesListHeight(8), 216);
    EXPECT_EQ(SpaceEditorLayout::rulesListHeight(40), 216);
}

// The first option takes 36 and the second adds 40, giving 76, while twenty options stop at 216
// even with ample room. Of the room below, 160 is kept for the rest of the tray: 330 leaves 170.
// The three-row floor of 120 limits only how far the room may shrink the list, so two options keep
// their 76 when the room is 100, and no options take no height.
TEST(SpaceEditorLayout, ChecklistKeepsRoomForThreeRowsAndTheRestOfTheTray) {
    struct Case {
        int options;
        double roomBelow;
        double height;
    };
    for (const Case& test : {
             Case{1, 1000, 36},
             Case{2, 1000, 76},
             Case{20, 1000, 216},
             Case{20, 200, 120},  // the room left is 40, but three rows are kept
             Case{20, 330, 170},
             Case{2, 100, 76},
             Case{0, 1000, 0},
         }) {
        // Both inputs go into the trace because the option count 20 appears in three rows and
        // would not tell them apart.
        SCOPED_TRACE(std::to_string(test.options) + " in " + std::to_string(test.roomBelow));
        EXPECT_EQ(SpaceEditorLayout::checklistHeight(test.options, test.roomBelow), test.height);
    }
}

TEST(SpaceEditorLayout, IconButtonNamesTheIconAndItsColour) {
    EXPECT_EQ(SpaceEditorLayout::iconButtonLabel(Icon::mailRead, SpaceTint::plum), "Icon: mail read, plum. Change icon");
    // Without a tint the comma goes together with the colour, so nothing is read out for it.
    EXPECT_EQ(SpaceEditorLayout::iconButtonLabel(Icon::mailRead, SpaceTint::none), "Icon: mail read. Change icon");
    EXPECT_EQ(SpaceEditorLayout::iconButtonLabel(Icon::label, SpaceTint::graphite), "Icon: label, graphite. Change icon");
}

TEST(SpaceEditorLayout, RuleNoteTurnsToTheSyntaxOnceThereIsARuleOrText) {
    const std::string empty = "Without rules it holds the threads you add by hand.";
    const std::string syntax = "One rule per line: account, from, domain or label.";
    EXPECT_EQ(SpaceEditorLayout::ruleNote(SpaceEditorState{}), empty);
    // One letter is not a whole rule, yet it is enough to switch the note: the text counts as soon
    // as it is not empty.
    EXPECT_EQ(SpaceEditorLayout::ruleNote(SpaceEditorState{.ruleText = "f"}), syntax);
    EXPECT_EQ(SpaceEditorLayout::ruleNote(SpaceEditorState{.rules = {fromAnn()}}), syntax);
    // A space alone is already something typed.
    EXPECT_EQ(SpaceEditorLayout::ruleNote(SpaceEditorState{.ruleText = " "}), syntax);
}

TEST(SpaceEditorLayout, RulesAreaAndSavingFollowWhatIsKnownOfTheStoredRules) {
    struct Case {
        const char* what;
        SpaceEditorState editor;
        Area area;
        bool canSave;
    };
    // The purpose of editing an existing space, shared by the last three rows. The first two keep
    // the default purpose, a new space, which has no stored rules to wait for.
    const SpaceEditorState::Purpose edit = SpaceEditorState::Edit{"s1"};
    for (const Case& test : {
             Case{"new, no rules", SpaceEditorState{}, Area::none, true},
             Case{"new with a rule", SpaceEditorState{.rules = {fromAnn()}}, Area::list, true},
             // Loading hides even rules already there.
             Case{"loading", SpaceEditorState{.purpose = edit, .rules = {fromAnn()}, .isLoading = true}, Area::loading, false},
             Case{"unreadable", SpaceEditorState{.purpose = edit, .rulesUnknown = true}, Area::unknown, false},
             Case{"read", SpaceEditorState{.purpose = edit, .rules = {fromAnn()}}, Area::list, true},
         }) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(SpaceEditorLayout::rulesArea(test.editor), test.area);
        // Saving is refused exactly in the loading and unknown rows, where the stored rules are
        // not known. An empty rule list does not block it, as the first row shows.
        EXPECT_EQ(SpaceEditorLayout::canSave(test.editor), test.canSave);
    }
    EXPECT_EQ(SpaceEditorLayout::rulesAreaNote(Area::loading), "Reading the rules…");
    // Only the presence of a note is checked here, so its wording can change without touching this
    // test.
    EXPECT_FALSE(SpaceEditorLayout::rulesAreaNote(Area::unknown).empty());
    EXPECT_TRUE(SpaceEditorLayout::rulesAreaNote(Area::list).empty());
}

TEST(SpaceEditorLayout, WordsOfTheButtonsAndKeys) {
    EXPECT_EQ(SpaceEditorLayout::saveTitle(SpaceEditorState{}), "Make space");
    EXPECT_EQ(SpaceEditorLayout::saveTitle(SpaceEditorState{.purpose = SpaceEditorState::Edit{"s1"}}), "Save");
    EXPECT_EQ(SpaceEditorLayout::useTitle(0), "Use 0");
    EXPECT_EQ(SpaceEditorLayout::useTitle(12), "Use 12");
    // A tray without a title of its own falls back to the general word.
    EXPECT_EQ(SpaceEditorLayout::panelTitle(std::nullopt), "Space");
    EXPECT_EQ(SpaceEditorLayout::panelTitle("New space"), "New space");
}

TEST(SpaceEditorLayout, ChecklistRowIsReadAsTitleAndDetail) {
    SpaceTemplateProposal::Option option{.id = "acme.io", .title = "Acme"};
    // The id is never read out by itself: "acme.io" joins the label only once it is set as the
    // detail.
    EXPECT_EQ(SpaceEditorLayout::checklistLabel(option), "Acme");
    option.detail = "acme.io";
    EXPECT_EQ(SpaceEditorLayout::checklistLabel(option), "Acme, acme.io");
    EXPECT_EQ(SpaceEditorLayout::templateNote(SpaceTemplate::vips), "The people you write to most. Tick the ones that belong.");
}

}  // namespace
}  // namespace velmo
