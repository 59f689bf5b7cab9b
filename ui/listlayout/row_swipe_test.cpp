/*
 * Drives the swipe logic with made-up events and times, so no view or clock is involved. The
 * arbiter's table sets a state, feeds in one event and checks both the decision and the state left
 * behind. The RowSwipe tests mostly use a row of width 100, so that offsets read as percentages:
 * resistance starts at 70, the threshold is 40 and the row stops at 100. Speeds come from the
 * spacing of the samples, so the times passed to move matter as much as the distances.
 */
#include "ui/listlayout/row_swipe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velmo {
namespace {

using SwipePhase = ScrollPhase;
using SwipeDecision = RowSwipeArbiter::Decision;
using SwipeState = RowSwipeArbiter::State;

// Each case covers one transition. The starting state can decide the result alone: the same
// momentum event passes when idle and is swallowed when coasting.
TEST(RowSwipeArbiter, ChoosesBetweenScrollingAndSwipingOnAGesturesFirstEvent) {
    const struct {
        const char* name;
        SwipeState before;
        ScrollSample sample;
        bool canSwipe;
        SwipeDecision decision;
        SwipeState after;
    } cases[] = {
        {"horizontal start",
         SwipeState::idle,
         {SwipePhase::began, SwipePhase::none, 10, 2, 0},
         true,
         SwipeDecision::begin,
         SwipeState::swiping},
        {"diagonal start scrolls",
         SwipeState::idle,
         {SwipePhase::began, SwipePhase::none, 10, 10, 0},
         true,
         SwipeDecision::pass,
         SwipeState::scrolling},
        {"no swipeable row",
         SwipeState::idle,
         {SwipePhase::began, SwipePhase::none, 10, 2, 0},
         false,
         SwipeDecision::pass,
         SwipeState::scrolling},
        {"changes after a vertical start scroll",
         SwipeState::scrolling,
         {SwipePhase::changed, SwipePhase::none, 50, 0, 0},
         true,
         SwipeDecision::pass,
         SwipeState::scrolling},
        {"changes while swiping",
         SwipeState::swiping,
         {SwipePhase::changed, SwipePhase::none, 5, 0, 0},
         true,
         SwipeDecision::track,
         SwipeState::swiping},
        {"stationary while swiping",
         SwipeState::swiping,
         {SwipePhase::stationary, SwipePhase::none, 0, 0, 0},
         true,
         SwipeDecision::track,
         SwipeState::swiping},
        {"lift while swiping",
         SwipeState::swiping,
         {SwipePhase::ended, SwipePhase::none, 0, 0, 0},
         true,
         SwipeDecision::release,
         SwipeState::coasting},
        {"lift while scrolling",
         SwipeState::scrolling,
         {SwipePhase::ended, SwipePhase::none, 0, 0, 0},
         true,
         SwipeDecision::pass,
         SwipeState::idle},
        {"cancel while swiping",
         SwipeState::swiping,
         {SwipePhase::cancelled, SwipePhase::none, 0, 0, 0},
         true,
         SwipeDecision::cancel,
         SwipeState::idle},
        {"cancel otherwise",
         SwipeState::scrolling,
         {SwipePhase::cancelled, SwipePhase::none, 0, 0, 0},
         true,
         SwipeDecision::pass,
         SwipeState::idle},
        {"mayBegin during a swipe",
         SwipeState::swiping,
         {SwipePhase::mayBegin, SwipePhase::none, 0, 0, 0},
         true,
         SwipeDecision::pass,
         SwipeState::swiping},
        {"mayBegin otherwise",
         SwipeState::coasting,
         {SwipePhase::mayBegin, SwipePhase::none, 0, 0, 0},
         true,
         SwipeDecision::pass,
         SwipeState::idle},
        {"no phase",
         SwipeState::swiping,
         {SwipePhase::none, SwipePhase::none, 3, 0, 0},
         true,
         SwipeDecision::pass,
         SwipeState::swiping},
        {"momentum after a swipe",
         SwipeState::coasting,
         {SwipePhase::none, SwipePhase::changed, 30, 0, 0},
         true,
         SwipeDecision::swallow,
         SwipeState::coasting},
        {"momentum ends",
         SwipeState::coasting,
         {SwipePhase::none, SwipePhase::ended, 0, 0, 0},
         true,
         SwipeDecision::swallow,
         SwipeState::idle},
        {"momentum cancelled",
         SwipeState::coasting,
         {SwipePhase::none, SwipePhase::cancelled, 0, 0, 0},
         true,
         SwipeDecision::swallow,
         SwipeState::idle},
        {"momentum while idle",
         SwipeState::idle,
         {SwipePhase::none, SwipePhase::changed, 30, 0, 0},
         true,
         SwipeDecision::pass,
         SwipeState::idle},
        {"momentum while scrolling",
         SwipeState::scrolling,
         {SwipePhase::none, SwipePhase::began, 30, 0, 0},
         true,
         SwipeDecision::pass,
         SwipeState::scrolling},
    };
    for (const auto& c : cases) {
        RowSwipeArbiter arbiter{c.before};
        // Must come before the state is read, because decide changes it.
        EXPECT_EQ(arbiter.decide(c.sample, c.canSwipe), c.decision) << c.name;
        EXPECT_EQ(arbiter.state, c.after) << c.name;
    }
}

TEST(RowSwipe, RubberBandsArmsAndCrossesTheThreshold) {
    // Exactly 70 is still one to one; beyond it a fifth of the travel counts, so 120 shows 70 + 50
    // / 5 = 80.
    EXPECT_DOUBLE_EQ(RowSwipe::offset(70, 100), 70);
    EXPECT_DOUBLE_EQ(RowSwipe::offset(120, 100), 80);
    // 70 + 330 / 5 would be 136, held at the full width.
    EXPECT_DOUBLE_EQ(RowSwipe::offset(400, 100), 100);
    EXPECT_DOUBLE_EQ(RowSwipe::offset(-120, 100), -80);
    // The way back: 70 + 10 * 5 = 120. The next offset, -30, lies within the one-to-one part and
    // stays as it is.
    EXPECT_DOUBLE_EQ(RowSwipe::travelForOffset(80, 100), 120);
    EXPECT_DOUBLE_EQ(RowSwipe::travelForOffset(-30, 100), -30);

    RowSwipe swipe(100, 0, 0);
    EXPECT_DOUBLE_EQ(swipe.threshold(), 40);
    // The travel runs 39, 41, 46, 36, so only the second and fourth moves cross 40. It stays
    // positive, which is why the direction is still right after disarming.
    EXPECT_EQ(swipe.move(39, 0.01), std::nullopt);
    EXPECT_EQ(swipe.move(2, 0.02), RowSwipe::Crossing::armed);
    EXPECT_EQ(swipe.move(5, 0.03), std::nullopt);
    EXPECT_EQ(swipe.move(-10, 0.04), RowSwipe::Crossing::disarmed);
    EXPECT_EQ(swipe.direction(), RowSwipe::Direction::right);

    const RowSwipe settling(0, 50, 0);  // width raised to 1, an offset past it starts armed
    EXPECT_DOUBLE_EQ(settling.width, 1);
    // The threshold is 0.4 for a width of 1, far below the offset of 50.
    EXPECT_TRUE(settling.isArmed);
    EXPECT_EQ(RowSwipe::direction(0.0), std::nullopt);
}

RowSwipe::Release swipeReleased(double offset, double speed) {
    // Two samples 0.05 s apart at the given travel speed, ending at the offset.
    const double travel = RowSwipe::travelForOffset(offset, 100);
    // The constructor takes an offset, so the starting travel is converted first. For offset 50 at
    // speed -700 the swipe starts at travel 85, shown as 73, and the move of -35 brings it to 50.
    RowSwipe swipe(100, RowSwipe::offset(travel - speed * 0.05, 100), 0);
    swipe.move(speed * 0.05, 0.05);
    return swipe.release(0.05);
}

TEST(RowSwipe, ReleaseCommitsArmedSwipesAndFlicksAndSpringsBack) {
    using Commit = RowSwipe::Commit;
    // The speed of 700 takes the fling branch of release and 10 the slow one. At 30 the row is
    // unarmed but past the fling distance, at 20 it is short of both, and at 50 it is armed.
    const struct {
        const char* name;
        double offset;
        double speed;
        RowSwipe::Outcome outcome;
        double target;
    } cases[] = {
        {"unarmed, flick along", 30, 700, Commit{RowSwipe::Direction::right}, 100},
        {"unarmed, flick against", 30, -700, RowSwipe::Cancel{}, 0},
        {"under 24, flick along", 20, 700, RowSwipe::Cancel{}, 0},
        {"armed, slow", 50, 10, Commit{RowSwipe::Direction::right}, 100},
        {"armed left, slow", -50, -10, Commit{RowSwipe::Direction::left}, -100},
        {"unarmed, slow", 30, 10, RowSwipe::Cancel{}, 0},
        {"armed, flick against", 50, -700, RowSwipe::Cancel{}, 0},
    };
    for (const auto& c : cases) {
        const auto release = swipeReleased(c.offset, c.speed);
        EXPECT_EQ(release.outcome, c.outcome) << c.name;
        EXPECT_DOUBLE_EQ(release.target, c.target) << c.name;
        // Compared with a tolerance, since the offset went through travel and back and a
        // floating-point sum.
        EXPECT_NEAR(release.offset, c.offset, 1e-9) << c.name;
    }
    // An untouched swipe has offset 0 and cancels before speed or arming is looked at.
    EXPECT_EQ(RowSwipe(100, 0, 0).release(0).outcome, RowSwipe::Outcome(RowSwipe::Cancel{}));

    // In the band the row moves at a fifth of the fingers' speed.
    RowSwipe far(100, 0, 0);
    // By this move the starting sample is 0.2 s old and is dropped, so the speed comes from the
    // next move alone: 50 in 0.05 s is 1000.
    far.move(150, 0.2);
    far.move(50, 0.25);
    // The swipe is armed and commits, so springVelocity does not cap this value.
    EXPECT_NEAR(far.release(0.25).velocity, 1000 * 0.2, 1e-6);

    // Heading for rest, capped at 10 * 8π. The next three come back unchanged: moving away from
    // rest, a target other than 0, and no distance left to cover.
    EXPECT_NEAR(RowSwipe::springVelocity(-1000, 10, 0), -80 * std::numbers::pi, 1e-9);
    EXPECT_DOUBLE_EQ(RowSwipe::springVelocity(1000, 10, 0), 1000);
    EXPECT_DOUBLE_EQ(RowSwipe::springVelocity(-1000, 10, 100), -1000);
    EXPECT_DOUBLE_EQ(RowSwipe::springVelocity(-5, 0, 0), -5);
}

TEST(RowSwipe, VelocityUsesOnlyTheLastTenthOfASecond) {
    RowSwipe swipe(100, 0, 0);
    // Drops the sample from time 0, which lies before 0.2 - 0.1, and leaves only the new one.
    swipe.move(10, 0.2);
    EXPECT_DOUBLE_EQ(swipe.velocity(0.31), 0);  // newest sample older than 0.1 s
    EXPECT_DOUBLE_EQ(swipe.velocity(0.2), 0);   // one sample left in the window
    swipe.move(10, 0.25);
    // Travel went from 10 to 20 in 0.05 s.
    EXPECT_DOUBLE_EQ(swipe.velocity(0.25), 200);
    swipe.move(5, 0.2505);  // from the oldest sample of the window to the newest
    // The window now reaches from travel 10 at 0.2 to 25 at 0.2505, so the tiny last step does not
    // set the speed by itself.
    EXPECT_NEAR(swipe.velocity(0.2505), 15 / 0.0505, 1e-6);
    RowSwipe quick(100, 0, 1);
    quick.move(1, 1.0005);
    // Two samples 0.0005 s apart lie under kMinimumSpan, so what would be a speed of 2000 reads as
    // 0.
    EXPECT_DOUBLE_EQ(quick.velocity(1.0005), 0);
}

}  // namespace
}  // namespace velmo
