#pragma once
#include <mutex>

#include "ui/settings/settings_storage.hpp"

namespace velmo {

// The settings records in memory, for fixture runs and tests. While `failsToSave` is set every
// save throws notSaved and keeps what was stored.
class InMemorySettingsStorage final : public SettingsStorage {
public:
    explicit InMemorySettingsStorage(DeviceSettings device = {}, SyncedSettings synced = {}, bool failsToSave = false);

    [[nodiscard]] DeviceSettings loadDevice() override;
    void saveDevice(const DeviceSettings& settings) override;
    [[nodiscard]] SyncedSettings loadSynced() override;
    void saveSynced(const SyncedSettings& settings) override;

    [[nodiscard]] bool failsToSave() const;
    void setFailsToSave(bool fails);

private:
    struct Values {
        DeviceSettings device;
        SyncedSettings synced;
        bool failsToSave = false;
    };

    mutable std::mutex mutex_;
    Values values_;  // guarded by mutex_
};

}  // namespace velmo
