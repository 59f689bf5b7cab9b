/*
 * Feeds ScrollPhases events with hand-set times and checks the phases that come out. No real time
 * passes: a quiet gap is a jump between two event times, and a gesture that went quiet ends when
 * the test calls `idle`.
 */
#include "ui/threadlist/scroll_phases.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

// Drops deltas and times, so a whole result can be compared as a list of phases.
std::vector<ScrollPhase> phasesOf(const std::vector<ScrollSample>& samples) {
    std::vector<ScrollPhase> phases;
    for (const auto& sample : samples) phases.push_back(sample.phase);
    return phases;
}

TEST(ScrollPhases, SmoothEventsAfterQuietMakeAGestureThatEndsWhenEventsStop) {
    ScrollPhases phases;
    EXPECT_EQ(phasesOf(phases.feed({12, 1, 1.0})), std::vector{ScrollPhase::began});
    EXPECT_EQ(phasesOf(phases.feed({12, 0, 1.01})), std::vector{ScrollPhase::changed});
    EXPECT_EQ(phases.endDeadline(), 1.01 + ScrollPhases::kQuietToEnd);
    // The deadline is 1.01 + 0.1 = 1.11, so 1.1 is still too early.
    EXPECT_FALSE(phases.idle(1.1).has_value());
    const auto ended = phases.idle(1.2);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->phase, ScrollPhase::ended);
    EXPECT_EQ(ended->time, 1.01);  // the release is measured at the last event
    EXPECT_FALSE(phases.endDeadline().has_value());

    // Less than 150 ms after the last event: no new gesture, the events only scroll.
    EXPECT_EQ(phasesOf(phases.feed({12, 0, 1.15})), std::vector{ScrollPhase::none});
    // Quiet counts from 1.15, although that event only scrolled: 0.16 s is enough.
    EXPECT_EQ(phasesOf(phases.feed({12, 0, 1.31})), std::vector{ScrollPhase::began});
    // The toolkit's stop event ends it at once.
    EXPECT_EQ(phasesOf(phases.feed({0, 0, 1.32, false, true})), std::vector{ScrollPhase::ended});
    // The gesture is already over, so a second stop gives no second end.
    EXPECT_TRUE(phases.feed({0, 0, 1.33, false, true}).empty());
}

TEST(ScrollPhases, WheelClicksNeverBeginAGesture) {
    ScrollPhases phases;
    for (double time : {1.0, 2.0, 3.0}) {
        // The gaps of a second would let a smooth event begin a gesture.
        EXPECT_EQ(phasesOf(phases.feed({-1, 0, time, true})), std::vector{ScrollPhase::none});
        EXPECT_FALSE(phases.isInGesture());
    }
    // A click inside a smooth gesture ends it first.
    EXPECT_EQ(phasesOf(phases.feed({5, 0, 4.0})), std::vector{ScrollPhase::began});
    EXPECT_EQ(phasesOf(phases.feed({1, 0, 4.01, true})), (std::vector{ScrollPhase::ended, ScrollPhase::none}));
}

TEST(ScrollPhases, TheToolkitsOwnBeginAndEndAreTaken) {
    ScrollPhases phases;
    EXPECT_EQ(phasesOf(phases.feed({5, 0, 1.0})), std::vector{ScrollPhase::began});
    ASSERT_EQ(phases.toolkitEnded()->phase, ScrollPhase::ended);
    EXPECT_FALSE(phases.toolkitEnded().has_value());
    phases.toolkitBegan();
    // Just 20 ms after the last event; the toolkit's word replaces the wait.
    EXPECT_EQ(phasesOf(phases.feed({5, 0, 1.02})), std::vector{ScrollPhase::began});
}

}  // namespace
}  // namespace velmo
