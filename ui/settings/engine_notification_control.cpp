/*
 * Answers the settings' questions about notifications by passing them to the notification engine,
 * and opens the desktop's settings through a callback on the main executor. A second control wraps
 * the first for a desktop that has notifications switched off: it forwards reading and applying
 * settings, but answers the permission calls itself. These are coroutines, so their bodies run
 * when awaited, not when called.
 */
#include "ui/settings/engine_notification_control.hpp"

#include <utility>

#include "core/notifications/notification_engine.hpp"
#include "platform/async/run_on.hpp"

namespace velmo {

EngineNotificationControl::EngineNotificationControl(std::shared_ptr<NotificationEngine> engine,
                                                     std::function<void()> openSettings, asio::any_io_executor main)
    : engine_(std::move(engine)), openSettings_(std::move(openSettings)), main_(std::move(main)) {}

asio::awaitable<NotificationSettings> EngineNotificationControl::settings() { co_return co_await engine_->currentSettings(); }

asio::awaitable<void> EngineNotificationControl::apply(NotificationSettings settings) {
    co_await engine_->updateSettings(std::move(settings));
}

asio::awaitable<NotificationAuthorization> EngineNotificationControl::authorization() {
    co_return co_await engine_->authorization();
}

asio::awaitable<bool> EngineNotificationControl::requestAuthorization() { co_return co_await engine_->requestPermission(); }

asio::awaitable<void> EngineNotificationControl::openSystemSettings() {
    // An empty std::function would throw std::bad_function_call when called, so without a callback
    // this does nothing.
    if (!openSettings_) co_return;
    // The callback is copied into the closure, so running it does not reach back into this object.
    // The coroutine reads `open` from the closure, which therefore has to outlive it.
    auto onMain = [open = openSettings_]() -> asio::awaitable<void> {
        open();
        co_return;
    };
    co_await runOn(main_, std::move(onMain));
}

SystemOffNotificationControl::SystemOffNotificationControl(std::shared_ptr<EngineNotificationControl> base)
    : base_(std::move(base)) {}

asio::awaitable<NotificationSettings> SystemOffNotificationControl::settings() { co_return co_await base_->settings(); }

asio::awaitable<void> SystemOffNotificationControl::apply(NotificationSettings settings) {
    co_await base_->apply(std::move(settings));
}

// Does not consult the engine, whose own answer could differ from the desktop's switch.
asio::awaitable<NotificationAuthorization> SystemOffNotificationControl::authorization() {
    co_return NotificationAuthorization::denied();
}

asio::awaitable<bool> SystemOffNotificationControl::requestAuthorization() { co_return false; }

asio::awaitable<void> SystemOffNotificationControl::openSystemSettings() { co_return; }

}  // namespace velmo
