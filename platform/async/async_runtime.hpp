#pragma once
// The shared thread pools: workers for coroutines, and a separate pool for blocking work
// (SQLite, files) so that blocking calls never starve the coroutines.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/strand.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/run_on.hpp"

namespace velmo {

class AsyncRuntime {
public:
    AsyncRuntime(unsigned workerThreads, unsigned blockingThreads,
                 std::chrono::milliseconds shutdownGrace = kShutdownGrace);
    AsyncRuntime(const AsyncRuntime&) = delete;
    AsyncRuntime& operator=(const AsyncRuntime&) = delete;
    // Cancels every coroutine parked on the pools, then joins their threads. Work still running
    // after the shutdown grace (a sleep on a real timer, say) is abandoned: the pools stop.
    ~AsyncRuntime();

    static constexpr std::chrono::milliseconds kShutdownGrace{2000};

    // One process-wide runtime, made on first use, sized to the machine.
    static AsyncRuntime& shared();

    [[nodiscard]] asio::any_io_executor workers() const;
    [[nodiscard]] asio::any_io_executor blocking() const;

    // Runs `work()` on the blocking pool; the caller's coroutine waits without holding a thread
    // and resumes on its own executor with the result or the error. A caller cancelled before
    // the work starts gets the cancellation error and the work never runs; once started, it
    // runs to its end.
    template <class Work>
    auto runBlocking(Work work) -> asio::awaitable<std::invoke_result_t<Work>> {
        using R = std::invoke_result_t<Work>;
        auto onPool = [work = std::move(work)]() mutable -> asio::awaitable<R> { co_return work(); };
        return runOn(asio::make_strand(blocking()), std::move(onPool));
    }

private:
    struct Pools;
    std::unique_ptr<Pools> pools_;
    std::chrono::milliseconds shutdownGrace_;
};

// Runs a coroutine on `executor` and blocks the calling thread until it ends. For start-up code,
// tools and tests; never call it from a thread of `executor` itself.
void blockOn(const asio::any_io_executor& executor, asio::awaitable<void> work);

namespace detail {
template <class T>
asio::awaitable<void> keepResult(asio::awaitable<T> work, std::optional<T>& result) {
    result.emplace(co_await std::move(work));
}
}  // namespace detail

// As above, giving the coroutine's value. The spawning and waiting are compiled once, in the
// .cpp; a result type costs only the small coroutine that keeps the value.
template <class T>
T blockOn(const asio::any_io_executor& executor, asio::awaitable<T> work) {
    std::optional<T> result;
    blockOn(executor, detail::keepResult(std::move(work), result));
    return std::move(*result);
}

}  // namespace velmo
