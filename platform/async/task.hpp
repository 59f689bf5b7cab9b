#pragma once
// A handle on a piece of long-running work. Long-running work is held in an optional field
// and cancelled before a replacement starts:
//     if (pass_) pass_->cancel();
//     pass_ = Task::spawn(strand_, [this] { return runPass(); });
// Dropping the handle does not cancel the work.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <exception>
#include <functional>
#include <memory>

#include "platform/async/wait_errors.hpp"

namespace velmo {

class Task {
public:
    using Body = std::function<asio::awaitable<void>()>;

    // Starts `body` on a strand of `executor`. Cancellation reaches the awaits inside it
    // (sleeps, stream waits, timers) as the cancellation error.
    static Task spawn(const asio::any_io_executor& executor, Body body);

    void cancel() const;
    [[nodiscard]] bool isCancelled() const;
    [[nodiscard]] bool isFinished() const;

    // Waits for the work to end; rethrows its error, including the cancellation error (the
    // work's, or the waiter's, which ends the wait early). Dropped, every such error ends the
    // wait quietly.
    [[nodiscard]] asio::awaitable<void> join(WaitErrors errors = WaitErrors::thrown) const;
    // Waits for the work to end even when the waiter is cancelled meanwhile (the waiter finds its
    // cancellation in its own state afterwards). The work's error is thrown or dropped, and so is
    // a cancellation the waiter already had when it began to wait.
    [[nodiscard]] asio::awaitable<void> joinToTheEnd(WaitErrors errors = WaitErrors::thrown) const;

    // Handles of the same work are equal.
    bool operator==(const Task&) const = default;

private:
    struct State;
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace velmo
