#pragma once
#include <memory>
#include <string_view>

#include "ui/settings/settings_storage.hpp"

namespace velmo {

class UserDefaults;

// The settings records as JSON objects in user defaults, under "settings.device" and
// "settings.synced". Nothing is cached: every operation reads or writes the defaults.
class DefaultsSettingsStorage final : public SettingsStorage {
public:
    static constexpr std::string_view deviceKey = "settings.device";
    static constexpr std::string_view syncedKey = "settings.synced";

    // The user's standard defaults.
    DefaultsSettingsStorage();
    // A suite of defaults of its own; without one (null), the standard defaults.
    explicit DefaultsSettingsStorage(std::shared_ptr<UserDefaults> defaults);

    // A stored value that is not an object counts as nothing stored, and stays as it is until the
    // next save replaces it.
    [[nodiscard]] DeviceSettings loadDevice() override;
    // A column width that is not finite cannot be written: notSaved, and nothing is written.
    void saveDevice(const DeviceSettings& settings) override;
    [[nodiscard]] SyncedSettings loadSynced() override;
    void saveSynced(const SyncedSettings& settings) override;

private:
    std::shared_ptr<UserDefaults> defaults_;
};

}  // namespace velmo
