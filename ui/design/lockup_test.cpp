#include "ui/design/lockup.hpp"

#include <gtest/gtest.h>

#include "ui/design/mark.hpp"
#include "ui/design/wordmark.hpp"

namespace velmo {
namespace {

TEST(BrandMarks, WidthsFollowTheHeight) {
    EXPECT_NEAR(Mark{.height = 40}.width(), 31.66, 0.005);
    EXPECT_DOUBLE_EQ(Wordmark{.height = 12}.width(), 44);
    EXPECT_DOUBLE_EQ(Lockup{.height = 29}.width(), 108);
}

TEST(Lockup, DrawsAtMostFiveLettersWithTheirOffsetOpacityAndBlur) {
    const IntroPlacement moved{.x = 3, .y = -2, .scale = 2, .opacity = 0.5, .rotation = 30, .blur = 4};
    Lockup lockup{.height = 29, .mark = {}, .letters = std::vector<IntroPlacement>(7, moved)};
    const auto seven = lockup.letterLayers();
    ASSERT_EQ(seven.size(), 5u);
    EXPECT_EQ(seven.front(), (Lockup::Layer{"LockupLetter1", 3, -2, 0.5, 4}));
    EXPECT_EQ(seven.back().assetName, "LockupLetter5");

    lockup.letters.resize(3);
    const auto three = lockup.letterLayers();
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three.back().assetName, "LockupLetter3");

    EXPECT_EQ(Lockup{.height = 29}.letterLayers(), (std::vector<Lockup::Layer>{
        {"LockupLetter1"}, {"LockupLetter2"}, {"LockupLetter3"}, {"LockupLetter4"}, {"LockupLetter5"}}));
}

TEST(Lockup, TheMarkOnlyFades) {
    const Lockup still{.height = 29};
    Lockup moved = still;
    moved.mark = IntroPlacement{.x = 40, .y = 9, .scale = 3, .opacity = 1, .rotation = 90, .blur = 6};
    EXPECT_EQ(moved.markLayer(), still.markLayer());
    moved.mark.opacity = 0.25;
    EXPECT_EQ(moved.markLayer(), (Lockup::Layer{"LockupMark", 0, 0, 0.25, 0}));
}

}  // namespace
}  // namespace velmo
