/*
 * Loads and saves the two settings records as JSON values in a UserDefaults store, each under its
 * own fixed key. Both records pass through one pair of templates, so they share the same handling
 * of absent values and failed encodings. A load falls back to a default-constructed record, while
 * a save that cannot encode throws.
 */
#include "ui/settings/defaults_settings_storage.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

template <class Record>
Record loadSettingsRecord(const UserDefaults& defaults, std::string_view key) {
    const auto stored = defaults.value(std::string(key));
    // Decoding goes field by field, so only a value that is no object at all is unusable.
    if (!stored || !stored->is_object()) return Record();
    return stored->template get<Record>();
}

template <class Record>
void saveSettingsRecord(UserDefaults& defaults, std::string_view key, const Record& settings) {
    nlohmann::json encoded;
    // The whole record is encoded before setValue runs, so a throw here leaves the earlier stored
    // value in place.
    try {
        encoded = settings;
    } catch (const std::domain_error&) {
        throw SettingsStorageError::notSaved();
    }
    defaults.setValue(std::string(key), encoded);
}

}  // namespace

DefaultsSettingsStorage::DefaultsSettingsStorage() : DefaultsSettingsStorage(nullptr) {}

// Null is tested before the move, and the loads and saves dereference defaults_ without a check of
// their own.
DefaultsSettingsStorage::DefaultsSettingsStorage(std::shared_ptr<UserDefaults> defaults)
    : defaults_(defaults ? std::move(defaults) : DefaultsFile::standard()) {}

DeviceSettings DefaultsSettingsStorage::loadDevice() { return loadSettingsRecord<DeviceSettings>(*defaults_, deviceKey); }

void DefaultsSettingsStorage::saveDevice(const DeviceSettings& settings) {
    saveSettingsRecord(*defaults_, deviceKey, settings);
}

SyncedSettings DefaultsSettingsStorage::loadSynced() { return loadSettingsRecord<SyncedSettings>(*defaults_, syncedKey); }

void DefaultsSettingsStorage::saveSynced(const SyncedSettings& settings) {
    saveSettingsRecord(*defaults_, syncedKey, settings);
}

}  // namespace velmo
