#include "core/notifications/defaults_notification_storage.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/notifications/detail/notification_settings_salvage.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

namespace {

const Logger& notificationStorageLogger() {
    static const Logger logger("Velmo", "Notify");
    return logger;
}

std::optional<nlohmann::json> storedObject(const UserDefaults& defaults, std::string_view key) {
    std::optional<nlohmann::json> stored = defaults.value(std::string(key));
    if (!stored || !stored->is_object()) return std::nullopt;
    return stored;
}

// The defaults file writes values as JSON text, which holds UTF-8 only; a value it could not write
// is refused here, before it reaches the defaults.
// Ordered, so that the settings' keys are written in their declaration order.
void saveAsObject(UserDefaults& defaults, std::string_view key, const nlohmann::ordered_json& encoded) {
    try {
        (void)encoded.dump();
    } catch (const nlohmann::json::type_error&) {
        notificationStorageLogger().error("The value of %{public}s is not valid UTF-8 and was not saved", key);
        return;
    }
    defaults.setValue(std::string(key), encoded);
}

}  // namespace

DefaultsNotificationStorage::DefaultsNotificationStorage() : DefaultsNotificationStorage(nullptr) {}

DefaultsNotificationStorage::DefaultsNotificationStorage(std::shared_ptr<UserDefaults> defaults)
    : defaults_(defaults ? std::move(defaults) : DefaultsFile::standard()) {}

NotificationSettings DefaultsNotificationStorage::loadSettings() noexcept {
    const std::optional<nlohmann::json> stored = storedObject(*defaults_, settingsKey);
    if (!stored) return NotificationSettings();
    try {
        return stored->get<NotificationSettings>();
    } catch (const nlohmann::json::exception&) {
        std::vector<std::string> unreadable;
        NotificationSettings salvaged = detail::salvagedNotificationSettings(*stored, unreadable);
        for (const std::string& key : unreadable) {
            notificationStorageLogger().error(
                "Stored notification setting %{public}s could not be read; it keeps its default", key);
        }
        return salvaged;
    }
}

void DefaultsNotificationStorage::saveSettings(const NotificationSettings& settings) noexcept {
    saveAsObject(*defaults_, settingsKey, nlohmann::ordered_json(settings));
}

NotificationState DefaultsNotificationStorage::loadState() noexcept {
    const std::optional<nlohmann::json> stored = storedObject(*defaults_, stateKey);
    if (!stored) return NotificationState();
    try {
        return stored->get<NotificationState>();
    } catch (const nlohmann::json::exception&) {
        // Not logged: the engine starts from the initial state, as on a first run, and its next
        // save replaces the damaged value.
        return NotificationState();
    }
}

void DefaultsNotificationStorage::saveState(const NotificationState& state) noexcept {
    saveAsObject(*defaults_, stateKey, nlohmann::json(state));
}

}  // namespace velmo
