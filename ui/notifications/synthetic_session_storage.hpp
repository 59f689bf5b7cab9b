#pragma once
#include <memory>

#include "core/notifications/defaults_notification_storage.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"

namespace velmo {

class UserDefaults;

// The notification storage of a practice session: the settings and the permission answer are kept
// in the defaults, as a normal session keeps them, while the ledger of what was notified about the
// practice mail lives in memory and goes with the process, so each session starts with an empty one.
class SyntheticSessionStorage final : public NotificationStorage {
public:
    // Over these defaults (the standard ones when null).
    explicit SyntheticSessionStorage(std::shared_ptr<UserDefaults> defaults);

    [[nodiscard]] NotificationSettings loadSettings() noexcept override { return defaults_.loadSettings(); }
    void saveSettings(const NotificationSettings& settings) noexcept override { defaults_.saveSettings(settings); }
    // The ledger of this session with the stored answer.
    [[nodiscard]] NotificationState loadState() noexcept override;
    // The whole state into memory; the answer alone, with an empty ledger, into the defaults.
    void saveState(const NotificationState& state) noexcept override;

private:
    DefaultsNotificationStorage defaults_;
    InMemoryNotificationStorage memory_;
};

}  // namespace velmo
