/*
 * Checks the offset at the peaks and zero crossings of one shake, after different numbers of
 * finished shakes, and with no travel.
 */
#include "ui/trays/drop_shake.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// The sine peaks at the odd eighths with alternating sign, and 1 − f shrinks the peaks: at 3/8 the
// offset is −1 · 3 · 5/8 = −1.875.
TEST(DropShake, SwingsTwiceWithAShrinkingAmplitudeAndComesToRest) {
    const struct {
        double fraction;
        double expected;
    } cases[] = {
        {1.0 / 8, 2.625}, {3.0 / 8, -1.875}, {5.0 / 8, 1.125}, {7.0 / 8, -0.375},
        {0, 0},           {0.25, 0},         {0.5, 0},         {0.75, 0},
    };
    for (const double shakes : {0.0, 1.0, 4.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "shakes " << shakes << ", fraction " << c.fraction);
            // The sine of a rounded multiple of π is not exactly 0, hence the tolerance.
            EXPECT_NEAR((DropShake{shakes + c.fraction, 3}.offset()), c.expected, 1e-9);
        }
    }
    // Reduced motion: no travel, no movement anywhere.
    EXPECT_EQ((DropShake{2.125, 0}.offset()), 0);
}

}  // namespace
}  // namespace velmo
