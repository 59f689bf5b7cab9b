/*
 * Pins the spacing grid, corner radii and dotted stroke to exact values.
 */
#include "ui/design/spacing.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

TEST(Spacing, StepsRunOnTheFourPointGridInOrder) {
    std::vector<int> numbers;
    for (const auto& step : Spacing::steps) {
        numbers.push_back(step.n);
        EXPECT_EQ(step.points, 4.0 * step.n) << step.n;
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 6, 8, 12}));
}

TEST(Radius, ConcentricCornersNeverDropBelowFourPoints) {
    // 28 - 8 passes through as 20, 8 - 6 = 2 is raised to 4, 20 - 16 lands exactly on the limit,
    // and 6 - 20 is negative yet still gives 4.
    const struct {
        double outer, inset, expected;
    } cases[] = {{28, 8, 20}, {8, 6, 4}, {Radius::card, 16, 4}, {4, 0, 4}, {6, 20, 4}, {12, 7.5, 4.5}};
    for (const auto& c : cases) {
        EXPECT_EQ(Radius::concentric(c.outer, c.inset), (Size{c.expected, c.expected})) << c.outer << " - " << c.inset;
    }
    EXPECT_EQ(Radius::shape(Radius::tray), (RoundedShape{28, true}));
}

TEST(Stroke, DottedDrawsRoundDotsEveryFourPoints) {
    const StrokeStyle& dotted = Stroke::dotted();
    EXPECT_EQ(dotted, (StrokeStyle{1, LineCap::round, LineJoin::miter, 10, {0.001, 4}, 0}));
    // Equal addresses show that repeated calls return one shared object.
    EXPECT_EQ(&dotted, &Stroke::dotted());
}

}  // namespace
}  // namespace velmo
