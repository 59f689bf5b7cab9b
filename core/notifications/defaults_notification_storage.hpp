#pragma once
#include <memory>
#include <string_view>

#include "core/notifications/notification_storage.hpp"

namespace velmo {

class UserDefaults;

// The settings and the state as JSON objects in user defaults. Nothing is cached: every operation
// reads or writes the defaults, so copies over the same defaults see one another's saves.
class DefaultsNotificationStorage final : public NotificationStorage {
public:
    static constexpr std::string_view settingsKey = "notifications.settings";
    static constexpr std::string_view stateKey = "notifications.state";

    // The user's standard defaults.
    DefaultsNotificationStorage();
    // Defaults of their own; without any (null), the standard ones.
    explicit DefaultsNotificationStorage(std::shared_ptr<UserDefaults> defaults);

    // A stored value that is no object counts as nothing stored. Settings that do not read whole
    // keep each field that reads, the others taking their defaults, so that one damaged field does
    // not turn notifications or their content back on. What is stored stays until the next save.
    [[nodiscard]] NotificationSettings loadSettings() noexcept override;
    // Settings or a state that cannot be written as JSON text (a space or thread id that is not
    // UTF-8) are not saved, and what was stored stays.
    void saveSettings(const NotificationSettings& settings) noexcept override;
    // A state that does not read whole is the initial state: the answer is not kept without the
    // ledger it was stored with.
    [[nodiscard]] NotificationState loadState() noexcept override;
    void saveState(const NotificationState& state) noexcept override;

private:
    std::shared_ptr<UserDefaults> defaults_;
};

}  // namespace velmo
