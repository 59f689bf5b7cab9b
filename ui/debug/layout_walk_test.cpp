/*
 * Checks the text judgement, the rectangle functions and the report line against fixed
 * measurements. The text cases start from measuredText and change just the fields their rule
 * reads, so a failure points at one rule. The rectangle cases sit on both sides of the tolerance,
 * and the line cases compare the written wording.
 */
#include "ui/debug/layout_walk.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// A text nothing clips: it is visible over its whole allocated width, does not wrap and has no
// ellipsis. A natural width more than half a point above the width is therefore enough to make it
// cut.
TextMeasure measuredText(double width, double natural) {
    TextMeasure measure;
    measure.allocated = {width, 20};
    measure.visibleWidth = width;
    measure.naturalWidth = natural;
    return measure;
}

TEST(LayoutWalk, JudgesEachTextByItsRoomAndWhatTheDesignAsks) {
    // Takes the measure by value, so each case changes a copy of its own.
    const auto with = [](TextMeasure measure, auto change) {
        change(measure);
        return measure;
    };
    // The two cases with room beside an asked ellipsis differ in one sum: 80 + 60 + 0.5 is 140.5
    // and would hold the 120 needed, while 80 + 20 + 0.5 is 100.5 and would not.
    const struct {
        const char* name;
        TextMeasure measure;
        std::optional<LayoutFault> expected;
    } cases[] = {
        {"a text with its room", measuredText(120, 120), std::nullopt},
        {"half a point short is rounding", measuredText(119.6, 120), std::nullopt},
        {"an ellipsis no one asked for", with(measuredText(80, 120), [](auto& m) { m.ellipsized = true; }), LayoutFault::ellipsized},
        {"an ellipsis the design asks for",
         with(measuredText(80, 120), [](auto& m) { m.ellipsized = m.ellipsisAsked = true; }), std::nullopt},
        {"an asked ellipsis with the room it lacks empty beside it",
         with(measuredText(80, 120), [](auto& m) { m.ellipsized = m.ellipsisAsked = true; m.roomBeside = 60; }),
         LayoutFault::ellipsizedWithRoom},
        {"an asked ellipsis with less room beside it than it lacks",
         with(measuredText(80, 120), [](auto& m) { m.ellipsized = m.ellipsisAsked = true; m.roomBeside = 20; }), std::nullopt},
        {"an asked ellipsis cut again by an ancestor",
         with(measuredText(80, 120), [](auto& m) { m.ellipsized = m.ellipsisAsked = true; m.visibleWidth = 50; }), LayoutFault::cut},
        {"a line drawn past its own allocation", measuredText(80, 120), LayoutFault::cut},
        {"a whole line cut by a clipping ancestor", with(measuredText(120, 120), [](auto& m) { m.visibleWidth = 60; }), LayoutFault::cut},
        {"wrapped lines in their width and height",
         with(measuredText(80, 200), [](auto& m) { m.wraps = true; m.heightForWidth = 20; }), std::nullopt},
        {"a word broken over two lines",
         with(measuredText(80, 200), [](auto& m) { m.wraps = m.splitsWord = true; m.heightForWidth = 20; }), LayoutFault::wordSplit},
        {"wrapped lines taller than their room",
         with(measuredText(80, 200), [](auto& m) { m.wraps = true; m.heightForWidth = 40; }), LayoutFault::heightCut},
    };
    for (const auto& c : cases) {
        // Names the case in a failure, since every case runs through the same expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textFault(c.measure), c.expected);
    }
}

TEST(LayoutWalk, AChildLiesOutsideOnlyPastTheTolerance) {
    const Rect parent{{10, 10}, {100, 40}};
    EXPECT_FALSE(liesOutside(parent, parent));
    // Both edges miss by 0.4: the left is 9.6 against 10, the right 110.4 against 110.
    EXPECT_FALSE(liesOutside(Rect{{9.6, 10}, {100.8, 40}}, parent));
    EXPECT_TRUE(liesOutside(Rect{{2, 10}, {100, 40}}, parent));
    // Only the bottom edge is out: 10 + 44 is 54, past 50.5.
    EXPECT_TRUE(liesOutside(Rect{{10, 10}, {100, 44}}, parent));
    // The left and top come from the parent (10), the right and bottom from the first rectangle
    // (50), which leaves 40 by 40.
    EXPECT_EQ(intersection(Rect{{0, 0}, {50, 50}}, parent), (Rect{{10, 10}, {40, 40}}));
    // The clip ends at x 110, before the rectangle starts at 200. Only the size is compared, as
    // the origin of an empty result marks no shared corner.
    EXPECT_EQ(intersection(Rect{{200, 0}, {50, 50}}, parent).size, (Size{0, 0}));
}

TEST(LayoutWalk, AFindingLineNamesTheViewTheWidgetAndWhatItLacked) {
    LayoutFinding cut{.fault = LayoutFault::ellipsized,
                      .name = "Send later",
                      .text = "Send\nlater",
                      .path = "VelmoComposerCard > GtkBox > GtkLabel",
                      .drawn = 80.4,
                      .needed = 120};
    // The line feed in the text becomes a space, which makes it equal to the name, so no "named"
    // part is expected.
    EXPECT_EQ(layoutFindingLine("composer", 488, cut),
              "composer 488: ellipsized \"Send later\" drawn 80 of 120 in VelmoComposerCard > GtkBox > GtkLabel");
    // Ten characters too many: 60 remain before the ellipsis, and the text now differs from the
    // name, which must appear.
    cut.text = std::string(70, 'a');
    EXPECT_NE(layoutFindingLine("composer", 488, cut).find("\"" + std::string(60, 'a') + "…\" named \"Send later\""),
              std::string::npos);
    // Without a text the quoted part is left out and the name alone identifies the widget.
    const LayoutFinding outside{.fault = LayoutFault::outsideParent,
                                .name = "Esc",
                                .path = "VelmoKeyHint",
                                .bounds = {{470, 12}, {40, 20}},
                                .parent = {{0, 0}, {488, 44}}};
    EXPECT_EQ(layoutFindingLine("quick-switch", 488, outside),
              "quick-switch 488: outside its parent named \"Esc\" at 470,12 40x20 of 0,0 488x44 in VelmoKeyHint");
}

}  // namespace
}  // namespace velmo
