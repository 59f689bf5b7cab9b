/*
 * Checks the scroll position that brings a row into view and the height that floating bars cover
 * at the bottom; a missing value means no scroll is needed.
 */
#include "ui/listlayout/list_reveal.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace velmo {
namespace {

Rect revealRows(double from, double to) { return {{0, from}, {300, to - from}}; }

TEST(ListReveal, ScrollsOnlyAsFarAsTheCoveredEdgesAsk) {
    const Rect visible = revealRows(100, 600);
    const struct {
        const char* name;
        Rect row;
        double bottom;
        std::optional<double> expected;
    } cases[] = {
        {"under the pinned header", revealRows(110, 150), 0, 80},
        {"fully visible", revealRows(200, 240), 0, std::nullopt},
        {"below the bottom edge", revealRows(590, 630), 0, 130},
        {"above the visible part", revealRows(50, 90), 0, 20},
        {"near the top of the document", revealRows(10, 40), 0, 0},
        {"hidden by two floating bars", revealRows(500, 540), 116, 156},
        {"taller than the uncovered height shows its top", revealRows(300, 900), 72, 270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With 30 covered at the top, a row starting at 110 scrolls to 80. With 116 covered below,
        // the free part ends at 484, so a row ending at 540 needs 56 more: 156.
        EXPECT_EQ(ListReveal::scrollTop(c.row, visible, 30, c.bottom), c.expected);
    }
}

TEST(ListReveal, EachFloatingBarAfterTheFirstAddsLess) {
    EXPECT_EQ(ListReveal::bottomClearance(0), 0);
    // The first bar takes 72 and each later one here 44: 72 + 44 = 116, 116 + 44 = 160.
    EXPECT_EQ(ListReveal::bottomClearance(1), 72);
    EXPECT_EQ(ListReveal::bottomClearance(2), 116);
    EXPECT_EQ(ListReveal::bottomClearance(3), 160);
}

}  // namespace
}  // namespace velmo
