#pragma once
#include <functional>
#include <mutex>

#include "core/notifications/thread_action_performing.hpp"
#include "ui/mailbox/thread_action.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// A notification's archive and mark-as-read buttons, carried into the window's models: the
// notification engine is handed this relay as its thread actions, and the session sets `perform`
// to the inbox model's own triage. Lives as long as the session.
class NotificationActionRelay final : public ThreadActionPerforming {
public:
    using Hook = std::function<asio::awaitable<void>(ThreadAction, ThreadID)>;

    // Each awaits `perform`, then `onPerform`, when set; with neither it returns at once. Nothing
    // is thrown: a failed action is the inbox model's to report.
    asio::awaitable<void> archive(ThreadRef ref) override;
    asio::awaitable<void> markRead(ThreadRef ref) override;

    // Set on the main thread; the engine reads them from its own executor, so each is copied
    // under a lock before it runs (a later notification set-up replaces `onPerform`).
    void setPerform(Hook hook);
    void setOnPerform(Hook hook);

private:
    asio::awaitable<void> relay(ThreadAction action, ThreadRef ref);

    std::mutex mutex_;
    Hook perform_;
    Hook onPerform_;
};

}  // namespace velmo
