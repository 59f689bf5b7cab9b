#pragma once
#include <asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/uptime_clock.hpp"

namespace velmo {

// Test time that moves only when something sleeps: a sleep of d ends at once and moves the
// clock d ahead. For tests that mix waits with real I/O (a loopback server), where a clock that
// the test advances by hand would have to guess when the I/O is done. Every sleep is recorded.
class JumpingClock {
public:
    // Starts at 2026-01-01T00:00:00Z unless told otherwise; uptime starts at 0.
    explicit JumpingClock(WallTime start = WallTime(std::chrono::seconds(1767225600)))
        : state_(std::make_shared<State>(start)) {}

    [[nodiscard]] Uptime uptime() const {
        return [state = state_] { return state->read(); };
    }
    [[nodiscard]] Sleep sleep() const {
        return [state = state_](Duration duration) { return jump(state, duration); };
    }
    [[nodiscard]] Clock clock() const {
        return [state = state_] {
            return state->start + std::chrono::duration_cast<WallTime::duration>(state->read());
        };
    }

    [[nodiscard]] Duration now() const { return state_->read(); }
    [[nodiscard]] std::vector<Duration> sleeps() const {
        std::lock_guard lock(state_->mutex);
        return state_->sleeps;
    }

private:
    struct State {
        explicit State(WallTime start) : start(start) {}
        const WallTime start;
        mutable std::mutex mutex;
        Duration now{};
        std::vector<Duration> sleeps;
        Duration read() const {
            std::lock_guard lock(mutex);
            return now;
        }
    };
    // A coroutine of its own, so the frame holds the state rather than the lambda that made it.
    static asio::awaitable<void> jump(std::shared_ptr<State> state, Duration duration) {
        {
            std::lock_guard lock(state->mutex);
            state->sleeps.push_back(duration);
            state->now += duration;
        }
        co_return;
    }

    std::shared_ptr<State> state_;
};

}  // namespace velmo
