/*
 * Gives the settings one lasting notification control and forwards each request to the target
 * attached at that moment. Attaching swaps the target under the lock; each operation takes its own
 * shared copy and then works without the lock. With no target, an operation returns a default or
 * does nothing.
 */
#include "ui/session/session_notification_control.hpp"

#include <utility>

#include "core/notifications/notification_engine.hpp"
#include "ui/notifications/mail_notifications.hpp"

namespace velmo {

SessionNotificationControl::SessionNotificationControl(asio::any_io_executor main) : main_(std::move(main)) {}

void SessionNotificationControl::attach(const std::shared_ptr<MailNotifications>& notifications) {
    // Built before the lock is taken, so the mutex covers only the pointer swap.
    auto next = engineControl(notifications, main_);
    // The one replaced is let go outside the lock: its engine may be the last hold on much.
    std::shared_ptr<EngineNotificationControl> previous;
    {
        const std::lock_guard lock(mutex_);
        previous = std::exchange(current_, std::move(next));
    }
}

std::shared_ptr<EngineNotificationControl> SessionNotificationControl::current() const {
    const std::lock_guard lock(mutex_);
    return current_;
}

asio::awaitable<NotificationSettings> SessionNotificationControl::settings() {
    // The local pointer lives in the coroutine's frame, so the control outlasts the awaited call
    // even if another is attached meanwhile. The operations below rely on the same.
    const auto control = current();
    if (!control) co_return NotificationSettings{};
    co_return co_await control->settings();
}

asio::awaitable<void> SessionNotificationControl::apply(NotificationSettings settings) {
    const auto control = current();
    if (!control) co_return;
    co_await control->apply(std::move(settings));
}

asio::awaitable<NotificationAuthorization> SessionNotificationControl::authorization() {
    const auto control = current();
    if (!control) co_return NotificationAuthorization::undetermined();
    co_return co_await control->authorization();
}

asio::awaitable<bool> SessionNotificationControl::requestAuthorization() {
    const auto control = current();
    if (!control) co_return false;
    co_return co_await control->requestAuthorization();
}

asio::awaitable<void> SessionNotificationControl::openSystemSettings() {
    const auto control = current();
    if (!control) co_return;
    co_await control->openSystemSettings();
}

std::shared_ptr<EngineNotificationControl> engineControl(const std::shared_ptr<MailNotifications>& notifications,
                                                         const asio::any_io_executor& main) {
    if (!notifications) return nullptr;
    // The engine is the one the notifications have now. Once the notifications are gone, the
    // callback finds nothing to lock and does nothing.
    return std::make_shared<EngineNotificationControl>(
        notifications->engine(),
        [weak = std::weak_ptr(notifications)] {
            if (const auto shown = weak.lock()) shown->openSystemNotificationSettings();
        },
        main);
}

}  // namespace velmo
