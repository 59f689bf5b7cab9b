/*
 * Drives the timer with a hand-set clock, CPU counter and input event, so each expected duration
 * is exact arithmetic rather than real time. Tests move now and cpu between begin(), shown() and
 * finish(), then read the samples. A recorder behind the signposter shows how many intervals were
 * made, which can be more than the samples taken.
 */
#include "ui/reading/thread_open_timer.hpp"

#include <gtest/gtest.h>

#include "platform/log/signpost_recorder.hpp"

namespace velmo {
namespace {

ThreadSummary openTimerThread(const char* account, const char* thread) {
    ThreadSummary summary;
    summary.id = ThreadID{account, thread};
    return summary;
}

// Member order matters: the timer keeps a reference to poster and its closures read now, cpu and
// input through this, so those are declared before it and outlive it.
struct ThreadOpenTimerFixture : ::testing::Test {
    double now = 1000;
    std::uint64_t cpu = 7'000'000;
    std::optional<InputStamp> input;
    int idleRequests = 0;
    SignpostRecorder recorder;
    Signposter poster{"velmo", "Budgets", recorder};
    ThreadOpenTimer timer{
        ThreadOpenTimer::Environment{[this] { return now; }, [this] { return cpu; }, [this] { return input; }}, poster};
    ThreadSummary first = openTimerThread("a", "t1");

    ThreadOpenTimerFixture() {
        timer.setIdleRequest([this] { ++idleRequests; });
    }
};

// Every case finishes 42 ms after begin(). An event 120 ms earlier that counts makes it 162 ms;
// one that is too old, in the future or a scroll leaves 42. CPU time is 12.5 ms either way, as it
// is taken from begin().
TEST_F(ThreadOpenTimerFixture, ARecentClickOrKeyStartsTheSampleAtTheEvent) {
    const struct {
        const char* name;
        std::optional<InputStamp> input;
        double milliseconds;
    } cases[] = {
        {"click 120 ms before", InputStamp{InputStamp::Kind::mouseDown, 1000 - 0.120}, 162.0},
        {"release", InputStamp{InputStamp::Kind::mouseUp, 1000 - 0.120}, 162.0},
        {"key", InputStamp{InputStamp::Kind::keyDown, 1000 - 0.120}, 162.0},
        {"0.6 s old", InputStamp{InputStamp::Kind::mouseDown, 1000 - 0.6}, 42.0},
        {"in the future", InputStamp{InputStamp::Kind::keyDown, 1000 + 0.01}, 42.0},
        {"a scroll", InputStamp{InputStamp::Kind::scroll, 1000 - 0.120}, 42.0},
        {"no event", std::nullopt, 42.0},
    };
    for (const auto& c : cases) {
        // Set back for each case, because the event stamps are fixed around 1000.
        now = 1000;
        input = c.input;
        timer.begin(first);
        now += 0.040;
        cpu += 12'500'000;
        timer.shown(first, 3, 1);
        now += 0.002;
        timer.finish();
        ASSERT_FALSE(timer.samples().empty()) << c.name;
        EXPECT_NEAR(timer.samples().back().milliseconds, c.milliseconds, 1e-6) << c.name;
        EXPECT_DOUBLE_EQ(timer.samples().back().mainThreadMilliseconds, 12.5) << c.name;
    }
    EXPECT_EQ(recorder.intervals("OpenThread").size(), std::size(cases));
}

TEST_F(ThreadOpenTimerFixture, OnlyTheThreadBeingMeasuredCountsAndTheLastCountsWin) {
    timer.finish();  // idle: nothing
    timer.begin(first);
    timer.shown(openTimerThread("b", "t1"), 9, 9);  // same thread id, another account
    // The counts were refused, so this takes no sample but keeps the open pending; the reports
    // below still belong to the same begin().
    timer.finish();
    EXPECT_TRUE(timer.samples().empty());
    EXPECT_EQ(idleRequests, 0);

    timer.shown(first, 2, 0);
    timer.shown(first, 3, 1);
    now += 0.042;
    cpu += 12'500'000;
    timer.finish();
    // The first call cleared the pending open, so this one adds no second sample.
    timer.finish();
    ASSERT_EQ(timer.samples().size(), 1u);
    const auto& sample = timer.samples()[0];
    EXPECT_EQ(std::pair(sample.messages, sample.documents), std::pair(3, 1));
    EXPECT_NEAR(sample.milliseconds, 42.0, 1e-6);
    EXPECT_DOUBLE_EQ(sample.mainThreadMilliseconds, 12.5);
}

TEST_F(ThreadOpenTimerFixture, ASecondOpenBeforeTheFirstWasShownReplacesIt) {
    const auto second = openTimerThread("a", "t2");
    timer.begin(first);
    timer.begin(second);
    // Ignored, since the second thread is now the one measured.
    timer.shown(first, 5, 5);
    timer.finish();
    EXPECT_TRUE(timer.samples().empty());
    timer.shown(second, 1, 0);
    timer.finish();
    EXPECT_EQ(timer.samples().size(), 1u);
    // The replaced open has an interval too, though it gave no sample.
    EXPECT_EQ(recorder.intervals("OpenThread").size(), 2u);
}

TEST_F(ThreadOpenTimerFixture, ReportsOneLinePerSampleWithoutATrailingLineFeed) {
    EXPECT_EQ(timer.report(), "");
    for (int i = 0; i < 2; ++i) {
        timer.begin(first);
        now += 0.042;
        cpu += 12'500'000;
        timer.shown(first, 3, 1);
        timer.finish();
    }
    EXPECT_EQ(timer.report(),
              "open thread: 3 messages, 1 documents, 42.0 ms, main thread 12.5 ms\n"
              "open thread: 3 messages, 1 documents, 42.0 ms, main thread 12.5 ms");
}

TEST_F(ThreadOpenTimerFixture, KeepsTheLatestOpens) {
    // Runs one open more than is kept and numbers them by message count from 0, so open 0 is
    // dropped and the oldest left is 1.
    for (std::size_t i = 0; i <= ThreadOpenTimer::kKeptSamples; ++i) {
        timer.begin(first);
        timer.shown(first, static_cast<int>(i), 0);
        timer.finish();
    }
    ASSERT_EQ(timer.samples().size(), ThreadOpenTimer::kKeptSamples);
    EXPECT_EQ(timer.samples().front().messages, 1);
}

}  // namespace
}  // namespace velmo
