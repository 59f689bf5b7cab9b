/*
 * Keeps both settings records and the failure switch in one struct behind a single mutex. Loads
 * hand out copies, and saves look at the switch under the same lock that guards the write.
 */
#include "ui/settings/in_memory_settings_storage.hpp"

#include <utility>

namespace velmo {

InMemorySettingsStorage::InMemorySettingsStorage(DeviceSettings device, SyncedSettings synced, bool failsToSave)
    : values_{std::move(device), std::move(synced), failsToSave} {}

DeviceSettings InMemorySettingsStorage::loadDevice() {
    // The returned copy is made before the lock is released, so a concurrent save cannot change it
    // halfway.
    std::lock_guard lock(mutex_);
    return values_.device;
}

void InMemorySettingsStorage::saveDevice(const DeviceSettings& settings) {
    std::lock_guard lock(mutex_);
    // Checked before the assignment, so a refused save leaves the old record readable. The lock is
    // released as the exception leaves.
    if (values_.failsToSave) throw SettingsStorageError::notSaved();
    values_.device = settings;
}

SyncedSettings InMemorySettingsStorage::loadSynced() {
    std::lock_guard lock(mutex_);
    return values_.synced;
}

void InMemorySettingsStorage::saveSynced(const SyncedSettings& settings) {
    std::lock_guard lock(mutex_);
    if (values_.failsToSave) throw SettingsStorageError::notSaved();
    values_.synced = settings;
}

bool InMemorySettingsStorage::failsToSave() const {
    std::lock_guard lock(mutex_);
    return values_.failsToSave;
}

void InMemorySettingsStorage::setFailsToSave(bool fails) {
    std::lock_guard lock(mutex_);
    values_.failsToSave = fails;
}

}  // namespace velmo
