#include "ui/settings/sync_folder_setting.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/settingssync/directory_key_value_store.hpp"
#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

TEST(SyncFolderSetting, ChoosingWritesTheKeyTheEngineReadsAndStoppingRemovesIt) {
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    SyncFolderSetting setting(defaults);
    EXPECT_EQ(setting.folder(), std::nullopt);

    EXPECT_TRUE(setting.choose("/home/ann/Cloud/./velmo"));
    EXPECT_EQ(defaults->value("settings.syncFolder"), nlohmann::json("/home/ann/Cloud/velmo"));
    EXPECT_EQ(DirectoryKeyValueStore::chosenFolder(*defaults), std::filesystem::path("/home/ann/Cloud/velmo"));
    EXPECT_EQ(setting.folder(), std::filesystem::path("/home/ann/Cloud/velmo"));

    setting.stop();
    EXPECT_EQ(defaults->value("settings.syncFolder"), std::nullopt);
    EXPECT_EQ(setting.folder(), std::nullopt);
}

TEST(SyncFolderSetting, ARelativeOrEmptyPathIsRefusedAndKeepsTheFolderInUse) {
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    SyncFolderSetting setting(defaults);
    ASSERT_TRUE(setting.choose("/srv/shared"));
    for (const char* refused : {"", "Cloud/velmo", "./velmo"}) {
        EXPECT_FALSE(setting.choose(refused)) << refused;
        EXPECT_EQ(setting.folder(), std::filesystem::path("/srv/shared")) << refused;
    }
}

}  // namespace
}  // namespace velmo
