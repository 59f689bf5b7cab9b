#pragma once
#include <asio/awaitable.hpp>

#include "core/notifications/thread_action_error.hpp"
#include "core/store/thread_ref.hpp"

namespace velmo {

// Carries out the thread buttons of a notification (archive, mark as read) for the notification
// engine. A failure is thrown to the engine, which restores the notification.
class ThreadActionPerforming {
public:
    virtual ~ThreadActionPerforming() = default;

    // Takes the thread out of the inbox.
    virtual asio::awaitable<void> archive(ThreadRef ref) = 0;
    // Marks the thread read.
    virtual asio::awaitable<void> markRead(ThreadRef ref) = 0;
};

}  // namespace velmo
