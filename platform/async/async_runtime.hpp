#pragma once
// The shared thread pools: workers for coroutines, and a separate pool for blocking work
// (SQLite, files) so that blocking calls never starve the coroutines.
#include <asio/any_io_executor.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_state.hpp>
#include <asio/co_spawn.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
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

template <class R>
struct BlockingResult {
    std::optional<R> value;
};
template <>
struct BlockingResult<void> {};

// One runBlocking call's work on the pool: runs it unless the caller was cancelled first, then
// hands the outcome to the caller's executor. One post there and one back, nothing in between.
template <class Handler, class Work, class R>
class BlockingCall {
public:
    BlockingCall(Handler handler, Work& work, BlockingResult<R>& result, std::shared_ptr<BlockingClaim> claim)
        : tracked_(asio::prefer(asio::get_associated_executor(handler), asio::execution::outstanding_work.tracked)),
          handler_(std::move(handler)),
          work_(&work),
          result_(&result),
          claim_(std::move(claim)) {}

    void operator()() {
        std::exception_ptr error;
        if (!claim_->start()) {
            error = cancellationError();
        } else {
            try {
                if constexpr (std::is_void_v<R>) {
                    (*work_)();
                } else {
                    result_->value.emplace((*work_)());
                }
            } catch (...) {
                error = std::current_exception();
            }
        }
        // The caller's executor is held (tracked_) until this call is destroyed, after every
        // other copy of it made here: the resumed caller may end its context at once.
        const auto executor = asio::get_associated_executor(handler_);
        asio::post(executor, [handler = std::move(handler_), error]() mutable { std::move(handler)(error); });
    }

private:
    using Tracked = std::decay_t<decltype(asio::prefer(std::declval<asio::associated_executor_t<Handler>>(),
                                                       asio::execution::outstanding_work.tracked))>;
    Tracked tracked_;  // declared first, so destroyed last
    Handler handler_;
    Work* work_;
    BlockingResult<R>* result_;
    std::shared_ptr<BlockingClaim> claim_;
};

}  // namespace detail

class AsyncRuntime {
public:
    AsyncRuntime(unsigned workerThreads, unsigned blockingThreads,
                 std::chrono::milliseconds shutdownGrace = kShutdownGrace);
    AsyncRuntime(const AsyncRuntime&) = delete;
    AsyncRuntime& operator=(const AsyncRuntime&) = delete;
    // Shuts the pools down, unless shutDown() has.
    ~AsyncRuntime();

    static constexpr std::chrono::milliseconds kShutdownGrace{2000};

    // Cancels every coroutine parked on the pools, then joins their threads. Work still running
    // after the shutdown grace (a sleep on a real timer, say) is abandoned: the pools stop and are
    // never freed. Once it returns no thread of the pools runs, and work posted to them later
    // never runs. Safe to repeat.
    void shutDown();

    // One process-wide runtime, made on first use, with `usableCores()` workers.
    static AsyncRuntime& shared();
    // The cores this process may run on (its affinity, as `taskset` or a container limits it),
    // at least two: more workers than cores only take turns on them.
    [[nodiscard]] static unsigned usableCores();

    // Held by a program's entry for the whole of main: its end shuts the shared runtime down.
    // The shared runtime is made before most of the program's static objects (tables made on
    // first use), so it would be destroyed after them, its pools still running work that reads
    // them; a run that leaves main another way (a signal) must end through main's return too.
    class SharedLifetime {
    public:
        SharedLifetime();
        ~SharedLifetime();
        SharedLifetime(const SharedLifetime&) = delete;
        SharedLifetime& operator=(const SharedLifetime&) = delete;
    };

    [[nodiscard]] asio::any_io_executor workers() const;
    [[nodiscard]] asio::any_io_executor blocking() const;
    // Whether the calling thread is one of the worker pool's.
    [[nodiscard]] bool onWorkers() const;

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
        // The work and its result stay in this frame, which the pending completion keeps alive.
        detail::BlockingResult<R> result;
        auto start = [this, &work, &result, &claim](auto handler) {
            asio::post(blocking(), detail::BlockingCall<decltype(handler), Work, R>(std::move(handler), work, result,
                                                                                    std::move(claim)));
        };
        co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(start,
                                                                                              asio::use_awaitable);
        if constexpr (!std::is_void_v<R>) co_return std::move(*result.value);
    }

    // A worker thread lent to short blocking work that its coroutine would otherwise hand to the
    // blocking pool and wait for: two thread hand-offs saved. Given only on a thread of the
    // worker pool, and to at most half its threads at once, so that coroutines always keep the
    // other half; the loan ends when the value is destroyed.
    class WorkerLoan {
    public:
        WorkerLoan(WorkerLoan&& other) noexcept : lent_(std::exchange(other.lent_, nullptr)) {}
        WorkerLoan(const WorkerLoan&) = delete;
        WorkerLoan& operator=(const WorkerLoan&) = delete;
        WorkerLoan& operator=(WorkerLoan&&) = delete;
        ~WorkerLoan() {
            if (lent_) lent_->fetch_sub(1, std::memory_order_release);
        }

    private:
        friend class AsyncRuntime;
        explicit WorkerLoan(std::atomic<unsigned>& lent) noexcept : lent_(&lent) {}
        std::atomic<unsigned>* lent_;
    };
    [[nodiscard]] std::optional<WorkerLoan> borrowWorker();

private:
    struct Pools;
    std::unique_ptr<Pools> pools_;
    std::chrono::milliseconds shutdownGrace_;
    std::once_flag shutDown_;
    bool abandoned_ = false;  // the pools stopped with work left on them
    unsigned lendableWorkers_;
    std::atomic<unsigned> lentWorkers_{0};
};

// Runs a coroutine on `executor` and blocks the calling thread until it ends. For start-up code,
// tools and tests; never call it from a thread of `executor` itself.
void blockOn(const asio::any_io_executor& executor, asio::awaitable<void> work);

namespace detail {
template <class T>
asio::awaitable<void> keepResult(asio::awaitable<T> work, std::optional<T>& result) {
    result.emplace(co_await std::move(work));
}
// For a caller that may stop waiting before the work ends: the value's home outlives both.
template <class T>
asio::awaitable<void> keepSharedResult(asio::awaitable<T> work, std::shared_ptr<std::optional<T>> result) {
    result->emplace(co_await std::move(work));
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
