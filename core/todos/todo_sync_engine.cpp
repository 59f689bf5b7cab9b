/*
 * Runs a to-do sync round as one coroutine: the outbox is pushed and then acknowledged, the
 * cloud's changes are pulled and merged, and the pull position moves last. If the cloud cannot be
 * reached, the rest of the exchange is skipped, but the purge still runs and the round comes back
 * as offline. Any other error leaves before the purge.
 */
#include "core/todos/todo_sync_engine.hpp"

#include <exception>
#include <utility>

#include "core/store/store.hpp"

namespace velmo {

TodoSyncEngine::TodoSyncEngine(Store& store, std::shared_ptr<TodoCloud> cloud, Clock clock,
                               const asio::any_io_executor& executor)
    : Actor(executor), store_(store), cloud_(std::move(cloud)), clock_(std::move(clock)) {}

asio::awaitable<TodoSyncEngine::Round> TodoSyncEngine::sync() {
    return isolated([this]() { return runRound(); });
}

asio::awaitable<TodoSyncEngine::Round> TodoSyncEngine::runRound() {
    Round round;
    // A failed outbox read is thrown before anything else, purge included.
    auto outbox = co_await pendingTodoRecords(store_, pushBatch);
    // C++ forbids co_await inside a catch block, so the error is carried out of it and the awaited
    // purge can follow.
    std::exception_ptr failure;
    try {
        if (!outbox.empty()) {
            co_await cloud_->push(outbox);
            // Counted before the outbox is moved from, and reported only once the acknowledgement
            // has succeeded.
            const auto count = static_cast<std::int64_t>(outbox.size());
            co_await acknowledgeTodoRecords(store_, std::move(outbox));
            round.sent = count;
        }
        auto pulled = co_await cloud_->pull();
        round.changedHere = co_await mergeTodoRecords(store_, std::move(pulled.records));
        // Only now: a merge that failed gets the same versions from the cloud again.
        cloud_->advance(pulled.position);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!isTodoCloudUnavailable(failure)) std::rethrow_exception(failure);
        round.changedHere.clear();
        // What was sent stays as it is: three records acknowledged before a failed pull give sent
        // 3 with isOffline true.
        round.isOffline = true;
    }
    (void)co_await purgeTodoTombstones(store_, Timestamp::fromDate(clock_()));
    co_return round;
}

}  // namespace velmo
