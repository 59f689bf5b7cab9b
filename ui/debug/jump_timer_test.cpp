/*
 * Drives the timer with a clock the tests move by hand, so no duration depends on the machine's
 * speed, and records the signposts so that intervals can be counted apart from samples. The cases
 * cover the order of the calls, replaced jumps, the statistics, the limit on kept samples and the
 * names that begin the report lines.
 */
#include "ui/debug/jump_timer.hpp"

#include <gtest/gtest.h>

#include "platform/log/signpost_recorder.hpp"

namespace velmo {
namespace {

struct JumpTimerFixture : ::testing::Test {
    double now = 100;
    int idleRequests = 0;
    SignpostRecorder recorder;
    Signposter poster{"velmo", "Budgets", recorder};
    // The timer keeps a reference to the poster, so the poster is declared first and destroyed
    // after it.
    JumpTimer timer{[this] { return now; }, poster};

    JumpTimerFixture() {
        timer.setIdleRequest([this] { ++idleRequests; });
    }

    void jump(JumpTimer::Kind kind, double milliseconds) {
        timer.begin(kind);
        now += milliseconds / 1000.0;
        timer.markApplied();
        timer.idle();
    }
};

TEST_F(JumpTimerFixture, MeasuresFromBeginToTheIdlePointAfterTheChangeWasApplied) {
    EXPECT_EQ(timer.openKind(), std::nullopt);
    timer.begin(JumpTimer::Kind::selection);
    EXPECT_EQ(timer.openKind(), JumpTimer::Kind::selection);
    now += 0.004;
    timer.idle();  // nothing applied yet: the jump stays open
    EXPECT_EQ(timer.report(), "");
    now += 0.004;
    timer.markApplied();
    EXPECT_EQ(idleRequests, 1);
    // The time from markApplied to the idle point counts too: 4 + 4 + 0.4 ms make the 8.4
    // reported.
    now += 0.0004;
    timer.idle();
    timer.idle();
    EXPECT_EQ(timer.report(), "JumpSelection: 1 jumps, median 8.4 ms, p95 8.4 ms, slowest 8.4 ms");
    EXPECT_EQ(recorder.intervals("Jump").size(), 1u);
    EXPECT_EQ(timer.openKind(), std::nullopt);
}

TEST_F(JumpTimerFixture, AJumpReplacedBeforeTheIdlePointLeavesNoSample) {
    timer.begin(JumpTimer::Kind::stack);
    now += 0.050;
    timer.begin(JumpTimer::Kind::stack);
    now += 0.002;
    timer.markApplied();
    timer.idle();
    // The 50 ms before the second begin belong to the replaced jump and show up in no figure.
    EXPECT_EQ(timer.reportLine(JumpTimer::Kind::stack),
              "JumpStack: 1 jumps, median 2.0 ms, p95 2.0 ms, slowest 2.0 ms");
    // Both intervals ended, only one with a sample.
    EXPECT_EQ(recorder.intervals("Jump").size(), 2u);

    timer.markApplied();  // nothing open: nothing happens
    EXPECT_EQ(idleRequests, 1);
    timer.idle();
    EXPECT_EQ(timer.reportLine(JumpTimer::Kind::stack)->substr(0, 18), "JumpStack: 1 jumps");
}

TEST_F(JumpTimerFixture, ReportsMedianP95AndSlowestPerKindInTheKindsOrder) {
    // Longest first, so the figures are right only if the report sorts. Of ten samples, index 5 is
    // 6.0 ms, and 10 * 95 / 100 gives index 9, the slowest.
    for (int i = 10; i >= 1; --i) jump(JumpTimer::Kind::action, i);
    // Below 21 samples p95 is the slowest; here the median is the 11th, p95 the 20th.
    for (double ms : {21.3, 8.4, 15.0, 1.0,  2.0,  3.0,  4.0,  5.0,  6.0,  7.0, 8.0,
                      8.1,  8.2, 9.0,  10.0, 11.0, 12.0, 13.0, 14.0, 14.5, 14.8}) {
        jump(JumpTimer::Kind::selection, ms);
    }
    EXPECT_EQ(timer.report(),
              "JumpSelection: 21 jumps, median 8.4 ms, p95 15.0 ms, slowest 21.3 ms\n"
              "ActionVisible: 10 actions, median 6.0 ms, p95 10.0 ms, slowest 10.0 ms");
    EXPECT_EQ(timer.reportLine(JumpTimer::Kind::space), std::nullopt);
}

TEST_F(JumpTimerFixture, KeepsTheLatestSamplesOfAKind) {
    // The oldest of 10,001 samples, so the last one below pushes it out; were it kept, the slowest
    // would read 500.0 ms.
    jump(JumpTimer::Kind::searchQuery, 500);
    for (std::size_t i = 0; i < JumpTimer::kKeptSamples; ++i) jump(JumpTimer::Kind::searchQuery, 1);
    EXPECT_EQ(timer.reportLine(JumpTimer::Kind::searchQuery),
              "SearchQuery: 10000 jumps, median 1.0 ms, p95 1.0 ms, slowest 1.0 ms");
}

TEST(JumpTimerKind, RawValuesReadBackAndOthersGiveNone) {
    for (const auto kind : allCases<JumpTimer::Kind>()) EXPECT_EQ(fromRaw<JumpTimer::Kind>(rawValue(kind)), kind);
    EXPECT_EQ(allCases<JumpTimer::Kind>().size(), 13u);
    EXPECT_EQ(fromRaw<JumpTimer::Kind>("jumpselection"), std::nullopt);
    EXPECT_EQ(rawValue(JumpTimer::Kind::action), "ActionVisible");
    EXPECT_EQ(rawValue(JumpTimer::Kind::composerKey), "ComposerKey");
}

}  // namespace
}  // namespace velmo
