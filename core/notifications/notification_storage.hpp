#pragma once
#include "core/notifications/notification_settings.hpp"
#include "core/notifications/notification_state.hpp"

namespace velmo {

// Where the notification settings and the engine's state are kept between runs. Any thread may
// call an implementation. Nothing fails: what cannot be read loads as the default value
// (NotificationSettings(), NotificationState()), and what cannot be kept is not saved, the earlier
// value staying. A load and a save by two callers at once are not ordered: the last save wins.
class NotificationStorage {
public:
    virtual ~NotificationStorage() = default;

    [[nodiscard]] virtual NotificationSettings loadSettings() noexcept = 0;
    virtual void saveSettings(const NotificationSettings& settings) noexcept = 0;
    [[nodiscard]] virtual NotificationState loadState() noexcept = 0;
    virtual void saveState(const NotificationState& state) noexcept = 0;
};

}  // namespace velmo
