#include "platform/sqlite/database_queue.hpp"

#include <asio/strand.hpp>
#include <asio/this_coro.hpp>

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
    auto run = [&body]() -> asio::awaitable<std::invoke_result_t<Body&>> {
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) {
            std::rethrow_exception(cancellationError());
        }
        co_return body();
    };
    co_return co_await runOn(turn_, std::move(run));
}

asio::awaitable<void> DatabaseQueue::writeWork(Work work) {
    const auto changed = co_await inTurn([this, &work] { return runWriteTransaction(*connection_, work); });
    observers().notify(changed);
}

asio::awaitable<void> DatabaseQueue::readWork(Work work) {
    co_await inTurn([this, &work] {
        // The one connection also writes, so reads are made read-only for their duration.
        connection_->execute("PRAGMA query_only = ON");
        try {
            runReadTransaction(*connection_, work);
        } catch (...) {
            connection_->execute("PRAGMA query_only = OFF");
            throw;
        }
        connection_->execute("PRAGMA query_only = OFF");
        return 0;
    });
}

// Run on the blocking pool, where the read then runs in place: one hand-off there and one back.
void DatabaseQueue::readSyncWork(Work work) { blockOn(runtime_.blocking(), readWork(std::move(work))); }

void DatabaseQueue::exclusiveSync(Work work) {
    auto exclusive = [this, &work]() -> asio::awaitable<void> {
        work(*connection_);
        connection_->clearWrittenTables();
        co_return;
    };
    blockOn(turn_, exclusive());
}

}  // namespace velmo
