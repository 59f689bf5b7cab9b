#pragma once
// Races a main-thread step that waits for the web engine against a time limit: the engine has no
// limit of its own, and a step that never answers would leave the reading pane waiting for ever.
// The first to answer decides and the other's answer is dropped. The step is never cancelled; the
// timer is, once the step has answered, so that it does not wake the idle main loop at its end.
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/async/clock.hpp"
#include "platform/async/resumer.hpp"
#include "platform/async/task.hpp"

namespace velmo {

class RendererTimeout : public std::runtime_error {
public:
    RendererTimeout(std::string operation, Duration limit);

    // "<operation> did not finish within <seconds> seconds", the seconds in decimal ("20.0").
    [[nodiscard]] static std::string description(const std::string& operation, Duration limit);

    std::string operation;
    Duration limit;
};

// Carries a main-thread result through the wait's continuation.
template <class T>
struct MainActorBox {
    T value;
};

// Resumes its continuation at most once: the first resume takes it out, every later one finds
// nothing. Main thread only, which is what makes the check-and-clear safe without a lock.
template <class T>
class OneShot {
public:
    using Continuation = std::shared_ptr<Resumer<MainActorBox<T>>>;

    explicit OneShot(Continuation continuation) : continuation(std::move(continuation)) {}

    void resumeReturning(T value) {
        if (auto taken = std::exchange(continuation, nullptr)) taken->resume(MainActorBox<T>{std::move(value)});
    }
    void resumeThrowing(std::exception_ptr error) {
        if (auto taken = std::exchange(continuation, nullptr)) taken->fail(std::move(error));
    }

    Continuation continuation;
    // The race's timer; absent until it starts.
    std::optional<Task> timer;
};

namespace detail {

template <class T>
asio::awaitable<void> runRacedWork(std::shared_ptr<OneShot<T>> shot, std::function<asio::awaitable<T>()> work) {
    std::exception_ptr error;
    std::optional<T> value;
    try {
        value.emplace(co_await work());
    } catch (...) {
        error = std::current_exception();
    }
    if (value) {
        shot->resumeReturning(std::move(*value));
    } else {
        shot->resumeThrowing(std::move(error));
    }
    // Answered first or late, the race is over.
    if (shot->timer) shot->timer->cancel();
}

template <class T>
asio::awaitable<void> runRaceTimer(std::shared_ptr<OneShot<T>> shot, Sleep sleep, Duration limit,
                                   std::string operation) {
    // A sleep cut short ends the race as a timeout as well, never as a hang.
    (void)co_await sleptOut(std::move(sleep), limit, WaitErrors::dropped);
    shot->resumeThrowing(std::make_exception_ptr(RendererTimeout(std::move(operation), limit)));
}

}  // namespace detail

// Runs `work` and a sleep of `limit` as two tasks on the caller's (main) executor; gives the
// work's result or error, or RendererTimeout(operation, limit) when the sleep ends first. The
// sleep is injected: the application passes one on the clock that counts through suspend.
template <class T>
asio::awaitable<T> withDeadline(Duration limit, std::string operation, std::function<asio::awaitable<T>()> work,
                                Sleep sleep) {
    auto executor = co_await asio::this_coro::executor;
    std::function<void(std::shared_ptr<Resumer<MainActorBox<T>>>)> registration =
        [&](std::shared_ptr<Resumer<MainActorBox<T>>> continuation) {
            auto shot = std::make_shared<OneShot<T>>(std::move(continuation));
            // The timer first, so that work answering at once finds it to cancel.
            shot->timer = Task::spawn(executor, [shot, sleep = std::move(sleep), limit, operation = std::move(operation)] {
                return detail::runRaceTimer<T>(shot, sleep, limit, operation);
            });
            asio::co_spawn(executor, detail::runRacedWork<T>(shot, std::move(work)), asio::detached);
        };
    auto box = co_await park<MainActorBox<T>>(std::move(registration));
    co_return std::move(box.value);
}

}  // namespace velmo
