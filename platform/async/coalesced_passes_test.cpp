#include "platform/async/coalesced_passes.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/async/async_stream.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Passes on one context, the first of which waits for the test; it counts every pass begun.
struct HeldPasses {
    asio::awaitable<void> pass() {
        ++begun;
        if (begun == 1) (void)co_await gate.first.next();
        if (throwsNext) {
            throwsNext = false;
            throw std::runtime_error("the pass failed");
        }
    }
    asio::awaitable<void> request() {
        co_await passes.run([this] { return pass(); });
    }

    ManualMainExecutor main;
    CoalescedPasses passes;
    std::pair<AsyncStream<int>, AsyncStream<int>::Continuation> gate = AsyncStream<int>::make();
    int begun = 0;
    bool throwsNext = false;
};

TEST(CoalescedPasses, RequestsDuringAPassMakeItGoRoundExactlyOnceMore) {
    HeldPasses held;
    const Task first = Task::spawn(held.main.executor(), [&held] { return held.request(); });
    ASSERT_TRUE(held.main.runUntil([&held] { return held.begun == 1; }, 10s));
    for (int i = 0; i < 3; ++i) held.main.run(held.request());  // each returns at once
    EXPECT_EQ(held.begun, 1);
    held.gate.second.yield(1);
    ASSERT_TRUE(held.main.runUntil([&first] { return first.isFinished(); }, 10s));
    EXPECT_EQ(held.begun, 2);
    held.main.run(held.request());
    EXPECT_EQ(held.begun, 3);
}

TEST(CoalescedPasses, AFailedPassLetsTheNextRequestRun) {
    HeldPasses held;
    held.begun = 1;  // no wait
    held.throwsNext = true;
    EXPECT_THROW(held.main.run(held.request()), std::runtime_error);
    held.main.run(held.request());
    EXPECT_EQ(held.begun, 3);
}

}  // namespace
}  // namespace velmo
