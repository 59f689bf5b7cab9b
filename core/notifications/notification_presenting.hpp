#pragma once
#include <asio/awaitable.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/notifications/notification_authorization.hpp"
#include "core/notifications/notification_operation.hpp"

namespace velmo {

// What shows the application's notifications on the desktop: the desktop's verdict, what it shows
// now, and the posts, withdrawals and badge the notification producers decide on.
class NotificationPresenting {
public:
    virtual ~NotificationPresenting() = default;

    // The desktop's current verdict. Never throws.
    virtual asio::awaitable<NotificationAuthorization> authorization() = 0;
    // Asks the desktop for alerts, sounds and badges; whether they were granted, false when the
    // request itself failed. Never throws.
    virtual asio::awaitable<bool> requestAuthorization() = 0;
    // The identifiers of the notifications the desktop shows now. Never throws.
    virtual asio::awaitable<std::set<std::string>> deliveredIdentifiers() = 0;
    // Performs the operations in order: a withdrawal removes the delivered notification with its
    // identifier, a post adds or replaces one. Throws when the desktop refuses one.
    virtual asio::awaitable<void> apply(std::vector<NotificationOperation> operations) = 0;
    // Shows the count on the application's icon; below 1 clears it. Never throws.
    virtual asio::awaitable<void> setBadge(std::int64_t count) = 0;
};

}  // namespace velmo
