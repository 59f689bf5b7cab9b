#pragma once
#include <asio/awaitable.hpp>

#include "core/notifications/notification_authorization.hpp"
#include "core/notifications/notification_settings.hpp"

namespace velmo {

// How the settings read and change the notification settings and the desktop's permission. The
// application implements it; none of its operations fails.
class NotificationControlling {
public:
    virtual ~NotificationControlling() = default;

    [[nodiscard]] virtual asio::awaitable<NotificationSettings> settings() = 0;
    [[nodiscard]] virtual asio::awaitable<void> apply(NotificationSettings settings) = 0;
    [[nodiscard]] virtual asio::awaitable<NotificationAuthorization> authorization() = 0;
    // Asks the user for permission; true when it was given.
    [[nodiscard]] virtual asio::awaitable<bool> requestAuthorization() = 0;
    // Opens the desktop's notification settings of the application.
    [[nodiscard]] virtual asio::awaitable<void> openSystemSettings() = 0;
};

}  // namespace velmo
