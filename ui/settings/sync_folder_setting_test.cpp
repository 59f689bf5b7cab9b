#include "ui/settings/sync_folder_setting.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

#include "core/settingssync/directory_key_value_store.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/defaults/write_behind_defaults.hpp"
#include "platform/files/temporary_directory.hpp"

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

// Refused in memory, in the file, and behind the file's writer as the application keeps them: a
// path that is not UTF-8 cannot be written into JSON, and a refusal that answered true left the
// Privacy section showing the old folder without a word.
TEST(SyncFolderSetting, ARelativeEmptyOrNonUTF8PathIsRefusedAndKeepsTheFolderInUse) {
    TemporaryDirectory folder;
    const struct {
        const char* name;
        std::shared_ptr<UserDefaults> defaults;
    } kinds[] = {{"in memory", std::make_shared<InMemoryUserDefaults>()},
                 {"file", std::make_shared<DefaultsFile>(folder.file("file.json"))},
                 {"written behind", std::make_shared<WriteBehindDefaults>(
                                        std::make_shared<DefaultsFile>(folder.file("behind.json")))}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        SyncFolderSetting setting(kind.defaults);
        ASSERT_TRUE(setting.choose("/srv/shared"));
        for (const char* refused : {"", "Cloud/velmo", "./velmo", "/home/ann/Caf\xe9", "/home/ann/\xff\xfe/velmo"}) {
            EXPECT_FALSE(setting.choose(refused)) << refused;
            EXPECT_EQ(setting.folder(), std::filesystem::path("/srv/shared")) << refused;
        }
    }
}

}  // namespace
}  // namespace velmo
