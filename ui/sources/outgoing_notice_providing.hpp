#pragma once
#include <asio/awaitable.hpp>

#include <memory>

namespace velmo {

class NotificationPresenting;
class NotificationStorage;
class OutgoingNotifier;

// A source that can post the notices about outgoing mail (scheduled mail sent, a send that
// failed, no reply yet) over its own mail actions. Never throws.
class OutgoingNoticeProviding {
public:
    virtual ~OutgoingNoticeProviding() = default;

    // A new notifier over the source's mail actions; none when the source has none.
    virtual asio::awaitable<std::shared_ptr<OutgoingNotifier>> outgoingNotifier(
        std::shared_ptr<NotificationPresenting> presenter, std::shared_ptr<NotificationStorage> storage) = 0;
};

}  // namespace velmo
