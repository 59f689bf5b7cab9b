/*
 * Checks that settings survive in the JSON file, that values the file cannot hold are refused
 * without harm to the rest, and that the file and its folder stay private to the user. The file
 * tests work in a temporary folder of their own, often writing the file by hand first to reach
 * states setValue() would refuse to make. Results are mostly read back through a second
 * DefaultsFile on the same path, which shows what reached the disk. The last tests hold the
 * in-memory twin to the same refusals.
 */
#include "platform/defaults/user_defaults.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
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
    // Neither "config" nor "velmo" exists yet, so the first save has to make both.
    const auto path = folder.file("config") / "velmo" / "defaults.json";
    {
        DefaultsFile defaults(path);
        EXPECT_EQ(defaults.value("VelmoSpaceIcons"), std::nullopt);
        // A braced list of pairs that start with a string becomes a JSON object, here
        // {"s1":"mail-read"}, not an array.
        defaults.setValue("VelmoSpaceIcons", {{"s1", "mail-read"}});
        defaults.setValue("labels.sort", "name");
    }
    DefaultsFile reopened(path);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(reopened.value("VelmoSpaceIcons"), (nlohmann::json{{"s1", "mail-read"}}));
    reopened.removeValue("VelmoSpaceIcons");
    EXPECT_EQ(DefaultsFile(path).value("VelmoSpaceIcons"), std::nullopt);
    EXPECT_EQ(DefaultsFile(path).value("labels.sort"), nlohmann::json("name"));
}

TEST(DefaultsFile, UnreadableFileHoldsNoKeysAndIsReplacedOnTheNextChange) {
    // The second text is valid JSON but no object, so it takes another way through readAll() than
    // a text that fails to parse; both end as no keys.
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

// nestedArrays(2) is "[[]]". The outermost array counts as a level, so 64 is the deepest text the
// limit of 64 lets through and 65 the first it refuses.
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
        // Written straight to the file, since setValue() would refuse the deep value.
        std::ofstream(path) << R"({"labels.sort":"name","other":)" << nestedArrays(c.levels) << "}";
        // Capturing starts before the first read because the refusal is logged whenever the file
        // is read.
        LogCapture log;
        DefaultsFile defaults(path);
        EXPECT_EQ(defaults.value("other"), std::nullopt);
        EXPECT_EQ(defaults.value("labels.sort"), nlohmann::json("name"));
        const std::vector<std::string> messages = log.messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
            return message.find("\"other\"") != std::string::npos;
        }));
        // This save rewrites the file from what readAll() returned, so the deep value is gone from
        // it afterwards while "labels.sort" is carried over.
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
    EXPECT_FALSE(DefaultsFile(path).setValue("other", nlohmann::json::parse(nestedArrays(65))));
    // The refusal comes before the file is read or written, so the value of 64 levels is still
    // there.
    EXPECT_EQ(DefaultsFile(path).value("other"), nlohmann::json::parse(nestedArrays(64)));
}

// JSON text holds UTF-8 only: a value with other bytes, as text or as a key, is refused with a
// log line, and the file keeps what it held.
TEST(DefaultsFile, AValueThatIsNoUTF8IsRefusedAndTheFileKept) {
    // The bad bytes stand in a text, inside an array and in an object's key, because the check has
    // to reach all three; it does so by writing out the whole value.
    const struct {
        const char* name;
        nlohmann::json value;
    } cases[] = {{"a lone continuation byte", "caf\xa9"},
                 {"a cut-off sequence inside an array", nlohmann::json::array({"ok", "\xc3"})},
                 {"a key of an object", nlohmann::json{{"\xff\xfe", 1}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory folder;
        const auto path = folder.file("defaults.json");
        DefaultsFile defaults(path);
        defaults.setValue("labels.sort", "name");
        LogCapture log;
        // One refusal is for a key that has a value and the next for one that has none: the old
        // value must stay, and no empty entry may appear.
        EXPECT_FALSE(defaults.setValue("labels.sort", c.value));
        EXPECT_FALSE(defaults.setValue("other", c.value));
        EXPECT_EQ(DefaultsFile(path).value("labels.sort"), nlohmann::json("name"));
        EXPECT_EQ(DefaultsFile(path).value("other"), std::nullopt);
        const std::vector<std::string> messages = log.messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
            // The key is logged as JSON text, which is where the quotes around "other" come from.
            return message.find("\"other\" is not valid UTF-8") != std::string::npos;
        })) << ::testing::PrintToString(messages);
    }
    TemporaryDirectory folder;
    DefaultsFile defaults(folder.file("defaults.json"));
    defaults.setValue("labels.sort", "name");
    // Here the key itself is bad. Its log line replaces the invalid bytes, since writing them out
    // strictly would throw a second time.
    EXPECT_FALSE(defaults.setValue("\xff", 1));
    EXPECT_EQ(defaults.value("labels.sort"), nlohmann::json("name"));
}

