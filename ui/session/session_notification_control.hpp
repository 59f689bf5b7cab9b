#pragma once
#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>
#include <mutex>

#include "ui/settings/engine_notification_control.hpp"
#include "ui/settings/notification_controlling.hpp"

namespace velmo {

class MailNotifications;

// The one notification control the settings keep for the whole session: it forwards to whichever
// notifications the session has now (practice, then the stored mailbox's), and answers with the
// defaults while it has none. Any thread may call its operations; `attach` runs on the main thread.
class SessionNotificationControl final : public NotificationControlling {
public:
    explicit SessionNotificationControl(asio::any_io_executor main);

    // Follows these notifications from now on; none detaches. A request already forwarded keeps
    // the engine it took.
    void attach(const std::shared_ptr<MailNotifications>& notifications);

    asio::awaitable<NotificationSettings> settings() override;
    asio::awaitable<void> apply(NotificationSettings settings) override;
    asio::awaitable<NotificationAuthorization> authorization() override;
    asio::awaitable<bool> requestAuthorization() override;
    asio::awaitable<void> openSystemSettings() override;

private:
    [[nodiscard]] std::shared_ptr<EngineNotificationControl> current() const;

    asio::any_io_executor main_;
    mutable std::mutex mutex_;
    std::shared_ptr<EngineNotificationControl> current_;
};

// The engine control over the notifications' engine, whose way to the desktop's settings holds
// them weakly; none without notifications.
[[nodiscard]] std::shared_ptr<EngineNotificationControl> engineControl(const std::shared_ptr<MailNotifications>& notifications,
                                                                       const asio::any_io_executor& main);

}  // namespace velmo
