#pragma once
#include <mutex>

#include "core/notifications/notification_storage.hpp"

namespace velmo {

// The settings and the state kept in the object alone, for scripted and practice runs and tests.
// Shared by reference; its lock is held only to copy a value in or out.
class InMemoryNotificationStorage final : public NotificationStorage {
public:
    explicit InMemoryNotificationStorage(NotificationSettings settings = {}, NotificationState state = {});

    [[nodiscard]] NotificationSettings loadSettings() noexcept override;
    void saveSettings(const NotificationSettings& settings) noexcept override;
    [[nodiscard]] NotificationState loadState() noexcept override;
    void saveState(const NotificationState& state) noexcept override;

private:
    std::mutex mutex_;
    NotificationSettings settings_;
    NotificationState state_;
};

}  // namespace velmo
