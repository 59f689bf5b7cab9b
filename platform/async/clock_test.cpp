#include "platform/async/clock.hpp"

#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct SleptOutOutcome {
    std::optional<bool> sleptOut;
    std::exception_ptr error;
};

asio::awaitable<void> recordSleptOut(Sleep sleep, WaitErrors others, std::shared_ptr<SleptOutOutcome> outcome) {
    try {
        outcome->sleptOut = co_await sleptOut(std::move(sleep), 1h, others);
    } catch (...) {
        outcome->error = std::current_exception();
    }
}

asio::awaitable<void> brokenClockSleep(Duration) {
    throw std::runtime_error("the clock broke");
    co_return;
}

// Sleeps where no cancellation reaches, so that one arriving meanwhile is found only once it ends.
asio::awaitable<void> deafClockSleep(Sleep sleep, Duration duration) {
    const auto executor = co_await asio::this_coro::executor;
    co_await asio::co_spawn(executor, sleep(duration),
                            asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
}

TEST(SleptOut, TellsASleepThatRanOutFromOneCutShort) {
    enum class End { runsOut, cancelled, cancelledAsItEnds, fails };
    const struct {
        const char* name;
        End end;
        WaitErrors others;
        std::optional<bool> sleptOut;  // none: the sleep's error comes out
    } cases[] = {
        {"ran out", End::runsOut, WaitErrors::thrown, true},
        {"cancelled", End::cancelled, WaitErrors::thrown, false},
        {"cancelled, others dropped", End::cancelled, WaitErrors::dropped, false},
        {"cancelled as it ended", End::cancelledAsItEnds, WaitErrors::thrown, false},
        {"failed, thrown", End::fails, WaitErrors::thrown, std::nullopt},
        {"failed, dropped", End::fails, WaitErrors::dropped, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualMainExecutor main;
        VirtualClock clock(main.context());
        Sleep sleep = clock.sleep();
        if (c.end == End::cancelledAsItEnds) {
            sleep = [inner = clock.sleep()](Duration duration) { return deafClockSleep(inner, duration); };
        } else if (c.end == End::fails) {
            sleep = brokenClockSleep;
        }
        auto outcome = std::make_shared<SleptOutOutcome>();
        const Task sleeper = Task::spawn(main.executor(), [sleep, others = c.others, outcome] {
            return recordSleptOut(sleep, others, outcome);
        });
        main.runUntilIdle();
        if (c.end == End::cancelled || c.end == End::cancelledAsItEnds) {
            sleeper.cancel();
            main.runUntilIdle();
        }
        clock.advance(1h);
        main.runUntilIdle();

        ASSERT_TRUE(sleeper.isFinished());
        EXPECT_EQ(outcome->sleptOut, c.sleptOut);
        EXPECT_EQ(outcome->error != nullptr, !c.sleptOut.has_value());
    }
}

TEST(SleepQuietly, EndsWithoutAnErrorWhenItsDurationRunsOutOrItIsCancelled) {
    ManualMainExecutor main;
    EXPECT_NO_THROW(main.run(sleepQuietly(1ms)));

    const Task sleeper = Task::spawn(main.executor(), [] { return sleepQuietly(24h); });
    main.runUntilIdle();
    EXPECT_FALSE(sleeper.isFinished());
    sleeper.cancel();
    main.runUntilIdle();
    EXPECT_TRUE(sleeper.isFinished());
    EXPECT_NO_THROW(main.run(sleeper.join()));
}

}  // namespace
}  // namespace velmo
