/*
 * Drives ColdStartTiming with a hand-set clock and start time, and collects what it writes, logs
 * and signposts. The tests follow the order of a real start: begin the interval, note the loaded
 * rows, draw the first row. They also leave steps out, to pin down what is reported when no rows
 * were noted, the start is unknown or no row is ever drawn.
 */
#include "ui/debug/cold_start_timing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log_capture.hpp"
#include "platform/log/signpost_recorder.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The order of the members matters: poster is built from recorder, and timing keeps a reference to
// poster, so each has to exist before the next. The environment's lambdas read now and start at
// the time of the call, so a test may change them midway.
struct ColdStartFixture : ::testing::Test {
    std::chrono::nanoseconds now = 5s;
    // The start lies 850.4 ms before now; the report rounds to whole milliseconds and shows 850.
    std::optional<std::chrono::nanoseconds> start = 5s - 850'400us;
    std::vector<std::pair<std::string, std::string>> files;
    SignpostRecorder recorder;
    Signposter poster{"velmo", "Budgets", recorder};
    ColdStartTiming timing{ColdStartTiming::Environment{
                               [this] { return now; },
                               [this] { return start; },
                               [this](std::string_view text, std::string_view name) {
                                   files.emplace_back(std::string(name), std::string(text));
                               },
                           },
                           poster};
};

TEST_F(ColdStartFixture, TheFirstDrawnRowReportsOnceWithTheLoadedThreadCount) {
    LogCapture log;
    timing.beginInterval();
    timing.noteRowsLoaded(42);
    timing.noteFirstRowDrawn();
    // With the clock moved on, a second report would read 1850 ms and show up as another file.
    now += 1s;
    timing.noteFirstRowDrawn();

    using Files = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(files, (Files{{"velmo-coldstart.txt", "cold start to first thread row: 850 ms, 42 threads"}}));
    EXPECT_THAT(log.messages(), ::testing::Contains("cold start to first thread row: 850 ms, 42 threads"));
    EXPECT_EQ(recorder.intervals("ColdStart").size(), 1u);
    const auto records = recorder.snapshot();
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const auto& r) { return r.name == "RowsLoaded"; }), 1);
}

TEST_F(ColdStartFixture, NoRowsLoadedCountsNoThreadsAndNoStartWritesNothing) {
    timing.beginInterval();
    timing.noteFirstRowDrawn();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].second, "cold start to first thread row: 850 ms, 0 threads");

    // A second timing on the same files and recorder, but with no start time, so the counts below
    // include what the first one left.
    ColdStartTiming unknown{
        ColdStartTiming::Environment{[this] { return now; }, [] { return std::optional<std::chrono::nanoseconds>(); },
                                     [this](std::string_view text, std::string_view) { files.emplace_back("", text); }},
        poster};
    unknown.beginInterval();
    unknown.noteFirstRowDrawn();
    // Still the one file of the first timing.
    EXPECT_EQ(files.size(), 1u);
    // The interval still ends.
    EXPECT_EQ(recorder.intervals("ColdStart").size(), 2u);
}

TEST_F(ColdStartFixture, WorkWaitingForTheFirstRowRunsOnceItIsDrawnAndLaterWorkAtOnce) {
    std::vector<std::string> ran;
    timing.afterFirstRowDrawn([&] { ran.emplace_back("waiting"); });
    timing.noteRowsLoaded(3);
    EXPECT_TRUE(ran.empty());
    timing.noteFirstRowDrawn();
    timing.noteFirstRowDrawn();
    EXPECT_EQ(ran, std::vector<std::string>{"waiting"});
    timing.afterFirstRowDrawn([&] { ran.emplace_back("late"); });
    EXPECT_EQ(ran, (std::vector<std::string>{"waiting", "late"}));
}

TEST_F(ColdStartFixture, NoRowDrawnLeavesTheIntervalOpenAndNoFile) {
    timing.beginInterval();
    timing.noteRowsLoaded(3);
    EXPECT_TRUE(files.empty());
    // The recorder lists an interval here only after it has ended, so an open one gives an empty
    // list.
    EXPECT_TRUE(recorder.intervals("ColdStart").empty());
}

}  // namespace
}  // namespace velmo
