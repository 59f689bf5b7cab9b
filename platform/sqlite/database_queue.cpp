#include "platform/sqlite/database_queue.hpp"

#include "platform/async/async_runtime.hpp"

namespace velmo {

DatabaseQueue::DatabaseQueue(AsyncRuntime& runtime)
    : runtime_(runtime), connection_(std::make_unique<Connection>(":memory:", Connection::Mode::readWrite)) {}

DatabaseQueue::~DatabaseQueue() = default;

// The turn goes back on the blocking thread as the work ends, not once the caller's coroutine
// resumes: its executor may be busy (even with threads blocked on a lock whose holder waits for
// this very turn in readSync), and the connection is free already.
asio::awaitable<void> DatabaseQueue::writeWork(Work work) {
    auto turn = co_await turn_.acquire();
    auto transaction = [this, &work, &turn] {
        const AsyncSemaphore::Permit held = std::move(turn);
        return runWriteTransaction(*connection_, work);
    };
    const auto changed = co_await runtime_.runBlocking(std::move(transaction));
    observers().notify(changed);
}

asio::awaitable<void> DatabaseQueue::readWork(Work work) {
    auto turn = co_await turn_.acquire();
    auto transaction = [this, &work, &turn] {
        const AsyncSemaphore::Permit held = std::move(turn);
        // The one connection also writes, so reads are made read-only for their duration.
        connection_->execute("PRAGMA query_only = ON");
        try {
            runReadTransaction(*connection_, work);
        } catch (...) {
            connection_->execute("PRAGMA query_only = OFF");
            throw;
        }
        connection_->execute("PRAGMA query_only = OFF");
    };
    co_await runtime_.runBlocking(std::move(transaction));
}

// Run on the blocking pool, where the read then runs in place: one hand-off there and one back.
void DatabaseQueue::readSyncWork(Work work) { blockOn(runtime_.blocking(), readWork(std::move(work))); }

void DatabaseQueue::exclusiveSync(Work work) {
    auto exclusive = [this, &work]() -> asio::awaitable<void> {
        auto turn = co_await turn_.acquire();
        auto run = [this, &work] {
            work(*connection_);
            connection_->clearWrittenTables();
        };
        co_await runtime_.runBlocking(std::move(run));
    };
    blockOn(runtime_.workers(), exclusive());
}

}  // namespace velmo
