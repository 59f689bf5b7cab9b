#include "platform/defaults/user_defaults.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"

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

std::string nestedArrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(DefaultsFile, AValueNestedPastAnyRealSettingIsRefusedAndTheOtherKeysKept) {
    const struct {
        const char* name;
        std::size_t levels;
    } cases[] = {{"60,000 levels, past the stack of a recursive copy", 60'000}, {"65 levels", 65}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory folder;
        const auto path = folder.file("defaults.json");
        std::ofstream(path) << R"({"labels.sort":"name","other":)" << nestedArrays(c.levels) << "}";
        LogCapture log;
        DefaultsFile defaults(path);
        EXPECT_EQ(defaults.value("other"), std::nullopt);
        EXPECT_EQ(defaults.value("labels.sort"), nlohmann::json("name"));
        const std::vector<std::string> messages = log.messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
            return message.find("\"other\"") != std::string::npos;
        }));
        defaults.setValue("key", 3);
        EXPECT_EQ(DefaultsFile(path).value("labels.sort"), nlohmann::json("name"));
        EXPECT_EQ(DefaultsFile(path).value("key"), nlohmann::json(3));
    }
    // As deep as a setting may go, a value is kept.
    TemporaryDirectory folder;
    const auto path = folder.file("defaults.json");
    std::ofstream(path) << R"({"other":)" << nestedArrays(64) << "}";
    EXPECT_EQ(DefaultsFile(path).value("other"), nlohmann::json::parse(nestedArrays(64)));
    // Nor is a deeper one taken from the application.
    DefaultsFile(path).setValue("other", nlohmann::json::parse(nestedArrays(65)));
    EXPECT_EQ(DefaultsFile(path).value("other"), nlohmann::json::parse(nestedArrays(64)));
}

TEST(DefaultsFile, ASaveWritesEachKeyOnALineWithItsValueCompact) {
    TemporaryDirectory folder;
    const auto path = folder.file("defaults.json");
    // 10,000 levels in 20 KB grew to 200 MB when a save indented every level.
    std::ofstream(path) << R"({"deep":)" << nestedArrays(60) << R"(,"list":[1,{"a":[true,null]}]})";
    DefaultsFile defaults(path);
    defaults.setValue("name", "caf\u00e9");
    std::ifstream file(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, "{\n  \"deep\": " + nestedArrays(60) + ",\n  \"list\": [1,{\"a\":[true,null]}],\n"
                       "  \"name\": \"caf\u00e9\"\n}\n");
}

TEST(DefaultsFile, AChangeThatCannotBeWrittenIsLogged) {
    const struct {
        const char* name;
        const char* file;
        const char* blocker;  // a plain file where the save needs a folder
    } cases[] = {{"the new file cannot be made", "defaults.json", "defaults.json.new/inside"},
                 {"the folder cannot be made", "velmo/defaults.json", "velmo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory folder;
        const auto blocker = folder.path() / c.blocker;
        std::filesystem::create_directories(blocker.parent_path());
        std::ofstream(blocker) << "x";
        LogCapture log;
        DefaultsFile defaults(folder.path() / c.file);
        defaults.setValue("key", 3);
        EXPECT_EQ(defaults.value("key"), std::nullopt);
        const std::vector<std::string> messages = log.messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
            return message.find("The settings could not") != std::string::npos;
        })) << ::testing::PrintToString(messages);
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
