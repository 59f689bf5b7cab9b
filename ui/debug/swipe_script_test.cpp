/*
 * Plays commands against a made-up list and checks the number, phases, times and distances of the
 * samples. The fixture's lookup stands in for the window and records the points it is asked about,
 * and the script object carries a held swipe from one command to the next within a test.
 */
#include "ui/debug/swipe_script.hpp"

#include <gtest/gtest.h>

#include <map>

namespace velmo {
namespace {

// A list whose thread rows are 500 points wide and stand from y 100 down; above them, a header.
struct SwipeScriptFixture : ::testing::Test {
    SwipeScript script;
    std::vector<Point> asked;
    // Captures the fixture to record each question, so a test can also check how often and where
    // the width was asked for.
    SwipeScript::RowWidthAt rows = [this](Point point) -> std::optional<double> {
        asked.push_back(point);
        if (point.y < 100) return std::nullopt;
        return 500;
    };

    static std::map<ScrollPhase, int> phases(const std::vector<SwipeScript::TimedSample>& samples) {
        std::map<ScrollPhase, int> counts;
        for (const auto& timed : samples) ++counts[timed.sample.phase];
        return counts;
    }
};

TEST_F(SwipeScriptFixture, AFlickMovesInSixStepsAndLiftsAtOnce) {
    const auto samples = script.play("400,120,0.6,flick", rows);
    // Eight samples: one mayBegin, six moves of which the first is began, and one ended.
    ASSERT_EQ(samples.size(), 8u);
    EXPECT_EQ(phases(samples), (std::map<ScrollPhase, int>{
                                   {ScrollPhase::mayBegin, 1}, {ScrollPhase::began, 1},
                                   {ScrollPhase::changed, 5}, {ScrollPhase::ended, 1}}));
    EXPECT_EQ(asked, (std::vector<Point>{Point{400, 120}}));
    double travel = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].location, (Point{400, 120}));
        EXPECT_DOUBLE_EQ(samples[i].at, 0.008 * static_cast<double>(i));
        EXPECT_EQ(samples[i].sample.dy, 0);
        EXPECT_EQ(samples[i].sample.momentumPhase, ScrollPhase::none);
        travel += samples[i].sample.dx;
    }
    EXPECT_DOUBLE_EQ(samples[1].sample.dx, 50);  // a tenth of the row's width
    // Six moves of 50 points add up to 0.6 of the 500-point row; the first and last samples carry
    // no distance.
    EXPECT_DOUBLE_EQ(travel, 300);
    EXPECT_EQ(samples.back().sample.dx, 0);
    EXPECT_FALSE(script.held());
}

TEST_F(SwipeScriptFixture, ALiftTravelsIn24StepsAndRestsBeforeTheFingersLeave) {
    const auto samples = script.play("400,120,0.6,lift", rows);
    ASSERT_EQ(samples.size(), 26u);
    EXPECT_EQ(samples[24].sample.phase, ScrollPhase::changed);
    // The 24th move is due at 24 * 0.008 = 0.192 seconds, and the lift follows 0.15 later.
    EXPECT_DOUBLE_EQ(samples[24].at, 0.192);
    EXPECT_EQ(samples.back().sample.phase, ScrollPhase::ended);
    EXPECT_DOUBLE_EQ(samples.back().at, 0.192 + 0.15);
    EXPECT_DOUBLE_EQ(samples[1].sample.dx, 12.5);
}

TEST_F(SwipeScriptFixture, AHeldSwipeEndsOnlyAtALaterLiftAtTheSamePlace) {
    const auto held = script.play("400,120,-0.5", rows);
    // One mayBegin and 24 moves, with no ended sample, because the fingers stay down.
    ASSERT_EQ(held.size(), 25u);
    EXPECT_EQ(phases(held).count(ScrollPhase::ended), 0u);
    EXPECT_DOUBLE_EQ(held[3].sample.dx, -500 * 0.5 / 24);
    EXPECT_EQ(script.held(), (Point{400, 120}));

    // A trailing comma is still a lift.
    const auto lift = script.play("lift,", rows);
    ASSERT_EQ(lift.size(), 1u);
    EXPECT_EQ(lift[0].sample.phase, ScrollPhase::ended);
    EXPECT_EQ(lift[0].location, (Point{400, 120}));
    EXPECT_DOUBLE_EQ(lift[0].at, 0.15);
    EXPECT_FALSE(script.held());
    // The first lift cleared the held point, so a second one has nothing to end.
    EXPECT_TRUE(script.play("lift", rows).empty());
}

TEST_F(SwipeScriptFixture, ASecondHoldTakesThePlaceOfTheFirst) {
    (void)script.play("400,120,0.2,hold", rows);
    // A mode it does not know holds too, with 24 moves.
    EXPECT_EQ(script.play("300,400,0.2,drift", rows).size(), 25u);
    EXPECT_EQ(script.held(), (Point{300, 400}));
}

TEST_F(SwipeScriptFixture, DoesNothingForWhatItCannotUse) {
    // Covers too few parts, stray characters, "inf", fractions beyond 4 either way (1e308 is
    // finite but far too wide), a lift with nothing held, "lift,lift" as two parts, and a point in
    // the header above y 100.
    for (const std::string_view argument : {"400,120", " 400,120,0.6", "400,120,0.6x", "400,abc,0.6", "400,120,inf", "400,120,1e308", "400,120,-4.5",
                                            "", "lift", "lift,lift", "400,50,0.6,flick"}) {
        EXPECT_TRUE(script.play(argument, rows).empty()) << argument;
    }
    EXPECT_FALSE(script.held());
}

}  // namespace
}  // namespace velmo
