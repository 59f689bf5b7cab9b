#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/store/signposts.hpp"
#include "core/store/velmo_core.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

std::string velmoCoreFileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The version is CMake's project version, and no library source spells it again.
TEST(VelmoCore, TakesItsVersionFromTheBuildAlone) {
    const std::string cmake = velmoCoreFileText(sourceTreePath("CMakeLists.txt"));
    std::smatch project;
    ASSERT_TRUE(std::regex_search(cmake, project, std::regex(R"(project\(velmo VERSION ([0-9.]+))")));
    const std::string version = project[1];
    EXPECT_EQ(VelmoCore::version(), version);
    for (const char* room : {"platform", "core", "ui", "app"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceTreePath(room))) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || name.ends_with("_test.cpp") ||
                (!name.ends_with(".cpp") && !name.ends_with(".hpp"))) {
                continue;
            }
            const std::string text = velmoCoreFileText(entry.path());
            EXPECT_EQ(text.find('"' + version + '"'), std::string::npos) << entry.path();
            EXPECT_EQ(text.find("/" + version + " "), std::string::npos) << entry.path();
        }
    }
}

TEST(VelmoCore, ReportsTheLinkedSqlite) {
    const auto sqlite = VelmoCore::sqliteVersion();
    EXPECT_EQ(std::count(sqlite.begin(), sqlite.end(), '.'), 2) << sqlite;
    EXPECT_TRUE(!sqlite.empty() && sqlite.find_first_not_of("0123456789.") == std::string::npos) << sqlite;
    EXPECT_TRUE(VelmoCore::supportsFTS5());
}

TEST(Signposts, AnIntervalWhoseWorkFailsStillEndsThenPassesTheFailureOn) {
    SignpostRecorder::shared().clear();
    EXPECT_THROW(Signposts::interval("ActionWrite", []() -> int { throw std::runtime_error("write failed"); }),
                 std::runtime_error);
    EXPECT_EQ(Signposts::interval("ActionWrite", [] { return 7; }), 7);
    std::vector<SignpostKind> kinds;
    for (const auto& record : SignpostRecorder::shared().snapshot()) {
        if (record.name == "ActionWrite") kinds.push_back(record.kind);
    }
    EXPECT_EQ(kinds, (std::vector<SignpostKind>{SignpostKind::begin, SignpostKind::end, SignpostKind::begin,
                                                SignpostKind::end}));
}

TEST(Signposts, EveryThreadGetsTheSameSignposter) {
    Signposter* seen[2] = {};
    std::thread first([&] { seen[0] = &Signposts::signposter(); });
    std::thread second([&] { seen[1] = &Signposts::signposter(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->subsystem(), "velmo");
    EXPECT_EQ(seen[0]->category(), "Budgets");
}

}  // namespace
}  // namespace velmo
