/*
 * Turns a notification's archive or mark-as-read into one thread action and plays it through two
 * replaceable hooks. The public operations only choose the action; the shared relay awaits the
 * hooks one after the other.
 */
#include "ui/session/notification_action_relay.hpp"

#include <utility>

namespace velmo {

asio::awaitable<void> NotificationActionRelay::archive(ThreadRef ref) {
    return relay(ThreadAction::archive(), std::move(ref));
}

asio::awaitable<void> NotificationActionRelay::markRead(ThreadRef ref) {
    return relay(ThreadAction::markRead(), std::move(ref));
}

void NotificationActionRelay::setPerform(Hook hook) {
    const std::lock_guard lock(mutex_);
    perform_ = std::move(hook);
}

void NotificationActionRelay::setOnPerform(Hook hook) {
    const std::lock_guard lock(mutex_);
    onPerform_ = std::move(hook);
}

asio::awaitable<void> NotificationActionRelay::relay(ThreadAction action, ThreadRef ref) {
    Hook perform;
    Hook onPerform;
    {
        // The block ends before the first co_await, so the mutex is never held across a
        // suspension.
        const std::lock_guard lock(mutex_);
        perform = perform_;
        onPerform = onPerform_;
    }
    const ThreadID thread{.accountID = std::move(ref.accountID), .threadID = std::move(ref.threadID)};
    if (perform) co_await perform(action, thread);
    if (onPerform) co_await onPerform(action, thread);
}

}  // namespace velmo
