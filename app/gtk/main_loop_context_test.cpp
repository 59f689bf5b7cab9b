#include "app/gtk/main_loop_context.hpp"

#include <gdk/gdk.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Iterates the default main context, blocking in each turn as the application's loop does, until
// `reached` holds or `limit` has passed.
bool iterateUntil(const std::function<bool()>& reached, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reached() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    return reached();
}

TEST(MainLoopContext, WorkPostedFromAnotherThreadWakesTheLoopAtOnce) {
    // Timers are looked at only once a minute here: only the post itself can wake the loop.
    MainLoopContext context(std::chrono::minutes(1));
    std::atomic<bool> ran = false;
    std::thread::id ranOn;
    std::thread poster([&] {
        std::this_thread::sleep_for(20ms);
        asio::post(context.executor(), [&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(iterateUntil([&] { return ran.load(); }, 30s));
    poster.join();
    // Without the wake the loop would sleep until the minute's timer: half of that is ample room
    // for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainLoopContext, CoroutinesResumeAfterTheirTimers) {
    MainLoopContext context(5ms);
    bool done = false;
    asio::co_spawn(
        context.executor(),
        [&]() -> asio::awaitable<void> {
            asio::steady_timer timer(co_await asio::this_coro::executor, 30ms);
            co_await timer.async_wait(asio::use_awaitable);
            co_await timer.async_wait(asio::use_awaitable);
            done = true;
        },
        asio::detached);
    EXPECT_TRUE(iterateUntil([&] { return done; }, 5s));
}

// Nothing to do but wait for timers: the loop wakes for the context when a timer comes due, and not
// in between, however far ahead the next one lies.
TEST(MainLoopContext, AnIdleContextWakesTheLoopOnlyWhenATimerComesDue) {
    MainLoopContext context;
    bool soon = false;
    bool later = false;
    const auto wait = [&](std::chrono::milliseconds delay, bool& done) {
        asio::co_spawn(
            context.executor(),
            [delay, &done]() -> asio::awaitable<void> {
                asio::steady_timer timer(co_await asio::this_coro::executor, delay);
                co_await timer.async_wait(asio::use_awaitable);
                done = true;
            },
            asio::detached);
    };
    wait(200ms, soon);
    wait(std::chrono::hours(1), later);
    // Only the timer can end this: the guard's half minute is there for a loop that never wakes.
    bool guardPassed = false;
    const guint guard = g_timeout_add_seconds(30, [](gpointer passed) {
        *static_cast<bool*>(passed) = true;
        return G_SOURCE_REMOVE;
    }, &guardPassed);
    while (!soon && !guardPassed) g_main_context_iteration(nullptr, TRUE);
    EXPECT_TRUE(soon);
    EXPECT_FALSE(guardPassed);
    g_source_remove(guard);

    // A second of nothing but the hour's timer ahead.
    const auto turnsBefore = context.turns();
    bool stretchEnded = false;
    g_timeout_add(1000, [](gpointer ended) {
        *static_cast<bool*>(ended) = true;
        return G_SOURCE_REMOVE;
    }, &stretchEnded);
    while (!stretchEnded) g_main_context_iteration(nullptr, TRUE);
    EXPECT_LE(context.turns() - turnsBefore, 1u);
    EXPECT_FALSE(later);
}

// Each step posts the next, as the sounds made one after another do: a turn stops past its budget,
// and what is left waits for the frame clock's sources, which GLib would otherwise never dispatch
// while this source stayed ready at a higher priority.
TEST(MainLoopContext, WorkThatPostsItsNextStepLetsAFrameInBetween) {
    MainLoopContext context;
    std::vector<int> steps;
    std::function<void(int)> step = [&](int index) {
        std::this_thread::sleep_for(12ms);  // longer than a turn's budget
        steps.push_back(index);
        if (index < 5) asio::post(context.executor(), [&step, index] { step(index + 1); });
    };
    asio::post(context.executor(), [&step] { step(1); });
    struct Frame {
        const std::vector<int>* steps;
        std::optional<std::size_t> stepsBefore;
    } frame{&steps, std::nullopt};
    g_idle_add_full(GDK_PRIORITY_REDRAW, [](gpointer data) -> gboolean {
        auto& seen = *static_cast<Frame*>(data);
        seen.stepsBefore = seen.steps->size();
        return G_SOURCE_REMOVE;
    }, &frame, nullptr);
    EXPECT_TRUE(iterateUntil([&] { return steps.size() == 5 && frame.stepsBefore; }, 30s));
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(frame.stepsBefore.has_value());
    EXPECT_LT(*frame.stepsBefore, 5u);
}

}  // namespace
}  // namespace velmo
