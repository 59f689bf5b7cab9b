#include "platform/async/manual_main_executor.hpp"

#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <atomic>
#include <thread>

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(ManualMainExecutor, RunUntilSeesAConditionMetWithoutAHandlerAndReportsAStall) {
    ManualMainExecutor main;
    int handled = 0;
    asio::post(main.executor(), [&handled] { ++handled; });
    EXPECT_TRUE(main.runUntil([&handled] { return handled == 1; }, 5s));

    // Met by another thread that posts nothing: seen at the next slice, not after the stall bound.
    std::atomic<bool> done = false;
    std::thread other([&done] { done = true; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(main.runUntil([&done] { return done.load(); }, 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    other.join();

    EXPECT_FALSE(main.runUntil([] { return false; }, 50ms));
}

}  // namespace
}  // namespace velmo
