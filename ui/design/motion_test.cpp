/*
 * Compares the animations, transitions and press scales that Motion and PressSize hand out with
 * expected springs, easings and numbers. Reduced motion reaches them by two routes: a flag passed
 * to the call, or the process-wide settings. Those settings are shared state, so the tests run on
 * a fixture and may change them freely in the body. Key values are written out as numbers, so
 * changing one in the design means changing it here too.
 */
#include "ui/design/motion.hpp"

#include <gtest/gtest.h>

#include "ui/design/press_size.hpp"

namespace velmo {
namespace {

// Sets the process-wide motion settings for one test and puts the defaults back after it.
struct MotionSettingsScope : ::testing::Test {
    // Runs even when an assertion fails, so a slowdown or reduced motion set by one test cannot
    // leak into the next.
    void TearDown() override { Motion::setSettings(MotionSettings{}); }
};

using MotionTokens = MotionSettingsScope;

// The loops that expect one reduced result cover the motions in this list and no others.
const Motion kEveryMotion[] = {Motion::row, Motion::tray, Motion::rowToThread, Motion::moment};
const Animation kEaseOut015 = Animation::easeOut(0.15);

TEST_F(MotionTokens, EachSpringPlaysWithItsResponseAndDamping) {
    EXPECT_EQ(Motion::row.animation(false), Animation::spring(0.25, 1.0));
    EXPECT_EQ(Motion::tray.animation(false), Animation::spring(0.35, 0.86));
    EXPECT_EQ(Motion::rowToThread.animation(false), Animation::spring(0.4, 0.9));
    EXPECT_EQ(Motion::moment.animation(false), Animation::spring(0.5, 0.75));
    EXPECT_EQ(Motion::rowToThread.styleSheetName(), "row-to-thread");
    // The single argument is the view's reduced flag: true swaps the spring for the same short
    // ease, whatever its response and damping.
    for (const auto& motion : kEveryMotion) EXPECT_EQ(motion.animation(true), kEaseOut015);
}

TEST_F(MotionTokens, TheProcessSwitchReducesEveryMotionThatHonoursIt) {
    Motion::setSettings({.reducesMotion = true});
    for (const auto& motion : kEveryMotion) {
        SCOPED_TRACE(motion.styleSheetName());
        // The reduced flag is false in both calls, so the ease can only come from the process
        // setting. In the two-argument form the first value says whether the element is present
        // and the second is the reduced flag.
        EXPECT_EQ(motion.animation(false), kEaseOut015);
        EXPECT_EQ(motion.animation(true, false), kEaseOut015);
    }
    // The optional forms answer reduced motion with no animation at all, while the plain forms
    // below fall back to the short ease.
    EXPECT_EQ(Motion::optionalEaseOut(false), std::nullopt);
    EXPECT_EQ(Motion::optionalRow(false), std::nullopt);
    EXPECT_EQ(Motion::morphAnimationOrNone(false), std::nullopt);
    EXPECT_EQ(Motion::momentAnimation(false), kEaseOut015);
    EXPECT_EQ(Motion::morphAnimation(false), kEaseOut015);
    EXPECT_EQ(Motion::hover(true, false), kEaseOut015);
    EXPECT_EQ(Motion::contentTransition(false), ContentTransition::opacity);
    EXPECT_EQ(Motion::contentTransitionOrNone(false), ContentTransition::none);
    EXPECT_EQ(Motion::Travel::trayStart(false), Motion::Travel::none);
    EXPECT_EQ(Motion::Travel::barRise(false), Motion::Travel::none);
    // These two follow the view's flag alone.
    EXPECT_EQ(Motion::exit(false), kEaseOut015);
    EXPECT_EQ(Motion::hoverOut(false), Animation::easeOut(0.12));
    EXPECT_EQ(Motion::exit(true), std::nullopt);
    EXPECT_EQ(Motion::hoverOut(true), std::nullopt);
}

TEST_F(MotionTokens, OptionalAnimationsPlayUnlessReduced) {
    // This ease lasts 0.3, where easeOut(false) gives 0.2, so the two are not interchangeable.
    EXPECT_EQ(Motion::optionalEaseOut(false), Animation::easeOut(0.3));
    EXPECT_EQ(Motion::optionalRow(false), Motion::row.animation(false));
    EXPECT_EQ(Motion::optionalEaseOut(true), std::nullopt);
    EXPECT_EQ(Motion::optionalRow(true), std::nullopt);
}

TEST_F(MotionTokens, AnElementThatDisappearsLeavesByTheExitNotTheSpring) {
    EXPECT_EQ(Motion::tray.animation(true, false), Motion::tray.animation(false));
    // An absent element takes the ease with the reduced flag off as well as on.
    EXPECT_EQ(Motion::tray.animation(false, false), kEaseOut015);
    EXPECT_EQ(Motion::row.animation(false, true), kEaseOut015);
}

TEST_F(MotionTokens, SlowdownsStretchTheMomentAndMorphSprings) {
    // Read before the settings change, this is the base for the stretched value below.
    EXPECT_EQ(Motion::momentAnimation(false), Animation::spring(0.5, 0.75));
    // The factor stretches the response only: the moment spring goes from 0.5 to 0.5 * 3 = 1.5 and
    // keeps its damping of 0.75. The two factors differ, so a mix-up between them would show.
    Motion::setSettings({.morphSlowdown = 2, .momentSlowdown = 3});
    EXPECT_EQ(Motion::momentAnimation(false), Animation::spring(1.5, 0.75));
    EXPECT_EQ(Motion::morphAnimation(false), Animation::spring(0.5, 1));
    EXPECT_EQ(Motion::morphAnimationOrNone(false), Animation::spring(0.5, 1));
    // Reduction wins over the slowdown: the ease stays at 0.15 rather than growing to 0.45.
    EXPECT_EQ(Motion::momentAnimation(true), kEaseOut015);
}

TEST_F(MotionTokens, HoverAndPressPickTheirAnimations) {
    // The first value says whether the pointer is over the control, the second whether motion is
    // reduced. Leaving uses the 0.12 ease either way, so only entering has a spring to replace.
    EXPECT_EQ(Motion::hover(true, false), Animation::spring(0.15, 1));
    EXPECT_EQ(Motion::hover(true, true), kEaseOut015);
    EXPECT_EQ(Motion::hover(false, false), Animation::easeOut(0.12));
    EXPECT_EQ(Motion::hover(false, true), Animation::easeOut(0.12));
    EXPECT_EQ(Motion::press(true), Animation::spring(0.15, 1));
    EXPECT_EQ(Motion::press(false), Animation::spring(0.25, 1));
    EXPECT_EQ(Motion::easeOut(true), kEaseOut015);
    EXPECT_EQ(Motion::easeOut(false), Animation::easeOut(0.2));
}

TEST_F(MotionTokens, TransitionsFadeAndOnlyMoveWhenMotionIsNotReduced) {
    const TransitionEdge fade{};
    const Transition rise = Motion::riseTransition(false);
    // A rise comes in from an offset of 8 and leaves by the plain fade, so only the way in moves.
    EXPECT_EQ(rise.insertion.offsetY, 8);
    EXPECT_EQ(rise.insertion.opacity, 0);
    EXPECT_EQ(rise.removal, fade);
    EXPECT_EQ(Motion::scaleTransition(false).insertion.scale, 0.98);
    EXPECT_EQ(Motion::riseTransition(true), (Transition{fade, fade}));
    EXPECT_EQ(Motion::scaleTransition(true), (Transition{fade, fade}));

    const UnitPoint topTrailing{1, 0};
    const Transition tray = Motion::trayTransition(false, topTrailing);
    // The tray enters from scale 0.96 on its own spring and leaves towards 0.98 with no animation
    // attached to that edge.
    EXPECT_EQ(tray.insertion, (TransitionEdge{0, 0.96, topTrailing, 0, Motion::tray.animation(false)}));
    EXPECT_EQ(tray.removal, (TransitionEdge{0, 0.98, topTrailing, 0, std::nullopt}));
    const Transition reducedTray = Motion::trayTransition(true, topTrailing);
    EXPECT_EQ(reducedTray.insertion, (TransitionEdge{0, 1, {}, 0, kEaseOut015}));
    EXPECT_EQ(reducedTray.removal, fade);
}

TEST_F(MotionTokens, PressedControlsShrinkByTheirSizeAndAtMostThreePoints) {
    // The three-point limit applies where 1 - 3 / width is above the size's own scale: 1 - 3 / 300
    // = 0.99 beats 0.95, but 1 - 3 / 40 = 0.925 does not. Widths of 0 and -5 both count as
    // unknown.
    const struct {
        const char* name;
        PressSize size;
        bool pressed, reduced;
        double width, scale;
    } cases[] = {
        {"small at 300: three points", PressSize::small, true, false, 300, 0.99},
        {"small at 40: its own scale", PressSize::small, true, false, 40, 0.95},
        {"small without a width", PressSize::small, true, false, 0, 0.95},
        {"regular without a width", PressSize::regular, true, false, -5, 0.97},
        {"large at 600: three points", PressSize::large, true, false, 600, 0.995},
        {"released", PressSize::small, false, false, 40, 1},
        {"released large", PressSize::large, false, false, 600, 1},
        {"reduced", PressSize::small, true, true, 40, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.size.scale(c.pressed, c.reduced, c.width), c.scale);
    }
    // Set after the table, so those cases run with the default settings. Here the flag is false
    // and the process switch alone keeps the scale at 1.
    Motion::setSettings({.reducesMotion = true});
    for (const auto& size : PressSize::allCases) EXPECT_EQ(size.scale(true, false, 40), 1);
}

}  // namespace
}  // namespace velmo