TEST(DefaultsFile, ASaveWritesEachKeyOnALineWithItsValueCompact) {
    TemporaryDirectory folder;
    const auto path = folder.file("defaults.json");
    // 10,000 levels in 20 KB grew to 200 MB when a save indented every level.
    std::ofstream(path) << R"({"deep":)" << nestedArrays(60) << R"(,"list":[1,{"a":[true,null]}]})";
    DefaultsFile defaults(path);
    // 60 levels are under the limit, so "deep" is carried through this save. The new key goes last
    // because the file's order is kept.
    defaults.setValue("name", "caf\u00e9");
    std::ifstream file(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The text is compared exactly: a line break stands only between keys, and the accented letter
    // is written as UTF-8, not as an escape.
    EXPECT_EQ(written, "{\n  \"deep\": " + nestedArrays(60) + ",\n  \"list\": [1,{\"a\":[true,null]}],\n"
                       "  \"name\": \"caf\u00e9\"\n}\n");
}

TEST(DefaultsFile, AChangeThatCannotBeWrittenIsLogged) {
    const struct {
        const char* name;
        const char* file;
        const char* blocker;  // a plain file where the save needs a folder
    } cases[] = {{"the file cannot be replaced", "defaults.json", "defaults.json/inside"},
                 {"the folder cannot be made", "velmo/defaults.json", "velmo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory folder;
        const auto blocker = folder.path() / c.blocker;
        // In the first case this makes "defaults.json" itself a folder with a file in it, which no
        // rename can replace with a file. In the second the parent is the temporary folder, and
        // the blocker takes the place of "velmo".
        std::filesystem::create_directories(blocker.parent_path());
        std::ofstream(blocker) << "x";
        LogCapture log;
        DefaultsFile defaults(folder.path() / c.file);
        defaults.setValue("key", 3);
        // Nothing was stored, and reading does not throw: in both cases the path is no regular
        // file, which counts as holding no keys.
        EXPECT_EQ(defaults.value("key"), std::nullopt);
        const std::vector<std::string> messages = log.messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
            // Both failure messages start with these words, so one check serves the failed folder
            // and the failed replacement.
            return message.find("The settings could not") != std::string::npos;
        })) << ::testing::PrintToString(messages);
    }
}

TEST(DefaultsFile, WritesForTheUserAloneWhateverTheUmask) {
    TemporaryDirectory folder;
    const auto path = folder.file("config") / "velmo" / "defaults.json";
    // With no mask the system takes no permission bits away, so a mode that was left too open
    // would show. The mask belongs to the whole process and is put back right after the save.
    const mode_t previous = ::umask(0);
    DefaultsFile(path).setValue("VelmoRecentSearches", nlohmann::json::array({"budget"}));
    ::umask(previous);
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(path).permissions() & perms::all, perms::owner_read | perms::owner_write);
    // Only the file's own folder is checked; "config" above it is made with ordinary permissions.
    EXPECT_EQ(std::filesystem::status(path.parent_path()).permissions() & perms::all, perms::owner_all);

    // A folder of the user's that others may enter is narrowed before anything is written there.
    std::filesystem::permissions(path.parent_path(), perms::owner_all | perms::group_read | perms::group_exec |
                                                         perms::others_read | perms::others_exec);
    // The folder now has mode 0755, and this save must bring it back to 0700 without losing the
    // key saved earlier.
    DefaultsFile(path).setValue("labels.sort", "name");
    EXPECT_EQ(std::filesystem::status(path.parent_path()).permissions() & perms::all, perms::owner_all);
    EXPECT_EQ(DefaultsFile(path).value("VelmoRecentSearches"), nlohmann::json::array({"budget"}));
}

TEST(DefaultsFile, TheStandardPathNeedsAHomeOrAConfigurationFolder) {
    // Copies the text, because the pointer from getenv() may no longer hold it once setenv() or
    // unsetenv() has run.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> config = saved("XDG_CONFIG_HOME");
    const std::optional<std::string> home = saved("HOME");
    // A null pointer means the variable is unset for that case.
    const struct {
        const char* name;
        const char* config;
        const char* home;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"the configuration folder", "/cfg", "/home/ann", std::filesystem::path("/cfg/velmo/defaults.json")},
        {"a relative configuration folder is skipped", "cfg", "/home/ann",
         std::filesystem::path("/home/ann/.config/velmo/defaults.json")},
        {"no home: kept in memory, never in the shared temporary folder", nullptr, nullptr, std::nullopt},
        {"a relative home counts as none", nullptr, "ann", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.config) ::setenv("XDG_CONFIG_HOME", c.config, 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        if (c.home) ::setenv("HOME", c.home, 1);
        else ::unsetenv("HOME");
        // standardPath() reads the environment at each call, so the cases can follow one another;
        // standard() would keep its first answer. EXPECT rather than ASSERT lets a failed case
        // still reach the restoring lines below.
        EXPECT_EQ(DefaultsFile::standardPath(), c.expected);
    }
    // A variable that was unset before is unset again, not left empty, so later tests in the
    // process see the environment they started with.
    if (config) ::setenv("XDG_CONFIG_HOME", config->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    if (home) ::setenv("HOME", home->c_str(), 1);
    else ::unsetenv("HOME");
}

TEST(InMemoryUserDefaults, SetsAndRemoves) {
    InMemoryUserDefaults defaults;
    EXPECT_TRUE(defaults.setValue("key", {{"a", 1}}));
    EXPECT_EQ(defaults.value("key"), (nlohmann::json{{"a", 1}}));
    defaults.removeValue("key");
    EXPECT_EQ(defaults.value("key"), std::nullopt);
}

// The twin refuses what the file refuses, so that a caller tested in memory meets the refusal.
TEST(InMemoryUserDefaults, RefusesWhatTheFileCannotKeep) {
    InMemoryUserDefaults defaults;
    // ASSERT, because the refusals below prove nothing unless there is a value for them to leave
    // alone.
    ASSERT_TRUE(defaults.setValue("key", "kept"));
    EXPECT_FALSE(defaults.setValue("key", "caf\xa9"));
    EXPECT_FALSE(defaults.setValue("\xff", 1));
    EXPECT_FALSE(defaults.setValue("key", nlohmann::json::parse(nestedArrays(65))));
    EXPECT_EQ(defaults.value("key"), nlohmann::json("kept"));
    // Looking up a key that is not UTF-8 is harmless, as the map compares bytes and writes no
    // JSON.
    EXPECT_EQ(defaults.value("\xff"), std::nullopt);
}

}  // namespace
}  // namespace velmo
