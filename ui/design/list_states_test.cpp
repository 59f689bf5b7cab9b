#include "ui/design/list_states.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "ui/design/motion.hpp"
#include "ui/design/subtle_scroller.hpp"
#include "ui/design/sync_line.hpp"

namespace velmo {
namespace {

// Restores the process-wide motion settings a test changed.
struct MotionSwitch {
    explicit MotionSwitch(bool reduces) { Motion::setSettings(MotionSettings{reduces}); }
    ~MotionSwitch() { Motion::setSettings(MotionSettings{}); }
};

TEST(SkeletonRow, RowsCycleTheirWidthsAndFadeTowardsTheBottom) {
    const struct {
        int index;
        double first, second, opacity;
    } cases[] = {{0, 128, 300, 1}, {5, 96, 216, 4 / 9.0}, {8, 128, 256, 1 / 9.0}};
    for (const auto& c : cases) {
        const SkeletonRow row = SkeletonRow::at(c.index);
        EXPECT_EQ(row.firstLineWidth, c.first) << c.index;
        EXPECT_EQ(row.secondLineWidth, c.second) << c.index;
        EXPECT_NEAR(row.opacity, c.opacity, 1e-12) << c.index;
    }
}

TEST(SkeletonPhase, HiddenThenShownAtFullStrengthThenBreathingUnlessReduced) {
    EXPECT_EQ(SkeletonPhase{}.opacity(), 0);
    EXPECT_EQ((SkeletonPhase{true, false}.opacity()), 1);
    const SkeletonPhase breathing = SkeletonPhase::afterWait(false);
    EXPECT_TRUE(breathing.isDimmed);
    EXPECT_EQ(breathing.opacity(), 0.7);
    EXPECT_FALSE(SkeletonPhase::afterWait(true).isDimmed);
    MotionSwitch reduced{true};
    EXPECT_FALSE(SkeletonPhase::afterWait(false).isDimmed);
}

TEST(StampLanding, LandsOnceOnFirstAppearance) {
    StampLanding stamp{true};
    EXPECT_EQ(stamp.look(false), (StampLanding::Look{Motion::stampStartScale, 0}));
    EXPECT_EQ(stamp.appear(false), Motion::momentAnimation(false));
    EXPECT_EQ(stamp.look(false), (StampLanding::Look{1, 1}));
    EXPECT_EQ(stamp.appear(false), std::nullopt);

    StampLanding resting{false};
    EXPECT_EQ(resting.look(false), (StampLanding::Look{1, 1}));
    EXPECT_EQ(resting.appear(false), std::nullopt);
}

TEST(StampLanding, ReducedMotionOnlyFadesIn) {
    StampLanding stamp{true};
    EXPECT_EQ(stamp.look(true), (StampLanding::Look{1, 0}));
    EXPECT_EQ(stamp.appear(true), Motion::reducedAnimation());
}

TEST(SyncLineLayers, FractionAndMotionChooseTheLayers) {
    const std::optional<double> none;
    const struct {
        std::optional<double> fraction;
        bool reduced;
        SyncLineLayers expected;
    } cases[] = {
        {0.0, false, {0.0, 0.0}},      {0.5, false, {100.0, 100.0}}, {0.5, true, {100.0, none}},
        {-1.0, false, {0.0, 0.0}},     {1.5, false, {200.0, 200.0}}, {std::nullopt, false, {none, 200.0}},
        {std::nullopt, true, {200.0, none}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SyncLineLayers::of(c.fraction, 200, c.reduced), c.expected) << c.fraction.value_or(-99) << c.reduced;
    }
    EXPECT_EQ(SyncLineLayers::change(false), Animation::easeOut(0.3));
    EXPECT_EQ(SyncLineLayers::change(true), std::nullopt);
    MotionSwitch reduced{true};
    EXPECT_EQ(SyncLineLayers::of(std::nullopt, 200, false), (SyncLineLayers{200.0, none}));
    EXPECT_EQ(SyncLineLayers::change(false), std::nullopt);
}

TEST(SyncLineAccessibleValue, ReadsTheWholeHundredfoldOfTheGivenFraction) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::optional<double> fraction;
        const char* expected;
    } cases[] = {
        {std::nullopt, "In progress"},
        {0.999, "99 percent"},
        {1.0, "100 percent"},
        {1.5, "150 percent"},
        {-0.255, "-25 percent"},
        {std::numeric_limits<double>::quiet_NaN(), "In progress"},
        {inf, "In progress"},
        {-inf, "In progress"},
        {1e17, "In progress"},  // 1e19 does not fit 64 bits
    };
    for (const auto& c : cases) EXPECT_EQ(syncLineAccessibleValue(c.fraction), c.expected) << c.expected;
}

TEST(SyncSweepMotion, EntersCrossesAndLeavesEveryPeriod) {
    EXPECT_EQ(SyncSweepMotion::offset(100, 0), -40);
    EXPECT_DOUBLE_EQ(SyncSweepMotion::offset(100, 0.7), 30);
    // A quarter into the second crossing: (100 + 40) / 4 - 40.
    EXPECT_NEAR(SyncSweepMotion::offset(100, 1.4 + 0.35), -5, 1e-9);
}

TEST(ScrollerKnob, InsetWithinItsPartAndNeverShorterThanSix) {
    EXPECT_EQ(ScrollerKnob::frame(Rect{{0, 10}, {10, 5}}, 10), (Rect{{2, 12}, {6, 6}}));
    EXPECT_EQ(ScrollerKnob::frame(Rect{{0, 10}, {10, 40}}, 10), (Rect{{2, 12}, {6, 36}}));
    EXPECT_EQ(ScrollerKnob::frame(Rect{{0, 10}, {10, 0}}, 10), std::nullopt);
    EXPECT_EQ(ScrollerKnob::alpha(false, false), 0.08);
    EXPECT_EQ(ScrollerKnob::alpha(true, false), 0.16);
    EXPECT_EQ(ScrollerKnob::alpha(false, true), 0.16);
    const std::string sheet = ScrollerKnob::styleSheet("quiet");
    EXPECT_NE(sheet.find("scrolledwindow.quiet > scrollbar.vertical > range > trough > slider"), std::string::npos);
    EXPECT_NE(sheet.find("min-height: 6px; margin: 2px;"), std::string::npos);
    EXPECT_NE(sheet.find(", 0.16)"), std::string::npos);
}

}  // namespace
}  // namespace velmo
