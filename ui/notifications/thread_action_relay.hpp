#pragma once
#include <memory>

#include "core/notifications/thread_action_performing.hpp"

namespace velmo {

class ThreadActions;

// A notification's archive and mark-as-read buttons as the window's own triage performs them:
// the local change at once, then the queue that carries it to Gmail.
class ThreadActionRelay final : public ThreadActionPerforming {
public:
    explicit ThreadActionRelay(std::shared_ptr<ThreadActions> actions) : actions_(std::move(actions)) {}

    // Throw ThreadActionError::threadNotFound when the action could not be carried out.
    asio::awaitable<void> archive(ThreadRef ref) override;
    asio::awaitable<void> markRead(ThreadRef ref) override;

private:
    std::shared_ptr<ThreadActions> actions_;
};

}  // namespace velmo
