#pragma once
#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "ui/settings/notification_controlling.hpp"

namespace velmo {

class MailNotifications;
class NotificationEngine;

// The notification engine behind the settings, with the way to the desktop's notification settings.
struct EngineNotificationControl {
    std::shared_ptr<NotificationEngine> engine;
    // Run on the main thread.
    std::function<void()> openSettings;
};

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
    [[nodiscard]] std::optional<EngineNotificationControl> current() const;

    asio::any_io_executor main_;
    mutable std::mutex mutex_;
    std::optional<EngineNotificationControl> current_;
};

}  // namespace velmo
