#include "ui/session/session_notification_control.hpp"

#include <utility>

#include "core/notifications/notification_engine.hpp"
#include "platform/async/run_on.hpp"
#include "ui/notifications/mail_notifications.hpp"

namespace velmo {

SessionNotificationControl::SessionNotificationControl(asio::any_io_executor main) : main_(std::move(main)) {}

void SessionNotificationControl::attach(const std::shared_ptr<MailNotifications>& notifications) {
    std::optional<EngineNotificationControl> next;
    if (notifications) {
        next = EngineNotificationControl{
            .engine = notifications->engine(),
            .openSettings =
                [weak = std::weak_ptr(notifications)] {
                    if (const auto shown = weak.lock()) shown->openSystemNotificationSettings();
                },
        };
    }
    // The one replaced is let go outside the lock: its engine may be the last hold on much.
    std::optional<EngineNotificationControl> previous;
    {
        const std::lock_guard lock(mutex_);
        previous = std::exchange(current_, std::move(next));
    }
}

std::optional<EngineNotificationControl> SessionNotificationControl::current() const {
    const std::lock_guard lock(mutex_);
    return current_;
}

asio::awaitable<NotificationSettings> SessionNotificationControl::settings() {
    const auto control = current();
    if (!control) co_return NotificationSettings{};
    co_return co_await control->engine->currentSettings();
}

asio::awaitable<void> SessionNotificationControl::apply(NotificationSettings settings) {
    const auto control = current();
    if (!control) co_return;
    co_await control->engine->updateSettings(std::move(settings));
}

asio::awaitable<NotificationAuthorization> SessionNotificationControl::authorization() {
    const auto control = current();
    if (!control) co_return NotificationAuthorization::undetermined();
    co_return co_await control->engine->authorization();
}

asio::awaitable<bool> SessionNotificationControl::requestAuthorization() {
    const auto control = current();
    if (!control) co_return false;
    co_return co_await control->engine->requestPermission();
}

asio::awaitable<void> SessionNotificationControl::openSystemSettings() {
    const auto control = current();
    if (!control || !control->openSettings) co_return;
    auto onMain = [open = control->openSettings]() -> asio::awaitable<void> {
        open();
        co_return;
    };
    co_await runOn(main_, std::move(onMain));
}

}  // namespace velmo
