#include "platform/async/task.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <stdexcept>

#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct JoinOutcome {
    bool ended = false;
    std::exception_ptr error;
};

asio::awaitable<void> hourOfWork(Sleep sleep, std::exception_ptr failure) {
    co_await sleep(1h);
    if (failure) std::rethrow_exception(failure);
}

asio::awaitable<void> recordJoin(Task work, bool toTheEnd, WaitErrors errors, std::shared_ptr<JoinOutcome> outcome) {
    try {
        if (toTheEnd) {
            co_await work.joinToTheEnd(errors);
        } else {
            co_await work.join(errors);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->ended = true;
}

TEST(TaskJoin, EndsWithTheWorkOrTheWaitersCancellationAndPassesOnOrDropsTheError) {
    enum class Error { none, works, cancellation };
    const struct {
        const char* name;
        bool toTheEnd;
        WaitErrors errors;
        bool workFails;
        bool cancelsWaiter;
        bool endsBeforeTheWork;
        Error error;
    } cases[] = {
        {"join: the work's error", false, WaitErrors::thrown, true, false, false, Error::works},
        {"join: the work's error dropped", false, WaitErrors::dropped, true, false, false, Error::none},
        {"join: a cancelled waiter stops waiting", false, WaitErrors::thrown, false, true, true, Error::cancellation},
        {"join: a cancelled waiter stops waiting, quietly", false, WaitErrors::dropped, false, true, true, Error::none},
        {"to the end: a cancelled waiter waits on", true, WaitErrors::thrown, false, true, false, Error::none},
        {"to the end: the work's error", true, WaitErrors::thrown, true, true, false, Error::works},
        {"to the end: the work's error dropped", true, WaitErrors::dropped, true, true, false, Error::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualMainExecutor main;
        VirtualClock clock(main.context());
        const std::exception_ptr failure = c.workFails ? std::make_exception_ptr(std::runtime_error("boom")) : nullptr;
        const Task work = Task::spawn(main.executor(), [sleep = clock.sleep(), failure] { return hourOfWork(sleep, failure); });
        auto outcome = std::make_shared<JoinOutcome>();
        const Task waiter = Task::spawn(main.executor(), [work, toTheEnd = c.toTheEnd, errors = c.errors, outcome] {
            return recordJoin(work, toTheEnd, errors, outcome);
        });
        main.runUntilIdle();
        if (c.cancelsWaiter) waiter.cancel();
        main.runUntilIdle();
        EXPECT_EQ(outcome->ended, c.endsBeforeTheWork);

        clock.advance(1h);
        main.runUntilIdle();
        ASSERT_TRUE(work.isFinished());
        ASSERT_TRUE(outcome->ended);
        switch (c.error) {
            case Error::none: EXPECT_EQ(outcome->error, nullptr); break;
            case Error::works: EXPECT_EQ(outcome->error, failure); break;
            case Error::cancellation: EXPECT_TRUE(isCancellation(outcome->error)); break;
        }
    }
}

}  // namespace
}  // namespace velmo
