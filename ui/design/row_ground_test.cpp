/*
 * Checks that selection takes precedence over hover, and what the grounds draw in light and dark
 * at different scale factors.
 */
#include "ui/design/row_ground.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(RowGround, SelectionWinsOverHover) {
    EXPECT_EQ(rowGround(true, true), RowGround::selected);
    EXPECT_EQ(rowGround(true, false), RowGround::selected);
    EXPECT_EQ(rowGround(false, true), RowGround::hover);
    EXPECT_EQ(rowGround(false, false), RowGround::none);
}

TEST(RowGroundLook, SelectedHasAHairlineOfOneDevicePixelAndNoShadowInDark) {
    // The hairline is one device pixel expressed in points: 1 / 1 = 1.0 at scale factor 1 and 1 /
    // 2 = 0.5 at factor 2. Both are exact in binary, so plain equality works.
    const RowGroundLook light = RowGroundLook::of(RowGround::selected, false, 1);
    EXPECT_EQ(light, (RowGroundLook{ColorToken::surfaceRaised, ColorToken::separator, 1.0, 0.06}));
    const RowGroundLook dark = RowGroundLook::of(RowGround::selected, true, 2);
    EXPECT_EQ(dark, (RowGroundLook{ColorToken::surfaceRaised, ColorToken::separator, 0.5, 0.0}));
    EXPECT_EQ(RowGroundLook::of(RowGround::hover, false, 1).fill, ColorToken::fillHover);
    EXPECT_EQ(RowGroundLook::of(RowGround::none, true, 1), RowGroundLook{});
}

}  // namespace
}  // namespace velmo
