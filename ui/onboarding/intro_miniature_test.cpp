#include "ui/onboarding/intro_miniature.hpp"

#include <gtest/gtest.h>

#include "ui/commands/shortcuts.hpp"

namespace velmo {
namespace {

// Rows that take room in the list, read from where the next row of their stack sits.
constexpr double kMiniatureRowStep = 28;

TEST(IntroHint, LabelsAndRawValues) {
    const struct {
        IntroHint hint;
        const char* label;
    } cases[] = {
        {IntroHint::stack1, "1"},      {IntroHint::stack2, "2"},      {IntroHint::stack3, "3"},
        {IntroHint::all, "Ctrl+0"},    {IntroHint::space1, "Ctrl+1"}, {IntroHint::space2, "Ctrl+2"},
        {IntroHint::space3, "Ctrl+3"}, {IntroHint::archive, "A"},     {IntroHint::undo, "Ctrl+Z"},
    };
    for (int raw = 0; raw < 9; ++raw) {
        SCOPED_TRACE(raw);
        ASSERT_EQ(introHint(raw), cases[raw].hint);
        EXPECT_EQ(label(cases[raw].hint), cases[raw].label);
    }
    EXPECT_FALSE(introHint(9));
    EXPECT_FALSE(introHint(-1));
    // The archive cap is what the shortcut table binds to archiving.
    EXPECT_EQ(label(IntroHint::archive), Shortcuts::stroke(ShortcutAction::archive)->hint());
}

TEST(IntroMiniature, EmptyShowsNothing) {
    const IntroMiniature& empty = IntroMiniature::empty;
    for (const IntroPlacement& row : empty.rows) EXPECT_EQ(row, IntroPlacement::hidden());
    for (const IntroPlacement& header : empty.headers) EXPECT_EQ(header, IntroPlacement::hidden());
    for (const IntroPlacement& entry : empty.entries) EXPECT_EQ(entry, IntroPlacement::hidden());
    EXPECT_EQ(empty.pill, IntroPlacement::hidden());
    EXPECT_FALSE(empty.selectedEntry);
    EXPECT_FALSE(empty.selectedRow);
    EXPECT_EQ(empty.ring, 1);
    for (int raw = 0; raw < 9; ++raw) EXPECT_EQ(empty.hint(*introHint(raw)), 0);
}

TEST(IntroMiniature, RowsSettleIntoThreeStacks) {
    const IntroMiniature settled = IntroMiniature::at(1.95);
    for (int m = 0; m < 9; ++m) {
        SCOPED_TRACE(m);
        EXPECT_DOUBLE_EQ(settled.rows[m].opacity, 1);
        EXPECT_DOUBLE_EQ(settled.rows[m].scale, 1);
        EXPECT_NEAR(settled.rows[m].rotation, 0, 1e-9);
        EXPECT_NEAR(settled.rows[m].x, 0, 1e-9);
    }
    for (int stack = 0; stack < 3; ++stack) {
        SCOPED_TRACE(stack);
        EXPECT_DOUBLE_EQ(settled.headers[stack].opacity, 1);
        // A header above its three rows, each a row's height below the one before.
        EXPECT_LT(settled.headers[stack].y, settled.rows[3 * stack].y);
        EXPECT_NEAR(settled.rows[3 * stack + 1].y - settled.rows[3 * stack].y, kMiniatureRowStep, 1e-9);
        EXPECT_NEAR(settled.rows[3 * stack + 2].y - settled.rows[3 * stack + 1].y, kMiniatureRowStep, 1e-9);
        EXPECT_DOUBLE_EQ(IntroMiniature::at(3).hints[stack], 0.4);  // pressed and released
    }
    for (const IntroPlacement& entry : settled.entries) EXPECT_EQ(entry.opacity, 0);
    EXPECT_FALSE(settled.selectedEntry);
    EXPECT_FALSE(settled.selectedRow);
    EXPECT_EQ(settled.pill.opacity, 0);
    EXPECT_EQ(settled.hint(IntroHint::archive), 0);

    // Before they fly in, nothing of the list shows.
    const IntroMiniature early = IntroMiniature::at(-0.6);
    for (const IntroPlacement& row : early.rows) EXPECT_EQ(row.opacity, 0);
    for (const IntroPlacement& header : early.headers) EXPECT_EQ(header.opacity, 0);
}

TEST(IntroMiniature, TheFirstSpaceKeepsItsRows) {
    const IntroMiniature spaced = IntroMiniature::at(3.95);
    ASSERT_EQ(spaced.selectedEntry, 1);
    EXPECT_FALSE(spaced.selectedRow);
    for (const IntroPlacement& entry : spaced.entries) EXPECT_DOUBLE_EQ(entry.opacity, 1);
    EXPECT_NEAR(spaced.entries[0].x, -226 + 66, 1e-9);  // the list has moved right for the sidebar
    EXPECT_NEAR(spaced.rows[0].x, 66, 1e-9);
    for (const int folded : {2, 5, 7, 8}) {
        SCOPED_TRACE(folded);
        EXPECT_EQ(spaced.rows[folded].opacity, 0);
    }
    for (const int kept : {0, 1, 3, 4, 6}) {
        SCOPED_TRACE(kept);
        EXPECT_DOUBLE_EQ(spaced.rows[kept].opacity, 1);
    }
    // Only the kept rows take room: the next stack's header follows row 1 directly, and the third
    // stack's follows row 4.
    EXPECT_NEAR(spaced.rows[1].y - spaced.rows[0].y, kMiniatureRowStep, 1e-9);
    EXPECT_NEAR(spaced.rows[3].y - spaced.rows[1].y, kMiniatureRowStep + 24, 1e-9);
    EXPECT_NEAR(spaced.rows[6].y - spaced.rows[4].y, kMiniatureRowStep + 24, 1e-9);
    EXPECT_DOUBLE_EQ(spaced.hint(IntroHint::space1), 0.4);
    EXPECT_DOUBLE_EQ(spaced.hint(IntroHint::all), 0.4);
}

TEST(IntroMiniature, TheArchivedRowLeavesWithAnUndoNotice) {
    const IntroMiniature archived = IntroMiniature::at(5.95);
    EXPECT_EQ(archived.rows[1].opacity, 0);
    EXPECT_NEAR(archived.rows[1].x, 66 + 80, 1e-9);  // slid out to the right
    EXPECT_NEAR(archived.rows[3].y - archived.rows[0].y, kMiniatureRowStep + 24, 1e-9);  // row 1 takes no room either
    EXPECT_EQ(archived.selectedRow, 3);
    EXPECT_EQ(archived.selectedEntry, 1);
    EXPECT_DOUBLE_EQ(archived.pill.opacity, 1);
    EXPECT_NEAR(archived.ring, 0.58, 1e-12);
    EXPECT_DOUBLE_EQ(archived.hint(IntroHint::undo), 1);
    EXPECT_DOUBLE_EQ(archived.hint(IntroHint::archive), 0.4);

    // The selection first lands on the archived row, then moves to the next.
    EXPECT_EQ(IntroMiniature::at(4.5).selectedRow, 1);
    // The countdown ring is full until 4.9 s and empty from 7.4 s.
    EXPECT_DOUBLE_EQ(IntroMiniature::at(4.9).ring, 1);
    EXPECT_EQ(IntroMiniature::at(7.45).ring, 0);
    EXPECT_EQ(IntroMiniature::at(9).ring, 0);
}

}  // namespace
}  // namespace velmo
