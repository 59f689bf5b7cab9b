#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>

#include "ui/settings/notification_controlling.hpp"

namespace velmo {

class NotificationEngine;

// The settings' notification control over the notification engine, which keeps the settings and
// asks the desktop for permission, with the way to the desktop's notification settings.
class EngineNotificationControl final : public NotificationControlling {
public:
    // `openSettings` runs on `main`.
    EngineNotificationControl(std::shared_ptr<NotificationEngine> engine, std::function<void()> openSettings,
                              asio::any_io_executor main);

    asio::awaitable<NotificationSettings> settings() override;
    asio::awaitable<void> apply(NotificationSettings settings) override;
    asio::awaitable<NotificationAuthorization> authorization() override;
    asio::awaitable<bool> requestAuthorization() override;
    asio::awaitable<void> openSystemSettings() override;

    [[nodiscard]] const std::shared_ptr<NotificationEngine>& engine() const noexcept { return engine_; }

private:
    std::shared_ptr<NotificationEngine> engine_;
    std::function<void()> openSettings_;
    asio::any_io_executor main_;
};

// A desktop that has switched this program's notifications off: the permission reads as denied,
// a request is refused without asking and the desktop's settings never open, while the settings
// themselves still reach the engine.
class SystemOffNotificationControl final : public NotificationControlling {
public:
    explicit SystemOffNotificationControl(std::shared_ptr<EngineNotificationControl> base);

    asio::awaitable<NotificationSettings> settings() override;
    asio::awaitable<void> apply(NotificationSettings settings) override;
    asio::awaitable<NotificationAuthorization> authorization() override;
    asio::awaitable<bool> requestAuthorization() override;
    asio::awaitable<void> openSystemSettings() override;

private:
    std::shared_ptr<EngineNotificationControl> base_;
};

}  // namespace velmo
