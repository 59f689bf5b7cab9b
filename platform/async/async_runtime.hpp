#pragma once
// The shared thread pools: workers for coroutines, and a separate pool for blocking work
// (SQLite, files) so that blocking calls never starve the coroutines.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_state.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/async/run_on.hpp"

namespace velmo {

namespace detail {

// Who came first, a runBlocking call's work or its caller's cancellation; the other one loses.
class BlockingClaim {
public:
    // The caller's cancellation: true when the work had not started, and now never will.
    bool cancel() noexcept { return claim(kCancelled); }
    // The work's start on the pool: false when the caller was cancelled first.
    bool start() noexcept { return claim(kStarted); }

private:
    static constexpr int kPending = 0;
    static constexpr int kStarted = 1;
    static constexpr int kCancelled = 2;
    bool claim(int outcome) noexcept {
        int expected = kPending;
        return state_.compare_exchange_strong(expected, outcome);
    }
    std::atomic<int> state_{kPending};
};

// For the length of a runBlocking call, the caller's cancellation goes to the claim, at once and
// on whichever thread emits it, rather than behind the work on the pool's strand. Throws the
// cancellation error when the caller was cancelled already.
class BlockingCancellation {
public:
    BlockingCancellation(const asio::cancellation_state& caller, std::shared_ptr<BlockingClaim> claim);
    ~BlockingCancellation();
    BlockingCancellation(const BlockingCancellation&) = delete;
    BlockingCancellation& operator=(const BlockingCancellation&) = delete;

private:
    asio::cancellation_slot slot_;
};

}  // namespace detail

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
    // and resumes on its own executor with the result or the error. Cancelling the caller:
    // - before the work starts (it may wait behind other work for a thread of the pool): the work
    //   never runs, and the caller gets the cancellation error once the pool reaches it;
    // - once the work has started: nothing stops it, and since no blocking work here can be undone
    //   (a write stays written), the caller gets its result or its error, never the cancellation.
    template <class Work>
    auto runBlocking(Work work) -> asio::awaitable<std::invoke_result_t<Work>> {
        using R = std::invoke_result_t<Work>;
        auto claim = std::make_shared<detail::BlockingClaim>();
        const detail::BlockingCancellation tie(co_await asio::this_coro::cancellation_state, claim);
        auto onPool = [work = std::move(work), claim]() mutable -> asio::awaitable<R> {
            if (!claim->start()) std::rethrow_exception(cancellationError());
            co_return work();
        };
        co_return co_await asio::co_spawn(asio::make_strand(blocking()), std::move(onPool),
                                          asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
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
