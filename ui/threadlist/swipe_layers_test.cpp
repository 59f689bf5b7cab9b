/*
 * Checks the swipe's placement arithmetic with worked rectangles, then drives the state object
 * through fling, settle, catch and reduced motion. Time is a plain number which the tests advance
 * by hand, so a motion can be looked at halfway without waiting. The fixture's callbacks count
 * what the state asks of its row, and states made in one test share that clock and those counts.
 */
#include "ui/threadlist/swipe_layers.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

// Spans x 8 to 392 and y 2 to 62, so in a 64-point row it leaves 2 points above and below.
const Rect kSwipeCard{{8, 2}, {384, 60}};

TEST(SwipeGeometry, TheActionSideFollowsTheOffsetAndKeepsItsSideAtRest) {
    EXPECT_EQ(SwipeGeometry::side(5, std::nullopt), RowSwipeAction::archive);
    EXPECT_EQ(SwipeGeometry::side(-5, RowSwipeAction::archive), RowSwipeAction::snooze);
    EXPECT_EQ(SwipeGeometry::side(0, RowSwipeAction::snooze), RowSwipeAction::snooze);
    EXPECT_FALSE(SwipeGeometry::side(0, std::nullopt).has_value());
}

// The strip keeps the card's size and only its x changes. At 100 the card starts at 108, and 108 -
// 384 = -276; at -100 it ends at 392 - 100 = 292.
TEST(SwipeGeometry, TheUncoveredStripLiesBesideTheMovedCard) {
    // Archive: the strip ends where the moved card begins.
    EXPECT_EQ(SwipeGeometry::uncoveredStrip(RowSwipeAction::archive, 100, kSwipeCard), (Rect{{-276, 2}, {384, 60}}));
    // Snooze: the strip begins where the moved card ends.
    EXPECT_EQ(SwipeGeometry::uncoveredStrip(RowSwipeAction::snooze, -100, kSwipeCard), (Rect{{292, 2}, {384, 60}}));
}

TEST(SwipeGeometry, TheActionSitsSixteenPointsInOnItsSide) {
    EXPECT_EQ(SwipeGeometry::label(RowSwipeAction::archive), "Archive");
    EXPECT_EQ(SwipeGeometry::label(RowSwipeAction::snooze), "Later");
    const auto archive = SwipeGeometry::actionPlacement(RowSwipeAction::archive, kSwipeCard, 64, 40.2);
    // Centred on the row's height, not the card's: (64 - 16) / 2 = 24.
    EXPECT_EQ(archive.icon, (Rect{{24, 24}, {16, 16}}));
    EXPECT_EQ(archive.labelX, 48);
    // The width 40.2 is rounded up to 41 before the 2 points are added, giving 43.
    EXPECT_EQ(archive.labelClip, (Rect{{47, 0}, {43, 64}}));
    // The label's width, rounded up, and the icon end 16 points before the card's edge.
    const auto snooze = SwipeGeometry::actionPlacement(RowSwipeAction::snooze, kSwipeCard, 64, 30.5);
    // With 30.5 rounded up to 31 the icon starts at 321 and the label at 345, ending at 376.
    EXPECT_EQ(snooze.icon.origin.x, 392 - 16 - (24 + 31));
    EXPECT_EQ(snooze.labelX + 31 + 16, 392);
}

class SwipeRowStateTest : public ::testing::Test {
protected:
    // The callbacks hold a pointer to the fixture, so a state must not be used after its test
    // ends.
    SwipeRowState make() {
        SwipeRowState::Callbacks callbacks;
        callbacks.now = [this] { return now; };
        callbacks.renderRow = [this] { ++renders; };
        callbacks.redraw = [this] { ++redraws; };
        callbacks.startTicking = [this] { ++ticking; };
        return SwipeRowState(callbacks);
    }
    // Moves the clock before each tick, in steps of 1/120 second, so the last tick falls at or
    // just past the given time.
    void run(SwipeRowState& state, double seconds) {
        for (double passed = 0; passed < seconds; passed += 1.0 / 120) {
            now += 1.0 / 120;
            state.tick();
        }
    }

    double now = 5;
    int renders = 0;
    int redraws = 0;
    int ticking = 0;
    ThreadID thread{"a", "t"};
};

TEST_F(SwipeRowStateTest, AFlingCarriesTheReleaseSpeedAndStaysAtItsTarget) {
    SwipeRowState state = make();
    state.beginSwipe(thread);
    state.placeSwipe(200, true);
    state.flingSwipe(false, 400, 3000);
    EXPECT_TRUE(state.isMoving());
    EXPECT_EQ(ticking, 1);
    // No tick here: `frame()` reads the clock itself, so the offset follows time even between
    // ticks.
    now += 0.02;
    const double flung = state.frame().offset;
    // Faster at first than a spring from rest would be.
    SwipeRowState still = make();
    still.beginSwipe(thread);
    still.placeSwipe(200, true);
    still.flingSwipe(false, 400, 0);
    EXPECT_GT(flung, still.frame().offset);
    EXPECT_LE(flung, 400);
    run(state, 1);
    EXPECT_FALSE(state.isMoving());
    EXPECT_DOUBLE_EQ(state.frame().offset, 400);
    EXPECT_TRUE(state.hasLayers());
    EXPECT_EQ(renders, 2);  // both rows took their picture once
}

TEST_F(SwipeRowStateTest, ASettleEndsTheLayersOnlyIfNothingNewerMovedThem) {
    SwipeRowState state = make();
    state.beginSwipe(thread);
    state.placeSwipe(120, false);
    state.settleSwipe(false, 0);
    run(state, 1);
    EXPECT_FALSE(state.hasLayers());
    EXPECT_FALSE(state.swipeThread().has_value());
    // One picture when the swipe began and one when its layers ended.
    EXPECT_EQ(renders, 2);

    // Caught mid-way: the old settle's end does nothing; the offset is where it was on screen.
    state.beginSwipe(thread);
    state.placeSwipe(120, false);
    state.settleSwipe(false, 0);
    now += 0.05;
    const double shown = state.frame().offset;
    EXPECT_DOUBLE_EQ(state.freezeSwipe(), shown);
    // Long enough for the stopped settle to have finished, had it still been running.
    run(state, 1);
    EXPECT_TRUE(state.hasLayers());
    EXPECT_DOUBLE_EQ(state.frame().offset, shown);

    // Settling a row without layers only forgets its thread.
    SwipeRowState bare = make();
    bare.beginSwipe(thread);
    bare.endSwipe();
    bare.settleSwipe(false, 0);
    EXPECT_FALSE(bare.swipeThread().has_value());
}

TEST_F(SwipeRowStateTest, ReducedMotionCrossFadesInsteadOfMoving) {
    SwipeRowState state = make();
    state.beginSwipe(thread);
    state.placeSwipe(-200, true);
    // The layers end at once even with a release speed; their last look lives on in the fade.
    state.settleSwipe(true, 500);
    EXPECT_FALSE(state.hasLayers());
    auto frame = state.frame();
    ASSERT_TRUE(frame.fadingFrom.has_value());
    EXPECT_EQ(frame.fadingFrom->offset, -200);
    EXPECT_EQ(frame.fadingFrom->shownAction, RowSwipeAction::snooze);
    // The margin carries the clock past the fade's end: 0.16 seconds takes 20 steps, about 0.167.
    run(state, SwipeRowState::kReducedMotionFade + 0.01);
    EXPECT_FALSE(state.isMoving());
    EXPECT_FALSE(state.frame().fadingFrom.has_value());
}

}  // namespace
}  // namespace velmo
