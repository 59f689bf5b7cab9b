/*
 * Checks the semaphore and the signal in two ways. Most tests drive coroutines by hand on a
 * ManualMainExecutor, where runUntilIdle() between steps fixes the order of parking, cancelling
 * and releasing. One test instead runs loops on the worker pool with random cancellation, counts
 * in atomics and compares the totals once the loops have ended.
 */
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_future.hpp>

#include <atomic>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "platform/async/async_runtime.hpp"

#include "platform/async/async_semaphore.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"

namespace velmo {
namespace {

TEST(AsyncSemaphore, AdmitsWaitersInArrivalOrderAndSkipsCancelledOnes) {
    ManualMainExecutor main;
    AsyncSemaphore semaphore(1);
    std::vector<std::string> admitted;
    std::vector<std::string> cancelled;
    // Lives outside the coroutine, so the permit moved into it outlasts the first task and keeps
    // the others parked until the test releases it.
    auto holder = std::make_shared<AsyncSemaphore::Permit>();
    auto waiter = [&](std::string name) {
        // The name is captured by value because the parameter is gone once this lambda returns,
        // while the task still uses it.
        return Task::spawn(main.executor(), [&, name]() -> asio::awaitable<void> {
            try {
                auto permit = co_await semaphore.acquire();
                admitted.push_back(name);
                if (name == "first") *holder = std::move(permit);
            } catch (...) {
                if (isCancellation(std::current_exception())) cancelled.push_back(name);
            }
        });
    };
    auto first = waiter("first");
    // Lets the first task take the only permit before the others exist, so they are sure to queue
    // behind it.
    main.runUntilIdle();
    auto second = waiter("second");
    auto third = waiter("third");
    auto fourth = waiter("fourth");
    main.runUntilIdle();
    EXPECT_EQ(admitted, std::vector<std::string>{"first"});

    third.cancel();
    main.runUntilIdle();
    EXPECT_EQ(cancelled, std::vector<std::string>{"third"});

    holder->release();  // second takes it and gives it back on return, then fourth
    main.runUntilIdle();
    EXPECT_EQ(admitted, (std::vector<std::string>{"first", "second", "fourth"}));
    EXPECT_EQ(semaphore.available(), 1u);
}

TEST(AsyncSemaphore, TriesForAPermitOnlyWhileOneIsFreeAndNobodyWaits) {
    ManualMainExecutor main;
    AsyncSemaphore semaphore(1);
    auto held = semaphore.tryAcquire();
    ASSERT_TRUE(held);
    EXPECT_FALSE(semaphore.tryAcquire());
    // The permit is a discarded temporary, so it goes back as soon as the acquire completes.
    auto waiter = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> { (void)co_await semaphore.acquire(); });
    main.runUntilIdle();
    held->release();  // handed to the waiter, who gives it back when done
    // The count is still 0, because the release went to the queued waiter rather than to the
    // count.
    EXPECT_FALSE(semaphore.tryAcquire()) << "the waiter comes first";
    main.runUntilIdle();
    EXPECT_TRUE(waiter.isFinished());
    EXPECT_TRUE(semaphore.tryAcquire());
}

TEST(AsyncSemaphore, KeepsEveryPermitThroughRoundsFromEightThreadsWithRandomCancellation) {
    constexpr std::size_t kPermits = 3;
    constexpr int kLoops = 8;
    constexpr int kRounds = 1500;
    AsyncRuntime runtime(8, 1);
    AsyncSemaphore semaphore(kPermits);
    std::atomic<int> holders = 0;
    std::atomic<int> overAdmitted = 0;
    std::atomic<int> completed = 0;
    std::atomic<int> cancelled = 0;
    auto hold = [&]() -> asio::awaitable<void> {
        auto permit = co_await semaphore.acquire();
        // Declared after the permit and so destroyed before it. The other way round, a new holder
        // could count itself before the old one had left, and holders would reach 4 with only 3
        // permits out.
        struct Holding {
            std::atomic<int>& holders;
            ~Holding() { --holders; }  // before the permit goes back, even when cancelled meanwhile
        } holding{holders};
        if (++holders > static_cast<int>(kPermits)) ++overAdmitted;
        // Goes back through the executor while holding the permit, so that holds from different
        // loops can overlap.
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
        ++completed;
    };
    // Straight on the pool, not on a strand: the waiter may resume on another thread while the
    // thread that parked it is still registering it. Every other loop waits inside tasks that
    // are cancelled at random, parked or not.
    auto loop = [&](int index) -> asio::awaitable<void> {
        // A fixed seed per loop, 2 for index 1, repeats the same draws on each run, though thread
        // timing still varies.
        std::minstd_rand random(static_cast<unsigned>(index) + 1);
        for (int round = 0; round < kRounds; ++round) {
            if (index % 2 == 0) {
                co_await hold();
                continue;
            }
            auto task = Task::spawn(runtime.workers(), hold);
            if (random() % 3 == 0) task.cancel();
            try {
                co_await task.join();
            } catch (...) {
                if (isCancellation(std::current_exception())) ++cancelled;
            }
        }
    };
    std::vector<std::future<void>> loops;
    for (int index = 0; index < kLoops; ++index) {
        loops.push_back(asio::co_spawn(runtime.workers(), loop(index), asio::use_future));
    }
    // Blocks until the loop has ended, so the totals below are final, and rethrows anything that
    // escaped it.
    for (auto& one : loops) one.get();
    EXPECT_EQ(overAdmitted.load(), 0);
    // The four even loops complete 4 * 1500 = 6000 rounds; each of the other 6000 must add to
    // exactly one of the two counters, giving 12000.
    EXPECT_EQ(completed.load() + cancelled.load(), kLoops * kRounds);
    // A permit lost in a race between cancelling and releasing would leave fewer than 3 here, and
    // one given back twice would leave more.
    EXPECT_EQ(semaphore.available(), kPermits);
}

TEST(CoalescingSignal, ACancelledWaitDoesNotSpendTheNextWakeUp) {
    ManualMainExecutor main;
    CoalescingSignal signal;
    auto cancelled = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> { co_await signal.wait(); });
    main.runUntilIdle();
    cancelled.cancel();
    main.runUntilIdle();
    ASSERT_TRUE(cancelled.isFinished());

    // With the cancelled waiter gone from its slot, this wake-up is kept as pending and the next
    // wait() uses it without parking.
    signal.notify();
    bool woke = false;
    auto next = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> {
        co_await signal.wait();
        woke = true;
    });
    main.runUntilIdle();
    EXPECT_TRUE(woke);
}

TEST(CoalescingSignal, KeepsWakeUpsThatArriveWhileNobodyWaitsAsOne) {
    ManualMainExecutor main;
    CoalescingSignal signal;
    int wakes = 0;
    signal.notify();
    signal.notify();
    auto waiter = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> {
        for (;;) {
            co_await signal.wait();
            ++wakes;
        }
    });
    main.runUntilIdle();
    // Both notifications came before the first wait, which consumed them together; the second wait
    // parked, so the count stops at 1.
    EXPECT_EQ(wakes, 1);
    signal.notify();
    main.runUntilIdle();
    EXPECT_EQ(wakes, 2);
    // The loop has no exit of its own; the exception from the cancelled wait ends it.
    waiter.cancel();
    main.runUntilIdle();
    EXPECT_TRUE(waiter.isFinished());
}

}  // namespace
}  // namespace velmo
