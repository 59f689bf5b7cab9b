#include "ui/settings/sync_folder_setting.hpp"

#include <nlohmann/json.hpp>

#include <utility>

#include "core/settingssync/directory_key_value_store.hpp"
#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

constexpr const char* kSyncFolderKey = "settings.syncFolder";

}  // namespace

SyncFolderSetting::SyncFolderSetting(std::shared_ptr<UserDefaults> defaults) : defaults_(std::move(defaults)) {}

std::optional<std::filesystem::path> SyncFolderSetting::folder() const {
    return DirectoryKeyValueStore::chosenFolder(*defaults_);
}

bool SyncFolderSetting::choose(const std::filesystem::path& folder) {
    // A relative path would mean a different folder depending on where the program started.
    if (folder.empty() || !folder.is_absolute()) return false;
    // The defaults refuse a path that is not UTF-8 (JSON holds no other text): the folder in use stays.
    return defaults_->setValue(kSyncFolderKey, folder.lexically_normal().string());
}

void SyncFolderSetting::stop() { defaults_->removeValue(kSyncFolderKey); }

}  // namespace velmo
