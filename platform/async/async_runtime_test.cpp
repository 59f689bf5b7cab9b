/*
 * Checks the coroutine building blocks against each other: actors, streams, tasks, parking, clocks
 * and the two-pool runtime. Tests whose order matters drive a main executor from the test thread,
 * usually spawning work, running it until idle, then cancelling it or advancing a virtual clock
 * before looking at the results. Tests about races use real pools and threads, repeat many short
 * rounds, and assert totals that must hold whatever the interleaving. Coroutines write results
 * into locals of the test by reference, so those locals must live until the work has ended. A test
 * reads them once a future, a join, an idle main executor or the runtime's destruction shows that
 * the work is over.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/use_future.hpp>
#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>
#include <asio/this_coro.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/actor.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/async_semaphore.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/produced_stream.hpp"
#include "platform/async/resumer.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Runs `loops` copies of `loop(index)` straight on the pool, not on strands: a coroutine there
// may resume on any thread, even while the thread that parked it is still registering it.
template <class Loop>
void runOnPool(AsyncRuntime& runtime, int loops, Loop loop) {
    std::vector<std::future<void>> running;
    for (int index = 0; index < loops; ++index) {
        running.push_back(asio::co_spawn(runtime.workers(), loop(index), asio::use_future));
    }
    // Waits for the loops one after another; get also rethrows an exception that escaped a loop,
    // so the test sees it. The calling thread blocks here and must not be a pool thread.
    for (auto& one : running) one.get();
}

// Gives the thread up to the pool's queue once, so that other coroutines interleave.
asio::awaitable<void> yieldToPool() {
    // Resumes through a fresh post to the coroutine's own executor, so work already queued there
    // can get in between.
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// An actor whose state is deliberately plain, with no atomics or locks: the sums come out right
// only if isolated keeps the method bodies apart.
class Counter : public Actor {
public:
    explicit Counter(const asio::any_io_executor& executor) : Actor(executor) {}

    asio::awaitable<int> increment() {
        // The body reaches the fields through `this`, so the counter must outlive each call made
        // on it.
        return isolated([this]() -> asio::awaitable<int> {
            // A second method body running now would see the flag set.
            if (busy_) ++overlaps_;
            busy_ = true;
            const int value = ++count_;
            // Offers the processor to other threads while the flag is set, which widens the window
            // in which a second body would be noticed.
            std::this_thread::yield();
            busy_ = false;
            co_return value;
        });
    }

    asio::awaitable<std::thread::id> bodyThread() {
        // Reports the thread the isolated body ran on, which may differ from the one the caller
        // resumes on.
        return isolated([]() -> asio::awaitable<std::thread::id> { co_return std::this_thread::get_id(); });
    }

    asio::awaitable<void> nap(Sleep sleep, Duration duration) {
        // nap is a plain function that returns an awaitable, so its parameters may be gone when
        // the body runs; the lambda carries its own copies.
        return isolated([sleep, duration]() -> asio::awaitable<void> { co_await sleep(duration); });
    }

    int count_ = 0;
    // Bodies that found another one in progress; stays 0 as long as isolation holds.
    int overlaps_ = 0;
    bool busy_ = false;
};

TEST(Actor, RunsOneMethodAtATimeUnderConcurrentCallers) {
    AsyncRuntime runtime(8, 1);
    Counter counter(runtime.workers());
    std::vector<std::future<void>> callers;
    for (int caller = 0; caller < 8; ++caller) {
        // Each caller has its own strand, so the callers run in parallel with each other and the
        // actor alone has to serialise them.
        callers.push_back(asio::co_spawn(
            asio::make_strand(runtime.workers()),
            [&counter]() -> asio::awaitable<void> {
                for (int i = 0; i < 1000; ++i) co_await counter.increment();
            },
            asio::use_future));
    }
    // Once every future is ready no increment is left running, so the plain fields can be read
    // from this thread.
    for (auto& caller : callers) caller.get();
    // 8 callers times 1000 increments; two bodies overlapping could lose an update and leave the
    // count short.
    EXPECT_EQ(counter.count_, 8000);
    EXPECT_EQ(counter.overlaps_, 0);
}

TEST(Actor, CallerResumesOnItsOwnExecutor) {
    // The main executor outlives the pools: a pool thread may still hold its executor right
    // after handing back the result.
    ManualMainExecutor main;
    AsyncRuntime runtime(2, 1);
    Counter counter(runtime.workers());
    const auto testThread = std::this_thread::get_id();
    // run drives the coroutine on the test thread. The lambda is a temporary, but it lives until
    // this full expression ends, and run has returned by then, so its captures stay valid.
    auto [bodyThread, resumedThread] = main.run([&]() -> asio::awaitable<std::pair<std::thread::id, std::thread::id>> {
        auto body = co_await counter.bodyThread();
        // Evaluated after the co_await, so it names the thread the caller came back on, not the
        // one the body used.
        co_return std::pair{body, std::this_thread::get_id()};
    }());
    EXPECT_NE(bodyThread, testThread);
    EXPECT_EQ(resumedThread, testThread);
}

TEST(Actor, CancellingTheCallerCancelsTheMethodsSleep) {
    ManualMainExecutor main;
    VirtualClock clock(main.context());
    Counter counter(main.executor());
    std::exception_ptr seen;
    auto task = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> {
        try {
            // The clock is never advanced in this test, so cancellation is the one way out of the
            // hour's sleep.
            co_await counter.nap(clock.sleep(), 1h);
        } catch (...) {
            seen = std::current_exception();
        }
    });
    main.runUntilIdle();
    // Makes sure the task is really inside the actor's sleep; cancelling earlier would exercise a
    // different path.
    ASSERT_EQ(clock.sleeperCount(), 1u);
    task.cancel();
    // The cancelled coroutine still has to run on the main context to unwind, so the result is not
    // looked at before this.
    main.runUntilIdle();
    EXPECT_TRUE(isCancellation(seen));
    // The cancelled sleep must also take its entry out of the clock, not just throw in the waiter.
    EXPECT_EQ(clock.sleeperCount(), 0u);
    EXPECT_TRUE(task.isFinished());
}

TEST(AsyncStream, DeliversABurstInOrderThenEnds) {
    ManualMainExecutor main;
    auto [stream, continuation] = AsyncStream<int>::make();
    // No consumer exists yet, so all 10000 values have to be buffered.
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(continuation.yield(i));
    // finish marks the end behind the buffered values and discards none of them.
    continuation.finish();
    // The init-capture gives the structured binding a name the lambda can hold; a plain capture of
    // one is not allowed before C++20.
    auto received = main.run([&stream = stream]() -> asio::awaitable<std::vector<int>> {
        std::vector<int> values;
        while (auto value = co_await stream.next()) values.push_back(*value);
        co_return values;
    }());
    ASSERT_EQ(received.size(), 10000u);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(received[static_cast<std::size_t>(i)], i);
}

TEST(AsyncStream, KeepingTheNewestDropsTheOldestUndeliveredValues) {
    ManualMainExecutor main;
    // Ten values, 0 to 9, go into each stream: keeping 3 leaves 7, 8, 9, and a limit above ten
    // drops nothing.
    const struct {
        const char* name;
        std::size_t keep;
        std::vector<int> expected;
    } cases[] = {
        {"one", 1, {9}},
        {"three", 3, {7, 8, 9}},
        {"more than were yielded", 256, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [stream, continuation] = AsyncStream<int>::makeKeepingNewest(c.keep);
        // yield reports true even when it pushes out an older value: false stands for an ended
        // stream, not a full one.
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(continuation.yield(i));
        continuation.finish();
        auto received = main.run([&stream = stream]() -> asio::awaitable<std::vector<int>> {
            std::vector<int> values;
            while (auto value = co_await stream.next()) values.push_back(*value);
            co_return values;
        }());
        EXPECT_EQ(received, c.expected);
    }
}

TEST(AsyncStream, DeliversEveryValueAcrossThreads) {
    AsyncRuntime runtime(4, 1);
    auto [stream, continuation] = AsyncStream<int>::make();
    // The thread takes its own copy of the continuation, while the stream stays with the consumer
    // on the pool.
    std::thread producer([continuation = continuation] {
        for (int i = 0; i < 10000; ++i) continuation.yield(i);
        continuation.finish();
    });
    // The consumer may catch up with the producer, so next has to cope both with buffered values
    // and with waiting for a value from another thread.
    auto received = blockOn(asio::make_strand(runtime.workers()), [&stream = stream]() -> asio::awaitable<std::vector<int>> {
        std::vector<int> values;
        while (auto value = co_await stream.next()) values.push_back(*value);
        co_return values;
    }());
    producer.join();
    ASSERT_EQ(received.size(), 10000u);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(received[static_cast<std::size_t>(i)], i);
}

TEST(AsyncStream, EndsWithTheProducersErrorAfterBufferedValues) {
    ManualMainExecutor main;
    auto [stream, continuation] = AsyncStream<std::string>::make();
    continuation.yield("a");
    // The error queues up behind "a", which must still be delivered first.
    continuation.fail(std::make_exception_ptr(std::runtime_error("fetch failed")));
    // A failed stream takes no more values, and yield says so at once.
    EXPECT_FALSE(continuation.yield("late"));
    main.run([&stream = stream]() -> asio::awaitable<void> {
        EXPECT_EQ(co_await stream.next(), "a");
        // The error is delivered once; the call after it sees an ordinary end instead of the same
        // error again.
        EXPECT_THROW(co_await stream.next(), std::runtime_error);
        EXPECT_EQ(co_await stream.next(), std::nullopt);
    }());
}

TEST(AsyncStream, CancellingTheConsumerStopsTheProducer) {
    ManualMainExecutor main;
    VirtualClock clock(main.context());
    auto sleep = clock.sleep();
    std::atomic<int> produced = 0;
    // A plain bool is enough, as producer, consumer and clock all run on this thread.
    bool producerSawCancellation = false;
    auto stream = produceStream<int>(main.executor(), [&, sleep](AsyncStream<int>::Continuation out) -> asio::awaitable<void> {
        try {
            for (int i = 0;; ++i) {
                // The other way out: a producer that is not suspended when its stream ends learns
                // it from yield.
                if (!out.yield(i)) co_return;
                ++produced;
                co_await sleep(1s);
            }
        } catch (...) {
            producerSawCancellation = isCancellation(std::current_exception());
            // Rethrown after noting it, so the producer still ends with the cancellation and not
            // as if it had finished.
            throw;
        }
    });
    std::vector<int> received;
    std::exception_ptr consumerError;
    auto consumer = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> {
        try {
            while (auto value = co_await stream.next()) received.push_back(*value);
        } catch (...) {
            consumerError = std::current_exception();
        }
    });
    // Brings the producer to its first sleep, with value 0 already consumed.
    main.runUntilIdle();
    // advance also runs what it wakes, so value 1 is received after this call and value 2 after
    // the next, with no runUntilIdle between.
    clock.advance(1s);
    clock.advance(1s);
    ASSERT_EQ(received, (std::vector<int>{0, 1, 2}));
    // Only the consumer is cancelled; the producer must hear of it through the stream.
    consumer.cancel();
    main.runUntilIdle();
    EXPECT_TRUE(isCancellation(consumerError));
    EXPECT_TRUE(producerSawCancellation);
    EXPECT_EQ(clock.sleeperCount(), 0u);
    // Ten more seconds would give a surviving producer time to yield again, so an unchanged count
    // of 3 shows it is gone.
    clock.advance(10s);
    EXPECT_EQ(produced.load(), 3);
}

TEST(AsyncStream, DroppingTheStreamTellsTheProducer) {
    auto [stream, continuation] = AsyncStream<int>::make();
    bool terminated = false;
    // No executor is involved here: the callback has to run directly while the stream is being
    // destroyed.
    continuation.onTermination([&] { terminated = true; });
    { auto dropped = std::move(stream); }
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(continuation.yield(1));
}

TEST(Task, CancellingWakesItsSleepWithTheCancellationError) {
    ManualMainExecutor main;
    VirtualClock clock(main.context());
    auto sleep = clock.sleep();
    // The lambda holds its own copy of the sleep function, so the task depends on no local except
    // the clock behind it.
    auto task = Task::spawn(main.executor(), [sleep]() -> asio::awaitable<void> { co_await sleep(1h); });
    main.runUntilIdle();
    ASSERT_EQ(clock.sleeperCount(), 1u);
    task.cancel();
    main.runUntilIdle();
    EXPECT_TRUE(task.isFinished());
    EXPECT_EQ(clock.sleeperCount(), 0u);
    // Joining a task that has already finished still gives its outcome; the cancellation error
    // arrives as a std::system_error.
    EXPECT_THROW(main.run(task.join()), std::system_error);
}

TEST(Task, JoinGivesTheWorksError) {
    ManualMainExecutor main;
    auto task = Task::spawn(main.executor(), []() -> asio::awaitable<void> {
        throw std::runtime_error("boom");
        // Not reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being stored in the awaitable.
        co_return;
    });
    EXPECT_THROW(main.run(task.join()), std::runtime_error);
    // Failing with an error of its own does not count as being cancelled.
    EXPECT_FALSE(task.isCancelled());
}

TEST(VirtualClock, WakesSleepersInDeadlineOrderAndNeverEarly) {
    ManualMainExecutor main;
    VirtualClock clock(main.context());
    const auto start = clock.now();
    // Each sleeper's name with the virtual time at which it woke, in waking order.
    std::vector<std::pair<std::string, Duration>> woke;
    auto sleeper = [&](std::string name, Duration duration) {
        // name and duration are copied because the task wakes long after the sleeper call has
        // returned; the references are to locals of the test.
        return Task::spawn(main.executor(), [&, name, duration, sleep = clock.sleep()]() -> asio::awaitable<void> {
            co_await sleep(duration);
            woke.emplace_back(name, clock.now() - start);
        });
    };
    // The longer sleep starts first, so waking in starting order would not pass for waking in
    // deadline order.
    auto late = sleeper("late", 3s);
    auto early = sleeper("early", 1s);
    main.runUntilIdle();

    // One millisecond short of the first deadline: nobody may wake yet.
    clock.advance(999ms);
    EXPECT_TRUE(woke.empty());
    clock.advance(1ms);
    ASSERT_EQ(woke.size(), 1u);
    EXPECT_EQ(woke[0], (std::pair<std::string, Duration>{"early", 1s}));
    // Moves the clock from 1s to 11s and passes the 3s deadline on the way. The sleeper must read
    // 3s, so the clock has to stop at each deadline and not jump to the end first.
    clock.advance(10s);
    ASSERT_EQ(woke.size(), 2u);
    EXPECT_EQ(woke[1], (std::pair<std::string, Duration>{"late", 3s}));
    EXPECT_EQ(clock.now() - start, 11s);
}

TEST(VirtualClock, RunsSleepsBegunByAWokenSleeperWithinTheSameAdvance) {
    ManualMainExecutor main;
    VirtualClock clock(main.context());
    const auto start = clock.now();
    std::vector<Duration> ticks;
    auto task = Task::spawn(main.executor(), [&, sleep = clock.sleep()]() -> asio::awaitable<void> {
        for (int i = 0; i < 3; ++i) {
            // Each sleep begins when the one before it wakes, so the deadlines are 2s, 4s and 6s.
            co_await sleep(2s);
            ticks.push_back(clock.now() - start);
        }
    });
    main.runUntilIdle();
    // The wake-up at 2s starts a sleep due at 4s, still within these 5 seconds; the next is due at
    // 6s and stays pending until the clock moves one second more.
    clock.advance(5s);
    EXPECT_EQ(ticks, (std::vector<Duration>{2s, 4s}));
    clock.advance(1s);
    EXPECT_EQ(ticks, (std::vector<Duration>{2s, 4s, 6s}));
}

TEST(Park, HoldsAResumptionThatArrivesWhileTheRegistrationRuns) {
    asio::io_context context;
    std::atomic<bool> resumed = false;
    // Starts as true so that the test also fails if the registration never runs.
    bool ranEarly = true;
    int seen = 0;
    auto waiter = [&]() -> asio::awaitable<void> {
        // Owned by the waiter's side of the call: were the waiter to resume and finish during the
        // registration, the later read would touch a destroyed frame.
        auto marker = std::make_shared<int>(7);
        auto registerWaiter = [&, marker](std::shared_ptr<Resumer<bool>> resumer) {
            // Resumes before the registration has returned, the earliest moment at which a
            // resumption can arrive.
            resumer->resume(true);
            // What the waiter's executor runs meanwhile, as another thread of a pool would.
            context.poll();
            // Sampled while the registration is still on the stack; true would mean that the
            // nested poll had let the waiter go on.
            ranEarly = resumed.load();
            seen = *marker;  // lives in the parked frame
        };
        co_await park<bool>(std::move(registerWaiter));
        resumed = true;
    };
    asio::co_spawn(context, waiter(), asio::detached);
    context.run();
    EXPECT_FALSE(ranEarly);
    EXPECT_TRUE(resumed.load());
    EXPECT_EQ(seen, 7);
}

// A context is destroyed as soon as its run ends, as a test's own context is: the thread that
// resumed the waiter must have let go of every copy of the waiter's strand by then, or releasing
// it would reach into the destroyed context (the sanitizer pass catches that).
TEST(Park, AContextRunUntilNoWorkOutlastsTheThreadThatResumedItsWaiter) {
    // Repeated because the outcome depends on how far the resuming thread has got when the context
    // is destroyed.
    for (int round = 0; round < 300; ++round) {
        // Declared outside the inner block, so the context is destroyed before the thread is
        // joined; joining first would close the very window this test needs.
        std::thread resuming;
        {
            asio::io_context context;
            bool resumed = false;
            auto waiter = [&]() -> asio::awaitable<void> {
                auto registerWaiter = [&resuming](std::shared_ptr<Resumer<bool>> resumer) {
                    // The thread shares ownership of the resumer and may be the last to let go of
                    // it, after the waiter has moved on.
                    resuming = std::thread([resumer] { resumer->resume(true); });
                };
                resumed = co_await park<bool>(std::move(registerWaiter));
            };
            asio::co_spawn(asio::make_strand(context), waiter(), asio::detached);
            // Returns once the context has no work left, so the parked waiter must count as work;
            // otherwise run could return before the thread resumes it and the assertion below
            // would fail.
            context.run();
            ASSERT_TRUE(resumed);
        }
        resuming.join();
    }
}

// A storage whose observer reads on the main context and is told of the storage's end, as the
// settings storage tells the settings model's reading loop.
struct ObservedStorage {
    enum class End { finished, failed, lastValue };
    ObservedStorage(AsyncStream<int>::Continuation observer, End end) : observer(std::move(observer)), end(end) {}
    // A copy would announce the storage's end a second time from its own destructor.
    ObservedStorage(const ObservedStorage&) = delete;
    ObservedStorage& operator=(const ObservedStorage&) = delete;
    // Runs on whichever thread drops the last reference. The members are still alive in the
    // destructor body, so the observer can be used here; lastValue yields a value and calls
    // neither finish nor fail.
    ~ObservedStorage() {
        if (end == End::finished) observer.finish();
        else if (end == End::failed) observer.fail(std::make_exception_ptr(std::runtime_error("gone")));
        else observer.yield(1);
    }

    AsyncStream<int>::Continuation observer;
    End end;
};

// The end of a session: a loop on a pool holds the storage, its observer's reader waits on the
// main context, and the main context goes first. The loop lets go of the storage on the pool,
// after that context is gone or while it goes; the reader parked there must go with its context
// and what the storage's end does later must reach nothing of it.
TEST(Park, AWaiterGoesWithItsContextWhicheverThreadEndsItsStreamLast) {
    using End = ObservedStorage::End;
    for (const bool afterwards : {true, false}) {
        for (const End end : {End::finished, End::failed, End::lastValue}) {
            SCOPED_TRACE(testing::Message() << (afterwards ? "after the context" : "racing the context") << ", end "
                                            << static_cast<int>(end));
            asio::thread_pool pool(1);
            // The order is fixed when the storage ends after the context, so one round will do;
            // the race gets 200 rounds to hit different timings.
            const int rounds = afterwards ? 1 : 200;
            for (int round = 0; round < rounds; ++round) {
                auto [jobs, queue] = AsyncStream<int>::make();
                auto [changes, observer] = AsyncStream<int>::make();
                auto storage = std::make_shared<ObservedStorage>(observer, end);
                auto marker = std::make_shared<int>(0);
                // Watches the reader without keeping it alive: the weak pointer expires when the
                // last closure or frame holding the marker is destroyed.
                const std::weak_ptr<int> readerFrame = marker;
                {
                    ManualMainExecutor main;
                    // The returned task handle is dropped, yet the reader keeps waiting, as the
                    // check on its marker shows. Stream and marker belong to the closure and go
                    // when it goes.
                    Task::spawn(main.executor(), [marker, changes = std::make_shared<AsyncStream<int>>(std::move(changes))]()
                                                     -> asio::awaitable<void> {
                        while (co_await changes->next()) ++*marker;
                    });
                    // Gives up the test's own reference, so that from here on the marker's
                    // lifetime is the reader's.
                    marker.reset();
                    main.runUntilIdle();
                    ASSERT_FALSE(readerFrame.expired()) << "the reader waits on the main context";
                    // The loop on the pool takes a share of the storage and waits on a queue that
                    // receives no values, so it goes on until the queue is finished.
                    Task::spawn(pool.get_executor(), [storage, jobs = std::make_shared<AsyncStream<int>>(std::move(jobs))]()
                                                         -> asio::awaitable<void> {
                        while (co_await jobs->next()) {
                        }
                    });
                    // Leaves the pool's loop as the storage's owner, so its destructor runs when
                    // that loop lets go.
                    storage.reset();
                    // The loop ends on the pool and its storage with it, there.
                    if (!afterwards) queue.finish();
                }
                EXPECT_TRUE(readerFrame.expired()) << "the reader's frame outlived its context";
                // Ends the loop with the main context already gone, so the storage's destructor
                // signals a stream whose reader no longer exists.
                if (afterwards) queue.finish();
            }
            // Waits for the loops of all rounds; each can end because its queue was finished in
            // its own round.
            pool.join();
        }
    }
}

TEST(Park, ACancellationDuringTheRegistrationRunsTheCleanUpItInstalls) {
    ManualMainExecutor main;
    bool cleanedUp = false;
    std::exception_ptr seen;
    auto task = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> {
        auto registerWaiter = [&](std::shared_ptr<Resumer<bool>> resumer) {
            // The cancellation comes before any clean-up is installed, so onCancel has to notice
            // that and run the callback itself.
            resumer->cancel();  // as a cancellation arriving from the waiter's executor would
            resumer->onCancel([&cleanedUp] { cleanedUp = true; });
        };
        try {
            co_await park<bool>(std::move(registerWaiter));
        } catch (...) {
            seen = std::current_exception();
        }
    });
    main.runUntilIdle();
    EXPECT_TRUE(task.isFinished());
    EXPECT_TRUE(isCancellation(seen));
    EXPECT_TRUE(cleanedUp);
}

TEST(AsyncStream, ConsumersOnEightThreadsWithRandomCancellationGetEveryValueInOrder) {
    constexpr int kLoops = 8;
    constexpr int kRounds = 1250;
    AsyncRuntime runtime(8, 1);
    std::atomic<int> producersTold = 0;
    std::atomic<int> outOfOrder = 0;
    runOnPool(runtime, kLoops, [&](int index) -> asio::awaitable<void> {
        // Fixed seeds, 1 to 8, give each loop its own repeatable choices; what varies from run to
        // run is the threads' timing.
        std::minstd_rand random(static_cast<unsigned>(index) + 1);
        for (int round = 0; round < kRounds; ++round) {
            auto pair = AsyncStream<int>::make();
            auto& stream = pair.first;
            const auto continuation = pair.second;
            // Registered before the producer and the consumer start, so an early end cannot be
            // missed.
            continuation.onTermination([&producersTold] { ++producersTold; });
            auto producer = Task::spawn(runtime.workers(), [continuation]() -> asio::awaitable<void> {
                for (int i = 0; i < 4; ++i) {
                    // A consumer that has gone makes yield return false, and the producer then
                    // leaves without calling finish.
                    if (!continuation.yield(i)) co_return;
                    co_await yieldToPool();
                }
                continuation.finish();
            });
            // Refers to the stream in the round's frame, so each consumer has to be awaited or
            // joined before the round ends.
            auto consume = [&stream, &outOfOrder]() -> asio::awaitable<void> {
                // Counts expected up with every value received, so a skipped, repeated or swapped
                // value shows up as a mismatch.
                for (int expected = 0; auto value = co_await stream.next(); ++expected) {
                    if (*value != expected) ++outOfOrder;
                }
            };
            if (random() % 4 == 0) {
                // The consumer waits inside a task that is cancelled wherever it has got to.
                auto consumer = Task::spawn(runtime.workers(), consume);
                // Cancelled straight after the spawn: it may not have started, may be waiting, or
                // may already be done.
                consumer.cancel();
                try {
                    co_await consumer.join();
                } catch (...) {
                    // A consumer that finished first joins normally and a cancelled one throws the
                    // cancellation error; anything else goes on to the future and fails the test.
                    if (!isCancellation(std::current_exception())) throw;
                }
            } else {
                co_await consume();
            }
            // Both branches wait for the producer, so no task of this round is left running when
            // the next one begins.
            co_await producer.join();
        }
    });
    EXPECT_EQ(outOfOrder.load(), 0);
    // Every stream ended, by its end or by its consumer going: each producer heard it once.
    EXPECT_EQ(producersTold.load(), kLoops * kRounds);
}

TEST(AsyncStream, TwoProducersOnTheirOwnThreadsKeepEachOnesOrder) {
    constexpr int kValues = 20000;
    AsyncRuntime runtime(2, 1);
    // Each round's second producer ends the stream while the first may still yield: a value is
    // delivered exactly when its yield said so.
    for (const bool endsEarly : {false, true}) {
        SCOPED_TRACE(endsEarly ? "one producer ends the stream early" : "both yield everything");
        auto [stream, continuation] = AsyncStream<std::pair<int, int>>::make();
        // How many yields each producer was told had succeeded, indexed like the received values.
        std::array<std::atomic<int>, 2> accepted{};
        const auto produce = [continuation = continuation, &accepted](int producer, int count) {
            for (int i = 0; i < count; ++i) {
                // A refused value is not counted, so the count is exactly what the consumer should
                // receive.
                if (continuation.yield({producer, i})) ++accepted[static_cast<std::size_t>(producer)];
            }
        };
        // The producers end the stream together, or the second ends it on its own.
        std::thread producers([&, continuation = continuation] {
            std::thread first([&] { produce(0, kValues); });
            // With an early end the second producer yields 5000 values and not 20000, then
            // finishes the stream under the first one.
            produce(1, endsEarly ? kValues / 4 : kValues);
            if (endsEarly) continuation.finish();
            first.join();
            // When the stream was ended early this is a second finish, which must do no harm;
            // otherwise it comes after both producers are done.
            continuation.finish();
        });
        auto consume = [&stream = stream]() -> asio::awaitable<std::array<std::vector<int>, 2>> {
            std::array<std::vector<int>, 2> values;
            while (auto value = co_await stream.next()) values[static_cast<std::size_t>(value->first)].push_back(value->second);
            co_return values;
        };
        const auto received = blockOn(asio::make_strand(runtime.workers()), consume());
        // The stream can end before the first producer has stopped trying, so the counts are final
        // only after the join.
        producers.join();
        for (std::size_t producer = 0; producer < 2; ++producer) {
            const auto& values = received[producer];
            ASSERT_EQ(values.size(), static_cast<std::size_t>(accepted[producer].load())) << "producer " << producer;
            // The values of each producer must run from 0 without a gap, because once one yield is
            // refused all later ones are too.
            for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], static_cast<int>(i)) << "producer " << producer;
        }
        // The second producer ends the stream only after its own last yield, so none of its values
        // can be refused.
        EXPECT_EQ(received[1].size(), static_cast<std::size_t>(endsEarly ? kValues / 4 : kValues));
    }
}

TEST(Task, JoinsFromEightThreadsWithRandomCancellationEndOnceEach) {
    constexpr int kLoops = 8;
    constexpr int kRounds = 1250;
    AsyncRuntime runtime(8, 1);
    std::atomic<int> completed = 0;
    std::atomic<int> cancelled = 0;
    runOnPool(runtime, kLoops, [&](int index) -> asio::awaitable<void> {
        std::minstd_rand random(static_cast<unsigned>(index) + 101);
        for (int round = 0; round < kRounds; ++round) {
            auto task = Task::spawn(runtime.workers(), []() -> asio::awaitable<void> {
                for (int i = 0; i < 3; ++i) co_await yieldToPool();
            });
            // About one task in three is cancelled, at whatever point its three passes through the
            // pool have reached.
            if (random() % 3 == 0) task.cancel();
            try {
                co_await task.join();
                ++completed;
            } catch (...) {
                // A cancelled task may still finish first and count as completed. An error of
                // another kind goes into neither counter and leaves the sum short of 10000.
                if (isCancellation(std::current_exception())) ++cancelled;
            }
            // However join ended, the task must already report itself finished.
            EXPECT_TRUE(task.isFinished());
        }
    });
    EXPECT_EQ(completed.load() + cancelled.load(), kLoops * kRounds);
}

TEST(AsyncRuntime, CountsTheCoresItMayRunOnNotTheMachines) {
    cpu_set_t original;
    // A process id of 0 means the calling thread, so the mask is changed for this thread and the
    // original is kept to put back later.
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
    }
    const auto runOn = [](const std::vector<int>& cpus) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const int cpu : cpus) CPU_SET(cpu, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    };
    ASSERT_TRUE(runOn({allowed.front()}));
    EXPECT_EQ(AsyncRuntime::usableCores(), 2u);  // never fewer than two
    // With fewer than three cores allowed, a count above the minimum of two cannot be produced.
    if (allowed.size() >= 3) {
        ASSERT_TRUE(runOn({allowed.begin(), allowed.begin() + 3}));
        EXPECT_EQ(AsyncRuntime::usableCores(), 3u);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    // With the original mask back, the result must be the size of the allowed set, again with two
    // as the least.
    EXPECT_EQ(AsyncRuntime::usableCores(), std::max<std::size_t>(2, allowed.size()));
}

TEST(AsyncRuntime, EndsWithCoroutinesParkedOnItsPools) {
    // It has no permits and nobody releases one, so acquire can only park. Semaphore and stream
    // are declared outside the runtime's block so that they outlive the coroutines waiting on
    // them.
    AsyncSemaphore semaphore(0);
    auto pair = AsyncStream<int>::make();
    auto& stream = pair.first;
    std::atomic<int> cancelled = 0;
    // wait is taken by value, so the callable lives in the coroutine's own frame while it is
    // parked.
    auto counting = [&](auto wait) -> asio::awaitable<void> {
        try {
            co_await wait();
        } catch (...) {
            if (isCancellation(std::current_exception())) ++cancelled;
        }
    };
    auto acquire = [&]() -> asio::awaitable<void> { (void)co_await semaphore.acquire(); };
    auto next = [&]() -> asio::awaitable<void> { (void)co_await stream.next(); };
    {
        AsyncRuntime runtime(2, 1);
        asio::co_spawn(runtime.workers(), counting(acquire), asio::detached);
        // One waiter on each pool, so the expected count of 2 needs both pools to cancel what is
        // parked on them.
        asio::co_spawn(runtime.blocking(), counting(next), asio::detached);
    }
    EXPECT_EQ(cancelled.load(), 2);
}

TEST(AsyncRuntime, StopsWorkThatOutlastsItsGraceTime) {
    auto sleeper = [sleep = systemSleep()]() -> asio::awaitable<void> { co_await sleep(24h); };
    std::atomic<bool> woke = false;
    auto sleeping = [&]() -> asio::awaitable<void> {
        co_await sleeper();
        woke = true;
    };
    {
        // A real timer is no parked coroutine: nothing cancels it, so the runtime stops it once
        // its grace is out (a short one here, so the test need not wait the standard two seconds).
        AsyncRuntime runtime(1, 1, 100ms);
        asio::co_spawn(runtime.workers(), sleeping(), asio::detached);
    }
    // The abandoned coroutine must be destroyed where it sleeps, not resumed: a resumed one would
    // have set the flag.
    EXPECT_FALSE(woke.load());
}

// An actor on a strand of one pool awaiting work on a strand of the other, both abandoned at the
// grace's end: destroying the inner task posts the outer one's end onto the other pool's strand,
// whichever pool goes first. The process would hang or reach freed memory at the runtime's end.
TEST(AsyncRuntime, EndsWithAbandonedWorkThatCrossesItsPools) {
    // Swapping the sides covers both cases, whichever of the two pools is shut down first.
    for (const bool outerOnWorkers : {true, false}) {
        SCOPED_TRACE(outerOnWorkers ? "outer task on the workers" : "outer task on the blocking pool");
        // The runtime ends on a thread of its own, left behind if it hangs, so the case fails
        // rather than holding the shard.
        auto woke = std::make_shared<std::atomic<bool>>(false);
        // Both flags are shared, not locals, because a thread that hangs can outlive this test and
        // still write to them.
        auto asleep = std::make_shared<std::atomic<bool>>(false);
        std::promise<void> end;
        auto ended = end.get_future();
        std::thread([outerOnWorkers, woke, asleep, end = std::move(end)]() mutable {
            {
                AsyncRuntime runtime(1, 1, 100ms);
                auto outer = asio::make_strand(outerOnWorkers ? runtime.workers() : runtime.blocking());
                auto inner = asio::make_strand(outerOnWorkers ? runtime.blocking() : runtime.workers());
                auto sleeping = [sleep = systemSleep(), asleep]() -> asio::awaitable<void> {
                    *asleep = true;
                    co_await sleep(24h);
                };
                auto awaiting = [woke, inner, sleeping]() -> asio::awaitable<void> {
                    // Suspends the outer task on its own pool until the inner one has ended on the
                    // other, which ties the two pools together.
                    co_await asio::co_spawn(inner, sleeping(), asio::use_awaitable);
                    *woke = true;
                };
                asio::co_spawn(outer, awaiting(), asio::detached);
                // The inner task must be asleep on its pool before the runtime ends.
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (!*asleep && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
            }
            // Reached only after the block has closed, so the future becomes ready when the
            // runtime's destructor has really returned.
            end.set_value();
        }).detach();
        ASSERT_EQ(ended.wait_for(30s), std::future_status::ready);
        // Confirms that the inner task had gone to sleep, without which the case would prove
        // nothing.
        EXPECT_TRUE(asleep->load());
        EXPECT_FALSE(woke->load());
    }
}

TEST(AsyncRuntime, RunsBlockingWorkOffTheCallersThread) {
    ManualMainExecutor main;
    AsyncRuntime runtime(1, 1);
    auto workThread = main.run(runtime.runBlocking([] { return std::this_thread::get_id(); }));
    EXPECT_NE(workThread, std::this_thread::get_id());
    // An exception thrown on the blocking pool has to travel back and be rethrown in the awaiting
    // caller.
    EXPECT_THROW(main.run(runtime.runBlocking([]() -> int { throw std::runtime_error("disk"); })), std::runtime_error);
}

// A fresh process, so that no earlier test has started a thread this one would miss.
TEST(AsyncRuntime, BlockingOnWorkStartsNoThreadsOfItsOwnAndGivesTheWorksError) {
    // This style runs the test binary again for the child process instead of continuing from a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, which can report back through its exit code alone. The
    // runtime exists before the first count, so its own threads appear in both counts and do not
    // disturb the comparison.
    EXPECT_EXIT(
        {
            const auto threads = [] {
                // Linux lists one entry here for each thread of the process.
                return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                     std::filesystem::directory_iterator());
            };
            AsyncRuntime runtime(2, 1);
            const auto before = threads();
            blockOn(runtime.workers(), []() -> asio::awaitable<void> { co_return; }());
            bool thrown = false;
            try {
                blockOn(runtime.workers(), []() -> asio::awaitable<void> {
                    throw std::runtime_error("disk");
                    co_return;
                }());
            } catch (const std::runtime_error&) {
                thrown = true;
            }
            const auto after = threads();
            std::fprintf(stderr, "threads: %td before, %td after; thrown: %d\n", before, after, thrown);
            std::_Exit(after == before && thrown ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(AsyncRuntime, LendsAtMostHalfItsWorkersAndOnlyOnAWorkerThread) {
    AsyncRuntime one(1, 1);
    // Half of one worker rounds down to none, so even a call from the worker itself is refused.
    EXPECT_FALSE(blockOn(one.workers(), [&]() -> asio::awaitable<bool> { co_return one.borrowWorker().has_value(); }()));

    AsyncRuntime four(4, 1);
    EXPECT_FALSE(four.borrowWorker().has_value()) << "lent to a thread outside the pool";
    auto lend = [&]() -> asio::awaitable<std::vector<bool>> {
        std::vector<bool> lent;
        auto first = four.borrowWorker();
        auto second = four.borrowWorker();
        // Four workers allow two loans: with the first two still held, the third request gets
        // nothing.
        lent = {first.has_value(), second.has_value(), four.borrowWorker().has_value()};
        // Giving one loan back must make room for the request that follows.
        first.reset();
        lent.push_back(four.borrowWorker().has_value());
        co_return lent;
    };
    EXPECT_EQ(blockOn(four.workers(), lend()), (std::vector<bool>{true, true, false, true}));
}

// One runBlocking call: `outcome` becomes the work's value, -1 for the cancellation error, -2 for
// any other error; `ended` counts the calls that have returned.
asio::awaitable<void> callBlocking(AsyncRuntime& runtime, std::function<int()> work, std::atomic<int>& ended,
                                   int& outcome) {
    try {
        // The work is moved out of the coroutine's own parameter; the runtime, the counter and the
        // outcome are references and must outlive the call.
        outcome = co_await runtime.runBlocking(std::move(work));
    } catch (const std::exception& error) {
        outcome = isCancellation(error) ? -1 : -2;
    }
    // Counted after either path, so a waiting test knows that the outcome has been written by
    // then.
    ++ended;
}

TEST(AsyncRuntime, ACancelledBlockingCallRunsNoWorkThatHadNotStartedAndGivesTheResultOfWorkThatHad) {
    constexpr int kWaiting = 16;
    // The callers live on this thread, so each cancellation reaches its caller when it is emitted.
    ManualMainExecutor main;
    AsyncRuntime runtime(2, 1);
    std::atomic<int> ended = 0;
    // Held by pointer because a slot refers into its signal: the vector may move the pointers as
    // it grows, but the signals stay where they are.
    std::vector<std::unique_ptr<asio::cancellation_signal>> signals;
    auto call = [&](std::function<int()> work, int& outcome) {
        signals.push_back(std::make_unique<asio::cancellation_signal>());
        asio::co_spawn(main.executor(), callBlocking(runtime, std::move(work), ended, outcome),
                       asio::bind_cancellation_slot(signals.back()->slot(), asio::detached));
    };
    // The pool's one thread is held by the first call's work until the test lets it go.
    std::promise<void> started;
    std::promise<void> release;
    // std::function needs a copyable callable and a plain future can only be moved, hence the
    // shared one.
    std::shared_future<void> released = release.get_future().share();
    int runningOutcome = 0;
    call(
        [&started, released] {
            started.set_value();
            released.wait();
            return 7;
        },
        runningOutcome);
    main.runUntilIdle();
    // From here on the blocking thread is known to be busy, so every later call has to queue
    // behind it.
    ASSERT_EQ(started.get_future().wait_for(30s), std::future_status::ready);

    // Callers whose work waits behind it; every other one is cancelled while it waits.
    std::atomic<int> ran = 0;
    // Sized up front because the calls keep references to the elements, which a growing vector
    // would move.
    std::vector<int> outcomes(kWaiting, 0);
    for (int index = 0; index < kWaiting; ++index) {
        call(
            [&ran, index] {
                ++ran;
                return index;
            },
            outcomes[static_cast<std::size_t>(index)]);
    }
    // Lets all sixteen callers hand over their work before any of them is cancelled.
    main.runUntilIdle();
    // Signal 0 belongs to the first call, so signal n belongs to caller n - 1: signals 1, 3, up to
    // 15 cancel callers 0, 2, up to 14.
    for (std::size_t index = 1; index < signals.size(); index += 2) signals[index]->emit(asio::cancellation_type::all);
    // Cancelled while its work runs, the first call still waits for it and gets its value.
    signals[0]->emit(asio::cancellation_type::all);
    // Lets the first call's work return, after which the pool's thread can get to the queued
    // calls.
    release.set_value();

    // Counts the sixteen waiting calls plus the first one; the cancelled ones must return as well.
    ASSERT_TRUE(main.runUntil([&] { return ended.load() == kWaiting + 1; }, 30s)) << "a call never returned";
    EXPECT_EQ(runningOutcome, 7);
    for (int index = 0; index < kWaiting; ++index) {
        // For example, caller 2 was cancelled and gives -1, while caller 3 ran and gives 3.
        EXPECT_EQ(outcomes[static_cast<std::size_t>(index)], index % 2 == 0 ? -1 : index) << "caller " << index;
    }
    // Eight of the sixteen ran: a cancelled caller's work must be skipped, not run with its result
    // thrown away.
    EXPECT_EQ(ran.load(), kWaiting / 2);
}

}  // namespace
}  // namespace velmo
