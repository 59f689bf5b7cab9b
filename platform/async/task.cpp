#include "platform/async/task.hpp"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <mutex>
#include <vector>

#include "platform/async/resumer.hpp"

namespace velmo {

struct Task::State {
    explicit State(const asio::any_io_executor& executor) : strand(asio::make_strand(executor)) {}

    asio::strand<asio::any_io_executor> strand;
    asio::cancellation_signal signal;  // emitted only on the strand, where the work runs
    std::mutex mutex;
    bool cancelled = false;
    bool finished = false;
    std::exception_ptr error;
    std::vector<std::shared_ptr<Resumer<bool>>> joiners;
};

Task Task::spawn(const asio::any_io_executor& executor, Body body) {
    auto state = std::make_shared<State>(executor);
    asio::co_spawn(state->strand, std::move(body),
                   asio::bind_cancellation_slot(state->signal.slot(), [state](std::exception_ptr error) {
                       std::vector<std::shared_ptr<Resumer<bool>>> joiners;
                       {
                           std::lock_guard lock(state->mutex);
                           state->finished = true;
                           state->error = error;
                           joiners.swap(state->joiners);
                       }
                       for (auto& joiner : joiners) {
                           if (error) joiner->fail(error);
                           else joiner->resume(true);
                       }
                   }));
    return Task(state);
}

void Task::cancel() const {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled || state_->finished) return;
        state_->cancelled = true;
    }
    // Asio expects cancellation to be emitted where the operation runs: on the strand.
    asio::post(state_->strand, [state = state_] {
        bool finished;
        {
            std::lock_guard lock(state->mutex);
            finished = state->finished;
        }
        if (!finished) state->signal.emit(asio::cancellation_type::all);
    });
}

bool Task::isCancelled() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

bool Task::isFinished() const {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

asio::awaitable<void> Task::join(WaitErrors errors) const {
    if (errors == WaitErrors::dropped) {
        try {
            co_await join();
        } catch (...) {
            // Dropped as the caller asked: it has the work's outcome elsewhere, or nothing to do with it.
        }
        co_return;
    }
    auto state = state_;
    {
        std::lock_guard lock(state->mutex);
        if (state->finished) {
            if (state->error) std::rethrow_exception(state->error);
            co_return;
        }
    }
    // Named before the co_await: g++ 12 destroys a lambda temporary twice inside a co_await expression.
    auto registerWaiter = [state](std::shared_ptr<Resumer<bool>> resumer) {
        std::exception_ptr error;
        {
            std::lock_guard lock(state->mutex);
            if (!state->finished) {
                state->joiners.push_back(resumer);
                return;
            }
            error = state->error;
        }
        if (error) resumer->fail(error);
        else resumer->resume(true);
    };
    co_await park<bool>(std::move(registerWaiter));
}

asio::awaitable<void> Task::joinToTheEnd(WaitErrors errors) const {
    const auto executor = co_await asio::this_coro::executor;
    std::exception_ptr failure;
    try {
        // Spawned with a slot of its own, which no cancellation of the waiter reaches.
        co_await asio::co_spawn(executor, join(),
                                asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && errors == WaitErrors::thrown) std::rethrow_exception(failure);
}

}  // namespace velmo
