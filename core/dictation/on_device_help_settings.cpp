/*
 * Converts the on-device help switch to and from JSON and keeps it either in user defaults or in
 * memory. Reading from defaults goes through the tolerant parser, so a missing or damaged value
 * gives the default settings.
 */
#include "core/dictation/on_device_help_settings.hpp"

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const OnDeviceHelpSettings& settings) {
    json = nlohmann::json{{"isEnabled", settings.isEnabled}};
}

// The type is checked before get(), since an exception leaving a noexcept function would end the
// program. The string "false" is no Boolean, so it reads as enabled.
OnDeviceHelpSettings onDeviceHelpSettings(const nlohmann::json& json) noexcept {
    if (!json.is_object()) return {};
    const auto found = json.find("isEnabled");
    if (found == json.end() || !found->is_boolean()) return {};
    return {.isEnabled = found->get<bool>()};
}

DefaultsOnDeviceHelpStorage::DefaultsOnDeviceHelpStorage(std::shared_ptr<UserDefaults> defaults)
    : defaults_(defaults ? std::move(defaults) : DefaultsFile::standard()) {}

OnDeviceHelpSettings DefaultsOnDeviceHelpStorage::load() {
    const std::optional<nlohmann::json> stored = defaults_->value(std::string(key));
    if (!stored) return {};
    return onDeviceHelpSettings(*stored);
}

void DefaultsOnDeviceHelpStorage::save(const OnDeviceHelpSettings& settings) {
    defaults_->setValue(std::string(key), nlohmann::json(settings));
}

OnDeviceHelpSettings InMemoryOnDeviceHelpStorage::load() {
    // The returned copy is made before the lock is released, so a concurrent save cannot interfere
    // with it.
    std::lock_guard lock(mutex_);
    return settings_;
}

void InMemoryOnDeviceHelpStorage::save(const OnDeviceHelpSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

}  // namespace velmo
