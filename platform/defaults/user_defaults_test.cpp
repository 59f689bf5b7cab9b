#include "platform/defaults/user_defaults.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

TEST(DefaultsFile, KeepsValuesAcrossInstancesAndLeavesOtherKeys) {
    TemporaryDirectory folder;
    const auto path = folder.file("config") / "velmo" / "defaults.json";
    {
        DefaultsFile defaults(path);
        EXPECT_EQ(defaults.value("VelmoSpaceIcons"), std::nullopt);
        defaults.setValue("VelmoSpaceIcons", {{"s1", "mail-read"}});
        defaults.setValue("labels.sort", "name");
    }
    DefaultsFile reopened(path);
    EXPECT_EQ(reopened.value("VelmoSpaceIcons"), (nlohmann::json{{"s1", "mail-read"}}));
    reopened.removeValue("VelmoSpaceIcons");
    EXPECT_EQ(DefaultsFile(path).value("VelmoSpaceIcons"), std::nullopt);
    EXPECT_EQ(DefaultsFile(path).value("labels.sort"), nlohmann::json("name"));
}

TEST(DefaultsFile, UnreadableFileHoldsNoKeysAndIsReplacedOnTheNextChange) {
    const char* contents[] = {"not json", "[1, 2]", ""};
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        TemporaryDirectory folder;
        std::ofstream(folder.file("defaults.json")) << content;
        DefaultsFile defaults(folder.file("defaults.json"));
        EXPECT_EQ(defaults.value("key"), std::nullopt);
        defaults.setValue("key", 3);
        EXPECT_EQ(DefaultsFile(folder.file("defaults.json")).value("key"), nlohmann::json(3));
    }
}

TEST(InMemoryUserDefaults, SetsAndRemoves) {
    InMemoryUserDefaults defaults;
    defaults.setValue("key", {{"a", 1}});
    EXPECT_EQ(defaults.value("key"), (nlohmann::json{{"a", 1}}));
    defaults.removeValue("key");
    EXPECT_EQ(defaults.value("key"), std::nullopt);
}

}  // namespace
}  // namespace velmo
