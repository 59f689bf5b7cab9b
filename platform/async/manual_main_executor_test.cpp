#include "platform/async/manual_main_executor.hpp"

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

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

asio::awaitable<int> hopThrough(asio::any_io_executor pool) {
    co_await asio::post(pool, asio::use_awaitable);
    co_return 7;
}

// A thread of a pool hands a handler over and is still inside asio's post, which wakes the waiting
// loop after letting go of its lock, when the test's loop has run the handler and ends the
// executor: ThreadSanitizer reported each such teardown as a race on the context's wake-up.
TEST(ManualMainExecutor, EndsOnlyOnceEveryPostFromAnotherThreadHasLeftIt) {
    asio::thread_pool pool(2);
    for (int round = 0; round < 3000; ++round) {
        auto main = std::make_unique<ManualMainExecutor>();
        std::atomic<bool> handled = false;
        asio::post(pool, [executor = main->executor(), &handled] { asio::post(executor, [&handled] { handled = true; }); });
        ASSERT_TRUE(main->runUntil([&handled] { return handled.load(); }, 10s));
        main->runUntilNoWork();
        main.reset();
    }
    pool.join();
}

// What the test's executor hands out keeps the context's own: copies compare equal, tracked work
// holds the loop until it is released.
TEST(ManualMainExecutor, ItsExecutorIsTheContextsWithItsWorkTracked) {
    ManualMainExecutor main;
    EXPECT_EQ(main.executor(), main.executor());
    EXPECT_EQ(&asio::query(main.executor(), asio::execution::context), &static_cast<asio::execution_context&>(main.context()));
    auto tracked = asio::prefer(main.executor(), asio::execution::outstanding_work.tracked);
    std::atomic<bool> posted = false;
    std::thread holder([tracked = std::move(tracked), &posted]() mutable {
        asio::post(tracked, [&posted] { posted = true; });
        tracked = asio::any_io_executor();
    });
    main.runUntilNoWork();
    EXPECT_TRUE(posted.load()) << "the loop ended while the other thread still held work";
    holder.join();

    // A coroutine of the loop resumed from a pool, as a store read hands its answer back.
    asio::thread_pool pool(1);
    EXPECT_EQ(main.run(hopThrough(pool.get_executor())), 7);
    main.runUntilNoWork();
    pool.join();
}

}  // namespace
}  // namespace velmo
