/*
 * Plays a mail source for tests, with one mutex guarding the scripted answers, the recorded reads
 * and the open streams. A read is recorded first, then waits at the gate if there is one, and only
 * then picks up its answer. Signals and releases go through stream continuations, which are copied
 * under the lock and used after it is dropped.
 */
#include "core/notifications/scripted_notification_reading.hpp"

#include <algorithm>
#include <utility>

namespace velmo {

AsyncStream<std::monostate> ScriptedNotificationReading::changes() {
    auto [stream, continuation] = AsyncStream<std::monostate>::makeKeepingNewest();
    std::lock_guard lock(mutex_);
    // Streams that have ended are dropped here, so the list does not grow with each reopened one.
    std::erase_if(changes_, [](const auto& open) { return open.isTerminated(); });
    changes_.push_back(continuation);
    // A structured binding is not moved implicitly on return, so the move has to be spelled out.
    return std::move(stream);
}

asio::awaitable<NotificationSnapshot> ScriptedNotificationReading::snapshot(
    NotificationLedger ledger, std::shared_ptr<const NotificationSpaceResolving>, Timestamp now,
    std::set<ThreadRef> restore) {
    // The pointer stays valid after the lock is dropped because gate_ is set at most once and
    // never reset. The mutex must not be held across the co_await, or release() could not get
    // through.
    AsyncStream<std::monostate>* gate = nullptr;
    {
        std::lock_guard lock(mutex_);
        reads_.push_back({std::move(ledger), now, std::move(restore)});
        if (gate_) gate = &*gate_;
    }
    // One read at a time waits at the gate: the engine never runs two passes at once.
    if (gate) static_cast<void>(co_await gate->next());
    // The answer is read after the wait, so a snapshot or failure set while the read was held is
    // the one it gives.
    std::lock_guard lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
    co_return snapshot_;
}

void ScriptedNotificationReading::signal() {
    std::vector<AsyncStream<std::monostate>::Continuation> open;
    {
        std::lock_guard lock(mutex_);
        open = changes_;
    }
    for (const auto& stream : open) stream.yield(std::monostate{});
}

void ScriptedNotificationReading::endChanges() {
    std::vector<AsyncStream<std::monostate>::Continuation> open;
    {
        std::lock_guard lock(mutex_);
        open = std::exchange(changes_, {});
    }
    for (const auto& stream : open) stream.finish();
}

bool ScriptedNotificationReading::hasChangeReader() const {
    std::lock_guard lock(mutex_);
    return std::any_of(changes_.begin(), changes_.end(), [](const auto& open) { return !open.isTerminated(); });
}

void ScriptedNotificationReading::setSnapshot(NotificationSnapshot snapshot) {
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(snapshot);
}

void ScriptedNotificationReading::setFailure(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}

void ScriptedNotificationReading::holdReads() {
    auto [stream, continuation] = AsyncStream<std::monostate>::make();
    std::lock_guard lock(mutex_);
    // A read may be waiting at the gate there is: it stays, and so do the releases given for it.
    if (gate_) return;
    gate_.emplace(std::move(stream));
    opener_.emplace(continuation);
}

void ScriptedNotificationReading::release() {
    std::optional<AsyncStream<std::monostate>::Continuation> opener;
    {
        std::lock_guard lock(mutex_);
        // Without an earlier holdReads() there is no opener, and the release is not remembered.
        opener = opener_;
    }
    if (opener) opener->yield(std::monostate{});
}

std::vector<ScriptedNotificationReading::Read> ScriptedNotificationReading::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

}  // namespace velmo
