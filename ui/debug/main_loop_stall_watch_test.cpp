#include "ui/debug/main_loop_stall_watch.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

TEST(MainLoopStallWatch, LogsEachStallBeyondTheTickIntervalWithTheLongestSoFar) {
    LogCapture log;
    MainLoopStallWatch watch(0.05);
    // The first tick has nothing before it; on-time ticks stall nothing.
    EXPECT_EQ(watch.tick(10.0), std::nullopt);
    EXPECT_EQ(watch.tick(10.05), std::nullopt);
    // 80 ms late: the longest so far, but too short to report.
    EXPECT_EQ(watch.tick(10.18), std::nullopt);
    EXPECT_DOUBLE_EQ(watch.longest(), 10.18 - 10.05 - 0.05);
    // Measured without the interval.
    EXPECT_THAT(watch.tick(10.642), ::testing::Optional(::testing::DoubleNear(0.412, 1e-9)));
    EXPECT_THAT(watch.tick(11.942), ::testing::Optional(::testing::DoubleNear(1.25, 1e-9)));
    // Shorter than the longest: still reported, with the longest beside it.
    EXPECT_THAT(watch.tick(12.192), ::testing::Optional(::testing::DoubleNear(0.2, 1e-9)));
    EXPECT_DOUBLE_EQ(watch.longest(), 11.942 - 10.642 - 0.05);
    // Only the watch's own lines: a pool thread of an earlier test in the program may still log.
    std::vector<std::string> reported;
    for (const LogLine& line : log.lines()) {
        if (line.category == "Budgets") reported.push_back(line.message);
    }
    EXPECT_THAT(reported, ::testing::ElementsAre("main loop stall: 412 ms, longest 412 ms",
                                                       "main loop stall: 1250 ms, longest 1250 ms",
                                                       "main loop stall: 200 ms, longest 1250 ms"));
}

// The watch's lines only: a pool thread of an earlier test in the program may still log.
std::vector<std::string> stallWatchLines(const LogCapture& log) {
    std::vector<std::string> reported;
    for (const LogLine& line : log.lines()) {
        if (line.category == "Budgets") reported.push_back(line.message);
    }
    return reported;
}

TEST(MainLoopStallWatch, SaysHowMuchOfEachStallTheMainThreadWaitedForACPU) {
    const struct {
        const char* name;
        std::optional<double> waitedBefore, waitedAfter;
        std::optional<double> wait;
        const char* line;
    } cases[] = {
        {"partly waiting", 1.0, 1.3, 0.3, "main loop stall: 412 ms (300 ms waiting for a CPU), longest 412 ms"},
        {"never waiting", 2.0, 2.0, 0.0, "main loop stall: 412 ms (0 ms waiting for a CPU), longest 412 ms"},
        // The wait since the last tick spans the tick's interval too, which is no part of the stall.
        {"waiting through the interval as well", 1.0, 1.45, 0.412,
         "main loop stall: 412 ms (412 ms waiting for a CPU), longest 412 ms"},
        {"the wait unknown before", std::nullopt, 1.0, std::nullopt, "main loop stall: 412 ms, longest 412 ms"},
        {"the wait unknown after", 1.0, std::nullopt, std::nullopt, "main loop stall: 412 ms, longest 412 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MainLoopStallWatch watch(0.05);
        EXPECT_EQ(watch.tick(10.0, c.waitedBefore), std::nullopt);
        EXPECT_THAT(watch.tick(10.462, c.waitedAfter), ::testing::Optional(::testing::DoubleNear(0.412, 1e-9)));
        if (c.wait) {
            EXPECT_THAT(watch.lastWaitForCPU(), ::testing::Optional(::testing::DoubleNear(*c.wait, 1e-9)));
        } else {
            EXPECT_EQ(watch.lastWaitForCPU(), std::nullopt);
        }
        EXPECT_THAT(stallWatchLines(log), ::testing::ElementsAre(c.line));
    }
}

}  // namespace
}  // namespace velmo
