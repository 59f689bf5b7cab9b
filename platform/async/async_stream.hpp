#pragma once
// An unbounded, ordered stream of values from its producers to one consumer. It ends with a
// value-less end (next() gives std::nullopt) or an error (next() throws it). When the consumer
// stops (destroys the stream) or is cancelled while waiting, the producers are told through
// onTermination and yield() starts returning false. A stream made to keep only the newest values
// holds at most that many undelivered values: a yield while the buffer is full drops the oldest.
//
// Several producers may share the producing end (copies of one Continuation), on any threads:
// each one's values arrive in the order it yielded them, and the values of different producers
// in the order their yields took the stream's lock. The first finish or fail ends the stream
// for all of them; a later yield is dropped and returns false.
#include <asio/awaitable.hpp>

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/async/resumer.hpp"

namespace velmo {

template <class T>
class AsyncStream {
    struct State {
        std::mutex mutex;
        std::deque<T> buffer;
        bool finished = false;        // producer is done; buffer may still hold values
        bool terminated = false;      // consumer is gone or the end was delivered
        std::size_t keepsNewest = 0;  // at most this many buffered values, the latest yielded; 0: no limit
        std::exception_ptr error;
        std::shared_ptr<Resumer<std::optional<T>>> waiter;
        std::vector<std::function<void()>> onTermination;

        // Called with the mutex held; returns the callbacks to run after unlocking.
        std::vector<std::function<void()>> terminateLocked() {
            if (terminated) return {};
            terminated = true;
            buffer.clear();
            return std::exchange(onTermination, {});
        }
    };

public:
    class Continuation {
    public:
        // Buffers the value for the consumer; false once the consumer has stopped.
        bool yield(T value) const {
            std::shared_ptr<Resumer<std::optional<T>>> waiter;
            {
                std::lock_guard lock(state_->mutex);
                if (state_->terminated || state_->finished) return false;
                if (state_->waiter) {
                    waiter = std::exchange(state_->waiter, nullptr);
                } else if (state_->keepsNewest != 0 && state_->buffer.size() >= state_->keepsNewest) {
                    state_->buffer.pop_front();
                    state_->buffer.push_back(std::move(value));
                    return true;
                } else {
                    state_->buffer.push_back(std::move(value));
                    return true;
                }
            }
            waiter->resume(std::optional<T>(std::move(value)));
            return true;
        }

        void finish() const { end(nullptr); }
        void fail(std::exception_ptr error) const { end(std::move(error)); }

        // Runs once when the stream ends for any reason: consumer stopped or cancelled, or the
        // producer finished. Runs at once when the stream has already ended.
        void onTermination(std::function<void()> action) const {
            {
                std::lock_guard lock(state_->mutex);
                if (!state_->terminated && !state_->finished) {
                    state_->onTermination.push_back(std::move(action));
                    return;
                }
            }
            action();
        }

        [[nodiscard]] bool isTerminated() const {
            std::lock_guard lock(state_->mutex);
            return state_->terminated;
        }

    private:
        friend class AsyncStream;
        explicit Continuation(std::shared_ptr<State> state) : state_(std::move(state)) {}

        void end(std::exception_ptr error) const {
            std::shared_ptr<Resumer<std::optional<T>>> waiter;
            std::vector<std::function<void()>> callbacks;
            {
                std::lock_guard lock(state_->mutex);
                if (state_->terminated || state_->finished) return;
                state_->finished = true;
                state_->error = error;
                callbacks = std::exchange(state_->onTermination, {});
                if (state_->waiter) {
                    // The consumer waits, so the buffer is empty: the end is delivered now.
                    waiter = std::exchange(state_->waiter, nullptr);
                    state_->terminated = true;
                    state_->error = nullptr;
                }
            }
            if (waiter) {
                if (error) waiter->fail(error);
                else waiter->resume(std::optional<T>());
            }
            for (auto& callback : callbacks) callback();
        }

        std::shared_ptr<State> state_;
    };

    static std::pair<AsyncStream, Continuation> make() {
        auto state = std::make_shared<State>();
        return {AsyncStream(state), Continuation(state)};
    }
    // A stream whose buffer keeps only the newest `count` undelivered values (at least one).
    static std::pair<AsyncStream, Continuation> makeKeepingNewest(std::size_t count = 1) {
        auto state = std::make_shared<State>();
        state->keepsNewest = count == 0 ? 1 : count;
        return {AsyncStream(state), Continuation(state)};
    }

    AsyncStream(AsyncStream&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    AsyncStream& operator=(AsyncStream&& other) noexcept {
        if (this != &other) {
            stop();
            state_ = std::exchange(other.state_, nullptr);
        }
        return *this;
    }
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;
    ~AsyncStream() { stop(); }

    // The next value, std::nullopt at the end; throws the producer's error, or the
    // cancellation error when the waiting coroutine is cancelled (which also stops the stream).
    asio::awaitable<std::optional<T>> next() {
        auto state = state_;
        {
            std::lock_guard lock(state->mutex);
            if (!state->buffer.empty()) {
                std::optional<T> value(std::move(state->buffer.front()));
                state->buffer.pop_front();
                co_return value;
            }
            if (state->terminated) co_return std::nullopt;
            if (state->finished) {
                state->terminated = true;
                if (auto error = std::exchange(state->error, nullptr)) std::rethrow_exception(error);
                co_return std::nullopt;
            }
        }
        // Named before the co_await: g++ 12 destroys a lambda temporary twice when it is written
        // inside a co_await expression.
        auto registerWaiter = [state](std::shared_ptr<Resumer<std::optional<T>>> resumer) {
            std::vector<std::function<void()>> callbacks;
            {
                std::lock_guard lock(state->mutex);
                // The producer may have yielded or ended between the check above and now.
                if (!state->buffer.empty()) {
                    std::optional<T> value(std::move(state->buffer.front()));
                    state->buffer.pop_front();
                    resumer->resume(std::move(value));
                    return;
                }
                if (state->terminated || state->finished) {
                    state->terminated = true;
                    auto error = std::exchange(state->error, nullptr);
                    if (error) resumer->fail(error);
                    else resumer->resume(std::nullopt);
                    return;
                }
                state->waiter = resumer;
            }
            std::weak_ptr<State> weak = state;
            resumer->onCancel([weak] {
                auto s = weak.lock();
                if (!s) return;
                std::vector<std::function<void()>> cbs;
                {
                    std::lock_guard lock(s->mutex);
                    s->waiter = nullptr;
                    cbs = s->terminateLocked();
                }
                for (auto& cb : cbs) cb();
            });
        };
        co_return co_await park<std::optional<T>>(std::move(registerWaiter));
    }

private:
    explicit AsyncStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void stop() {
        if (!state_) return;
        std::vector<std::function<void()>> callbacks;
        std::shared_ptr<Resumer<std::optional<T>>> waiter;
        {
            std::lock_guard lock(state_->mutex);
            callbacks = state_->terminateLocked();
            waiter = std::exchange(state_->waiter, nullptr);
        }
        if (waiter) waiter->resume(std::nullopt);
        for (auto& callback : callbacks) callback();
        state_ = nullptr;
    }

    std::shared_ptr<State> state_;
};

}  // namespace velmo
