/*
 * Pins the numbers for radius 8: inside keeps 8, around grows to 10, and both bands are 2 wide.
 */
#include "ui/design/focus_ring.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using Outline = FocusRing::Outline;

TEST(FocusRing, DrawsATwoPointBandInsideOrAroundTheControl) {
    EXPECT_EQ((FocusRing{8, true, true}.outline()), (Outline{0, 8, 2}));
    EXPECT_EQ((FocusRing{8, true, false}.outline()), (Outline{2, 10, 2}));
    // isInside is set here too, which shows that being hidden wins over the choice of side.
    EXPECT_EQ((FocusRing{8, false, true}.outline()), std::nullopt);
}

TEST(FocusRing, ASurfaceShowsItsRingAroundOnlyUnderKeyboardFocusAndWithARadius) {
    EXPECT_EQ(FocusRing::forSurface(8, true).outline(), (Outline{2, 10, 2}));
    EXPECT_EQ(FocusRing::forSurface(8, false).outline(), std::nullopt);
    EXPECT_EQ(FocusRing::forSurface(std::nullopt, true).outline(), std::nullopt);
}

}  // namespace
}  // namespace velmo
