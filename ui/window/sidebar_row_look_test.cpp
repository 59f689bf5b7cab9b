/*
 * Checks how sidebar rows and their icon buttons look in each listed state, and how the shared
 * drop highlight reports changes. The look tests compare plain values from tables or direct calls,
 * and the raised flag worked out for a row is passed on to the colour functions. The drop test
 * works on the process-wide instance, so what it leaves there outlasts it.
 */
#include "ui/window/sidebar_row_look.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "ui/window/sidebar_drop.hpp"

namespace velmo {
namespace {

using Fill = ControlState::Fill;

// The table holds six of the eight combinations; a press with just one of selection or hover is
// left out.
TEST(SidebarRowLook, APressWinsThenSelectionThenHover) {
    struct Case {
        bool selected, pressed, hovered;
        Fill fill;
        bool raised;
    };
    const std::vector<Case> cases{
        {false, true, false, Fill::strong, true},  {true, true, true, Fill::strong, true},
        {true, false, true, Fill::strong, true},   {true, false, false, Fill::strong, false},
        {false, false, true, Fill::quiet, true},   {false, false, false, Fill::none, false},
    };
    for (const Case& c : cases) {
        const auto look = SidebarRowLook::of(c.selected, c.pressed, c.hovered);
        // The streamed flags tell which case failed, since the loop sets no trace.
        EXPECT_EQ(look.fill, c.fill) << c.selected << c.pressed << c.hovered;
        EXPECT_EQ(look.isRaised, c.raised) << c.selected << c.pressed << c.hovered;
    }
    // Ties the two visible fills to their colour tokens, which the table above does not check.
    EXPECT_EQ(ControlState::fillColor(Fill::strong), ColorToken::surfaceSelected);
    EXPECT_EQ(ControlState::fillColor(Fill::quiet), ColorToken::fillQuiet);
}

TEST(SidebarRowLook, MarksBrightenWithSelectionAndRaiseButATintStays) {
    // A selected row resting under no pointer: strong ground, marks not raised, yet bright.
    const auto selected = SidebarRowLook::of(true, false, false);
    EXPECT_EQ(sidebarMarkColor(true, selected.isRaised), ColorToken::textPrimary);
    EXPECT_EQ(sidebarIconColor(SpaceTint::none, true, selected.isRaised), ColorToken::textPrimary);
    const auto hovered = SidebarRowLook::of(false, false, true);
    EXPECT_EQ(sidebarMarkColor(false, hovered.isRaised), ColorToken::textSecondary);
    EXPECT_EQ(sidebarMarkColor(false, false), ColorToken::textTertiary);
    EXPECT_EQ(sidebarNameStyle(true), TextStyle::rowSender);
    EXPECT_EQ(sidebarNameStyle(false), TextStyle::rowSubject);

    // All four combinations must give the same token, so neither selection nor raise may be looked
    // at before the tint.
    for (const bool isSelected : {false, true}) {
        for (const bool isRaised : {false, true}) {
            EXPECT_EQ(sidebarIconColor(SpaceTint::sage, isSelected, isRaised), ColorToken::spaceSage);
        }
    }
}

TEST(SidebarIconButtonMark, FillsWhileSelectedOrHeldAndBrightensUnderAnEnabledPointer) {
    struct Case {
        bool selected;
        ControlState state;
        SidebarIconButtonMark mark;
    };
    // A state lists hovered, pressed, enabled; a mark lists filled, selected. The second case is
    // therefore plain hover, which brightens without filling.
    const std::vector<Case> cases{
        {false, {false, false, true}, {false, false}},
        {false, {true, false, true}, {false, true}},
        {false, {true, true, true}, {true, true}},
        {true, {false, false, true}, {true, true}},
        // A disabled button under the pointer stays at rest.
        {false, {true, false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SidebarIconButtonMark::of(c.selected, c.state), c.mark)
            << c.selected << c.state.isHovered << c.state.isPressed << c.state.isEnabled;
    }
}

TEST(SidebarDrop, TellsItsObserversOnlyOfAChangedTarget) {
    SidebarDrop& drop = SidebarDrop::shared();
    EXPECT_EQ(&drop, &SidebarDrop::shared());
    int told = 0;
    const Subscription watching = drop.shownTarget.subscribe([&] { ++told; });
    const std::string target = SidebarDrop::spaceTarget("s1");
    EXPECT_EQ(target, "space:s1");
    EXPECT_EQ(SidebarDrop::todoTarget("today"), "todo:today");

    drop.shownTarget.set(target);
    // The same key a second time must leave the count at 1.
    drop.shownTarget.set(target);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(drop.shows("space:s1"));
    EXPECT_FALSE(drop.shows("space:s2"));
    // Clearing a held key is a change and takes the count to 2; the second clear finds none and
    // adds nothing. It also leaves the shared instance with no highlight.
    drop.shownTarget.set(std::nullopt);
    drop.shownTarget.set(std::nullopt);
    EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace velmo
