#include "platform/process/process_times.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace velmo {
namespace {

TEST(ProcessTimes, ReadsTheStartFieldPastAnyNameInParentheses) {
    // Fields 3 to 21 are "S 1 2 … 19", so the start time is the field after "19".
    std::string fields;
    for (int field = 4; field <= 21; ++field) fields += " " + std::to_string(field);
    const struct {
        const char* name;
        std::string line;
        std::optional<std::uint64_t> ticks;
    } cases[] = {
        {"plain", "42 (sleep) S" + fields + " 98765 0 0", 98765},
        {"spaces and parentheses in the name", "42 (a) b (c) S" + fields + " 777 1 2", 777},
        {"the last field", "42 (x) S" + fields + " 5", 5},
        {"too short", "42 (x) S 4 5 6", std::nullopt},
        {"not a number", "42 (x) S" + fields + " 12a 0", std::nullopt},
        {"no name", "42 x S" + fields + " 5", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(statStartTicks(c.line), c.ticks) << c.name;
}

TEST(ProcessTimes, ReadsTheRunQueueWaitOfASchedstatLine) {
    const struct {
        const char* name;
        std::string_view line;
        std::optional<std::chrono::nanoseconds> wait;
    } cases[] = {
        {"as the kernel writes it", "200896 199523 2\n", std::chrono::nanoseconds(199523)},
        {"without the line's end", "5 7 1", std::chrono::nanoseconds(7)},
        {"past 2^32", "1 8589934592 3\n", std::chrono::nanoseconds(8589934592)},
        {"one field", "200896\n", std::nullopt},
        {"not a number", "200896 19x523 2\n", std::nullopt},
        {"negative", "200896 -5 2\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(schedstatRunQueueWait(c.line), c.wait) << c.name;
}

TEST(ProcessTimes, TheRunQueueWaitOfThisThreadNeverDecreases) {
    const auto first = threadRunQueueWait();
    if (!first) GTEST_SKIP() << "this kernel keeps no scheduler statistics";
    volatile std::uint64_t sink = 0;
    for (std::uint64_t i = 0; i < 2'000'000; ++i) sink = sink + i;
    const auto second = threadRunQueueWait();
    ASSERT_TRUE(second.has_value());
    EXPECT_GE(*second, *first);
}

TEST(ProcessTimes, AChildStartsBetweenTheBootClockReadingsAroundItsSpawn) {
    const auto tick = std::chrono::nanoseconds(1'000'000'000 / ::sysconf(_SC_CLK_TCK));
    const auto before = bootClockNow();
    pid_t child = 0;
    char program[] = "/bin/sleep";
    char seconds[] = "30";
    char* arguments[] = {program, seconds, nullptr};
    ASSERT_EQ(::posix_spawn(&child, program, nullptr, nullptr, arguments, environ), 0);
    const auto after = bootClockNow();
    const auto started = processStartTime(child);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    ASSERT_TRUE(started.has_value());
    EXPECT_GE(*started, before - tick);
    EXPECT_LE(*started, after + tick);
    EXPECT_LE(*processStartTime(), before);
}

TEST(ProcessTimes, ThreadCPUTimeNeverDecreases) {
    const auto first = threadCPUTimeNanoseconds();
    volatile std::uint64_t sink = 0;
    for (std::uint64_t i = 0; i < 2'000'000; ++i) sink = sink + i;
    EXPECT_GT(threadCPUTimeNanoseconds(), first);
}

}  // namespace
}  // namespace velmo
