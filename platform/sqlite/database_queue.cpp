#include "platform/sqlite/database_queue.hpp"

#include <asio/strand.hpp>
#include <asio/this_coro.hpp>

#include <exception>
#include <mutex>

#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/run_on.hpp"

namespace velmo {

DatabaseQueue::DatabaseQueue(AsyncRuntime& runtime)
    : runtime_(runtime),
      connection_(std::make_unique<Connection>(":memory:", Connection::Mode::readWrite)),
      turn_(asio::make_strand(runtime.blocking())) {}

DatabaseQueue::~DatabaseQueue() = default;

// The works take their turns on one strand of the blocking pool, in the order they were asked
// for, never waiting on the caller's executor: a turn handed to a coroutine of the main thread
// would wait for that thread, and were the main thread then blocked in readSync behind that very
// turn, neither would ever go on. A work cancelled before its turn never runs.
template <class Body>
auto DatabaseQueue::inTurn(Body body) -> asio::awaitable<std::invoke_result_t<Body&>> {
    auto run = [this, &body]() -> asio::awaitable<std::invoke_result_t<Body&>> {
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) {
            std::rethrow_exception(cancellationError());
        }
        const std::lock_guard held(using_);
        co_return body();
    };
    co_return co_await runOn(turn_, std::move(run));
}

asio::awaitable<void> DatabaseQueue::writeWork(Work work) {
    const auto changed = co_await inTurn([this, &work] { return runWriteTransaction(*connection_, work); });
    observers().notify(changed);
}

asio::awaitable<void> DatabaseQueue::readWork(Work work) {
    // A read asked on a worker the runtime lends runs there while nobody uses the connection: the
    // hand-off to the turn's strand and the one back would wake two threads. A read so run may go
    // before works asked earlier by others and still waiting for their turn, as it could have
    // been asked before them; it never waits for the connection, so it never holds the worker.
    const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
    if (auto loan = runtime_.borrowWorker()) {
        const std::unique_lock held(using_, std::try_to_lock);
        if (held.owns_lock()) {
            if (cancellationArrived(cancellation)) std::rethrow_exception(cancellationError());
            readOnConnection(work);
            co_return;
        }
    }
    co_await inTurn([this, &work] {
        readOnConnection(work);
        return 0;
    });
}

void DatabaseQueue::readOnConnection(const Work& work) {
    // The one connection also writes, so reads are made read-only for their duration.
    connection_->execute("PRAGMA query_only = ON");
    try {
        runReadTransaction(*connection_, work);
    } catch (...) {
        connection_->execute("PRAGMA query_only = OFF");
        throw;
    }
    connection_->execute("PRAGMA query_only = OFF");
}

// Run on the blocking pool, where the read then runs in place: one hand-off there and one back.
void DatabaseQueue::readSyncWork(Work work) { blockOn(runtime_.blocking(), readWork(std::move(work))); }

void DatabaseQueue::exclusiveSync(Work work) {
    auto exclusive = [this, &work]() -> asio::awaitable<void> {
        const std::lock_guard held(using_);
        work(*connection_);
        connection_->clearWrittenTables();
        co_return;
    };
    blockOn(turn_, exclusive());
}

}  // namespace velmo
