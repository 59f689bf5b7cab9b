#include "platform/async/manual_main_executor.hpp"

#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/async/resumer.hpp"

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

// Stops the loop the way a lost wake-up leaves it, then waits for a value from the test.
asio::awaitable<std::string> stoppedThenParked(asio::io_context& context, std::shared_ptr<Resumer<std::string>>& held) {
    context.stop();
    co_return co_await park<std::string>([&held](std::shared_ptr<Resumer<std::string>> resumer) { held = std::move(resumer); });
}

asio::awaitable<std::string> answered(std::string text) { co_return text; }

// The work given up on ends later, on a later run of the loop, and its completion must not write
// into the frame of the run that gave up (AddressSanitizer with detect_stack_use_after_return).
TEST(ManualMainExecutor, WorkAGivenUpRunLeftBehindEndsLaterWithoutTouchingThatRun) {
    ManualMainExecutor main;
    std::shared_ptr<Resumer<std::string>> held;
    EXPECT_THROW((void)main.run(stoppedThenParked(main.context(), held)), std::logic_error);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->resume(std::string(64, 'x')));
    EXPECT_GT(main.runUntilIdle(), 0u) << "the abandoned work's resumption and its completion";
    EXPECT_EQ(main.run(answered("after")), "after");
}

}  // namespace
}  // namespace velmo
