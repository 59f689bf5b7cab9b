// A writer killed in the middle of replacing a file leaves its temporary file behind; the next
// opening of the folder or file clears it: only this computer's own, and never one that a writer
// still alive is writing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/settingssync/directory_key_value_store.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/cloud/directory_cloud_database.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/private_file.hpp"
#include "platform/files/sync_folder.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

// A process that starts replacing `target` as every writer of these files does, tells it has its
// temporary file, and is killed with SIGKILL there.
void killMidReplacement(const std::filesystem::path& target) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        try {
            PrivateFileReplacement replacement(target);
            const char made = 'r';
            if (::write(ready[1], &made, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        } catch (const std::exception&) {
            ::_exit(1);  // the parent reads no byte and fails
        }
    }
    ::close(ready[1]);
    char made = 0;
    const bool told = ::read(ready[0], &made, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(told) << "the writer made no temporary file of " << target;
}

// Whether the file lies beside `target` with a name that begins as a temporary file of it does.
bool beginsAsTemporaryOf(const std::filesystem::path& target, const std::filesystem::path& file) {
    return file.parent_path() == target.parent_path() && file.filename().string().starts_with(target.filename().string() + ".");
}

// Those names beside `target`, sorted.
std::vector<std::string> temporaryFilesOf(const std::filesystem::path& target) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
        if (beginsAsTemporaryOf(target, entry.path())) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool cloudTestOrderNewer(const CloudRecord& candidate, const CloudRecord& held) { return candidate.name > held.name; }

class KilledWriterFiles : public ::testing::Test {
protected:
    std::shared_ptr<DirectoryKeyValueStore> openSettingsSync() {
        return DirectoryKeyValueStore::open({.folder = chosen.path(),
                                             .device = "mac-a",
                                             .now = clock.clock(),
                                             .sleep = clock.sleep(),
                                             .watcher = nullptr,
                                             .executor = main.executor(),
                                             .rescanInterval = std::chrono::seconds(30)});
    }
    std::shared_ptr<DirectoryCloudDatabase> openToDoSync(const std::string& device) {
        return DirectoryCloudDatabase::open({.folder = chosen.path(), .device = device, .order = cloudTestOrderNewer});
    }

    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    TemporaryDirectory chosen;  // the sync folder
    TemporaryDirectory config;
    std::filesystem::path root = chosen.path() / "velmo-cloud" / "v1";
};

TEST_F(KilledWriterFiles, EveryOwnTemporaryFileAKillLeftGoesWhenItsFolderOrFileIsOpenedAgain) {
    const struct {
        const char* name;
        std::filesystem::path target;  // the file the killed writers were replacing
        // Files of the same folders that are not this computer's stale ones: they stay.
        std::vector<std::filesystem::path> others;
        std::function<bool()> reopen;  // true once opened
    } cases[] = {
        {"a key's value in the sync folder", root / "kv" / "theme" / "mac-a.json",
         {root / "kv" / "theme" / "mac-b.json.Xy12Ab", root / "kv" / "theme" / "mac-a.json.tmp"},
         [&] { return openSettingsSync() != nullptr; }},
        {"an entry of this computer's to-do journal", root / "todos" / "devices" / "mac-a" / "2.json",
         {root / "todos" / "devices" / "mac-b" / "2.json.Xy12Ab", root / "todos" / "devices" / "mac-a" / "2.json.tmp"},
         [&] { return openToDoSync("mac-a") != nullptr; }},
        {"the sync folder's cloud id", root / ".cloud-id", {root / ".cloud-id.part", root / "cloud-id.Xy12Ab"},
         [&] {
             const SyncFolder folder(chosen.path());
             return true;
         }},
        {"the settings file", config.path() / "velmo" / "defaults.json",
         {config.path() / "velmo" / "accounts.json.Xy12Ab", config.path() / "velmo" / "defaults.json.1"},
         [&] {
             const DefaultsFile defaults(config.path() / "velmo" / "defaults.json");
             return defaults.value("theme") == nlohmann::json("dark");
         }},
    };
    // Each folder made and written once by its own writer, as a run before the kills did.
    const auto settings = openSettingsSync();
    ASSERT_NE(settings, nullptr);
    settings->set("\"dark\"", "theme");
    const auto toDos = openToDoSync("mac-a");
    ASSERT_NE(toDos, nullptr);
    toDos->saveZone("todos");
    ASSERT_NE(openToDoSync("mac-b"), nullptr);
    DefaultsFile(config.path() / "velmo" / "defaults.json").setValue("theme", "dark");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& other : c.others) writeFile(other, "another's");
        std::vector<std::string> besideTarget;  // the others that merely look like temporary files
        for (const auto& other : c.others) {
            if (beginsAsTemporaryOf(c.target, other)) besideTarget.push_back(other.filename().string());
        }
        for (int kill = 0; kill < 3; ++kill) killMidReplacement(c.target);
        ASSERT_EQ(temporaryFilesOf(c.target).size(), besideTarget.size() + 3) << "each kill left its temporary file";
        // A writer of this computer still at work: its file is held, and stays.
        PrivateFileReplacement live(c.target);

        ASSERT_TRUE(c.reopen());

        for (const auto& other : c.others) EXPECT_TRUE(std::filesystem::exists(other)) << other;
        besideTarget.push_back(live.temporaryPath().filename().string());
        std::sort(besideTarget.begin(), besideTarget.end());
        EXPECT_EQ(temporaryFilesOf(c.target), besideTarget) << "only the live writer's and others' files are left";
        live.commit("{}\n");
        EXPECT_TRUE(std::filesystem::exists(c.target)) << "the live writer's replacement still lands";
        for (const auto& other : c.others) std::filesystem::remove(other);
    }
}

}  // namespace
}  // namespace velmo
