/*
 * Pins the shadow opacities, mask margins and translucency choice of both elevations.
 */
#include "ui/design/elevation.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(ElevationShadow, CardsCastADarkerShadowThanTraysInTheDark) {
    EXPECT_DOUBLE_EQ(ElevationShadow::opacity(Elevation::card, false), 0.06);
    EXPECT_DOUBLE_EQ(ElevationShadow::opacity(Elevation::tray, false), 0.1);
    // The order flips with the appearance: 0.06 is below 0.1 in light, 0.3 above 0.26 in dark.
    EXPECT_DOUBLE_EQ(ElevationShadow::opacity(Elevation::card, true), 0.3);
    EXPECT_DOUBLE_EQ(ElevationShadow::opacity(Elevation::tray, true), 0.26);
    // From radius 3 and offset 1: 2 × 3 + 1.
    EXPECT_DOUBLE_EQ(ElevationShadow::maskMargin(Elevation::card), 7);
    EXPECT_DOUBLE_EQ(ElevationShadow::maskMargin(Elevation::tray), 56);
    EXPECT_TRUE(ElevationShadow::asksForTranslucency(Elevation::tray));
    EXPECT_FALSE(ElevationShadow::asksForTranslucency(Elevation::card));
}

}  // namespace
}  // namespace velmo
