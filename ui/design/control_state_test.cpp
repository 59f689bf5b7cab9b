/*
 * Pins the looks of ControlState and the scale and animation of PressScale against literal tables.
 * Most cases build a value from flags and compare its results directly, with no set-up. The
 * reduced-motion case is different: it changes the settings held by Motion and has to put them
 * back for the tests that run after it.
 */
#include "ui/design/control_state.hpp"

#include <gtest/gtest.h>

#include "ui/design/motion.hpp"

namespace velmo {
namespace {

using StateFill = ControlState::Fill;
using StatePhase = ControlState::Phase;

// Three flags give 2 × 2 × 2 = 8 rows, so no combination is left to inference. The four disabled
// rows expect identical looks, which proves that hover and press have no effect there.
TEST(ControlState, DerivesEveryLookFromTheEightStates) {
    // The overlay numbers are written out instead of taken from Emphasis, so changing accentHover
    // or accentPressed fails here.
    const struct {
        bool hovered, pressed, enabled;
        StatePhase phase;
        StateFill fill, restingFill;
        bool highlighted;
        double overlay;
    } cases[] = {
        {false, false, true, StatePhase::rest, StateFill::none, StateFill::quiet, false, 0},
        {true, false, true, StatePhase::hovered, StateFill::quiet, StateFill::strong, true, 0.06},
        {false, true, true, StatePhase::pressed, StateFill::strong, StateFill::strong, true, 0.12},
        {true, true, true, StatePhase::pressed, StateFill::strong, StateFill::strong, true, 0.12},
        {false, false, false, StatePhase::disabled, StateFill::none, StateFill::none, false, 0},
        {true, false, false, StatePhase::disabled, StateFill::none, StateFill::none, false, 0},
        {false, true, false, StatePhase::disabled, StateFill::none, StateFill::none, false, 0},
        {true, true, false, StatePhase::disabled, StateFill::none, StateFill::none, false, 0},
    };
    for (const auto& c : cases) {
        const ControlState state{c.hovered, c.pressed, c.enabled};
        // Names the flags in a failure message, since all rows share the same expectation lines.
        SCOPED_TRACE(testing::Message() << "hovered " << c.hovered << " pressed " << c.pressed << " enabled " << c.enabled);
        EXPECT_EQ(state.phase(), c.phase);
        EXPECT_EQ(state.fill(), c.fill);
        // Passing false must give the same result as the overload without an argument.
        EXPECT_EQ(state.fill(false), c.fill);
        EXPECT_EQ(state.fill(true), StateFill::strong);  // on wins, even disabled
        EXPECT_EQ(state.restingFill(), c.restingFill);
        EXPECT_EQ(state.isHighlighted(), c.highlighted);
        EXPECT_DOUBLE_EQ(state.overlayOpacity(), c.overlay);
    }
    // A default state is enabled and at rest. The parentheses keep the macro from splitting the
    // braced list at its commas.
    EXPECT_EQ(ControlState{}, (ControlState{false, false, true}));
}

TEST(ControlState, FillsComeFromRawValuesInOrderAndDrawTheirColours) {
    EXPECT_EQ(ControlState::fillFromRaw(0), StateFill::none);
    EXPECT_EQ(ControlState::fillFromRaw(2), StateFill::strong);
    EXPECT_EQ(ControlState::fillFromRaw(3), std::nullopt);
    EXPECT_EQ(ControlState::fillFromRaw(-1), std::nullopt);
    // Scoped enumerators compare by their underlying values, so reordering the raw numbers would
    // break this.
    EXPECT_LT(StateFill::none, StateFill::quiet);
    EXPECT_LT(StateFill::quiet, StateFill::strong);
    EXPECT_EQ(ControlState::fillColor(StateFill::none), std::nullopt);
    EXPECT_EQ(ControlState::fillColor(StateFill::quiet), ColorToken::fillQuiet);
    EXPECT_EQ(ControlState::fillColor(StateFill::strong), ColorToken::surfaceSelected);
}

TEST(ControlState, ShowsHoverAtOnceAndFadesItOut) {
    EXPECT_EQ(ControlState::hoverAnimation(true), std::nullopt);
    EXPECT_EQ(ControlState::hoverAnimation(false), Animation::easeOut(0.12));
}

// The expected values fit a shrink of at most 3 points: 0.985 of 200 and 0.995 of 600 both lose 3,
// while 0.97 of 60 loses only 1.8 and so keeps the full press scale. Width 0 leaves the small size
// at its full 0.95.
TEST(PressScale, ShrinksAPressedEnabledControlBoundedByItsWidth) {
    const ControlState pressed{false, true, true};
    const struct {
        const char* name;
        PressScale press;
        double scale;
    } cases[] = {
        {"regular at 60", {pressed, PressSize::regular, 60, false}, 0.97},
        {"regular at 200", {pressed, PressSize::regular, 200, false}, 0.985},
        {"large at 600", {pressed, PressSize::large, 600, false}, 0.995},
        {"small at unknown width", {pressed, PressSize::small, 0, false}, 0.95},
        {"not pressed", {ControlState{true, false, true}, PressSize::regular, 0, false}, 1},
        {"pressed but disabled", {ControlState{true, true, false}, PressSize::regular, 0, false}, 1},
        {"no press size", {pressed, std::nullopt, 60, false}, 1},
        {"system reduces motion", {pressed, PressSize::small, 0, true}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.press.scale(), c.scale);
    }
}

TEST(PressScale, KeepsScaleOneUnderTheReducedMotionSwitchWhileColoursChange) {
    // The settings outlive this test, so the earlier ones are kept for the last step.
    const MotionSettings before = Motion::settings();
    Motion::setSettings(MotionSettings{.reducesMotion = true});
    // The value's own reduceMotion is false here, so a scale of 1 can only come from the shared
    // setting.
    const PressScale press{ControlState{true, true, true}, PressSize::small, 0, false};
    EXPECT_DOUBLE_EQ(press.scale(), 1);
    EXPECT_EQ(press.state.fill(), StateFill::strong);
    // Reached even after a failed check, because EXPECT macros report and carry on; an ASSERT
    // above would return early and leave motion reduced.
    Motion::setSettings(before);
}

TEST(PressScale, MovesOnThePressSpringsOnlyWithAPressSize) {
    const ControlState pressed{false, true, true};
    EXPECT_EQ((PressScale{pressed, PressSize::regular, 0, false}.animation()), Motion::pressDown());
    // A default state is not pressed, which selects the upward spring.
    EXPECT_EQ((PressScale{ControlState{}, PressSize::regular, 0, false}.animation()), Motion::pressUp());
    EXPECT_EQ((PressScale{pressed, std::nullopt, 0, false}.animation()), std::nullopt);
}

}  // namespace
}  // namespace velmo
