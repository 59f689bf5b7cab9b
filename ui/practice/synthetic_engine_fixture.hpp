#pragma once
// A practice engine over its own scratch store, on the test's context and virtual clock, with a
// simulated provider of 0.25 seconds latency that waits on that clock.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/actions/action_clock.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_engine.hpp"

namespace velmo {

class SyntheticEngineFixture : public ::testing::Test {
protected:
    // 2026-11-01 12:00 UTC.
    static constexpr std::chrono::milliseconds kEngineNow{1'793'534'400'000};

    SyntheticEngineFixture() : mailbox(InboxScenario::small, WallTime(kEngineNow)) {}

    void TearDown() override {
        engine.reset();
        runOutOfWork();
    }
    // Runs the context until no work is left on it. Work started on the store's threads (a read
    // or an observation ending) still posts its answer here, and a context destroyed before that
    // answer arrives would have it land in whatever takes its memory next: being idle for a while
    // is not enough.
    void runOutOfWork() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        io.restart();
        while (!io.stopped() && std::chrono::steady_clock::now() < deadline) io.run_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(io.stopped()) << "work on the test's context outlived the test";
    }

    ActionClock actionClock() {
        return ActionClock{.now = [this] { return Timestamp::fromDate(clock.now()); }, .sleep = clock.sleep()};
    }
    std::shared_ptr<SyntheticEngine> makeEngine(std::optional<Store> shared = std::nullopt) {
        engine = std::make_shared<SyntheticEngine>(main.executor(), provider, mailbox, std::move(shared),
                                                   actionClock());
        return engine;
    }

    // Runs the context until the work has ended (the store answers from its own threads); its
    // value, or its error as thrown.
    template <class T>
    T await(asio::awaitable<T> work) {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        auto body = [&value, work = std::move(work)]() mutable -> asio::awaitable<void> {
            value.emplace(co_await std::move(work));
        };
        asio::co_spawn(main.executor(), std::move(body), [&error, &done](std::exception_ptr thrown) {
            error = thrown;
            done = true;
        });
        runUntil([&done] { return done; });
        // A work that never ended has no value to give: the test fails here instead of reading one.
        if (!done) throw std::runtime_error("the awaited work never ended");
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
    void await(asio::awaitable<void> work) {
        auto body = [work = std::move(work)]() mutable -> asio::awaitable<bool> {
            co_await std::move(work);
            co_return true;
        };
        (void)await(body());
    }
    // Runs the context until the condition holds, a minute of real time at most: a loaded machine
    // running the sanitizers can take seconds over what takes milliseconds alone.
    void runUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the condition never held";
            io.run_for(std::chrono::milliseconds(2));
            io.restart();
        }
    }
    // Moves the virtual clock in small steps until the condition holds, at most `limit`.
    void advanceUntil(const std::function<bool()>& condition, Duration limit) {
        for (Duration passed{}; !condition() && passed < limit; passed += std::chrono::milliseconds(250)) {
            clock.advance(std::chrono::milliseconds(250));
            for (int i = 0; i < 10; ++i) {
                io.run_for(std::chrono::milliseconds(2));
                io.restart();
            }
        }
    }

    Store scratch() { return await(engine->actionEngine()).store; }
    template <class F>
    auto read(F work) {
        return await(scratch().read(std::move(work)));
    }
    std::int64_t count(const std::string& sql) {
        return read([sql](Connection& db) { return db.fetchInt64(sql).value_or(0); });
    }

    // The engine's work hands their answers back from the blocking pool: the executor waits out those
    // hand-overs before its context goes.
    ManualMainExecutor main;
    asio::io_context& io = main.context();
    VirtualClock clock{io, WallTime(kEngineNow)};
    std::shared_ptr<SimulatedMailProvider> provider =
        std::make_shared<SimulatedMailProvider>(std::chrono::milliseconds(250), clock.sleep());
    SyntheticInbox mailbox;
    std::shared_ptr<SyntheticEngine> engine;
};

}  // namespace velmo
