/*
 * Keeps the two values as plain members behind one mutex; a save replaces the whole value and a
 * load returns a copy of the last one.
 */
#include "core/notifications/in_memory_notification_storage.hpp"

#include <utility>

namespace velmo {

InMemoryNotificationStorage::InMemoryNotificationStorage(NotificationSettings settings, NotificationState state)
    : settings_(std::move(settings)), state_(std::move(state)) {}

NotificationSettings InMemoryNotificationStorage::loadSettings() noexcept {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so no caller reads the member unguarded.
    return settings_;
}

void InMemoryNotificationStorage::saveSettings(const NotificationSettings& settings) noexcept {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

NotificationState InMemoryNotificationStorage::loadState() noexcept {
    std::lock_guard lock(mutex_);
    return state_;
}

void InMemoryNotificationStorage::saveState(const NotificationState& state) noexcept {
    std::lock_guard lock(mutex_);
    state_ = state;
}

}  // namespace velmo
