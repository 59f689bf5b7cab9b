// A writer killed as it renames its replacement into place leaves its temporary file behind;
// what opens that place at the next start clears it: only this computer's own, and never one
// that a writer still alive is writing.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/auth/file_account_registry.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/settingssync/directory_key_value_store.hpp"
#include "core/store/store.hpp"
#include "core/sync/inline_images.hpp"
#include "core/sync/gmail_source.hpp"
#include "core/sync/gmail_sync_plan.hpp"
#include "core/sync/sync_configuration.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/cloud/directory_cloud_database.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "platform/files/private_file.hpp"
#include "platform/files/sync_folder.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/feedback/feedback_sound.hpp"
#include "ui/todos/desktop_todo_reminder_scheduler.hpp"

namespace {

// In a writer below that is to be killed: the pipe it tells on as it reaches its rename (or the
// link that puts a cloud id in place), where it then waits for its kill. -1 elsewhere, where
// both go straight to the system's own.
std::atomic<int> killedWriterTells{-1};

[[noreturn]] void waitForTheKill() {
    const char reached = 'r';
    if (::write(killedWriterTells.load(), &reached, 1) != 1) ::_exit(2);
    for (;;) ::pause();
}

}  // namespace

// This test program's renames and links pass through these, so that a writer can be killed at
// the very step at which its temporary file is put in place, as a user's run might be.
extern "C" int rename(const char* from, const char* to) noexcept {
    if (killedWriterTells.load() >= 0) waitForTheKill();
    static const auto system = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    return system(from, to);
}

extern "C" int link(const char* from, const char* to) noexcept {
    if (killedWriterTells.load() >= 0) waitForTheKill();
    static const auto system = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "link"));
    return system(from, to);
}

namespace velmo {
namespace {

// Runs `write` in a process of its own that is killed with SIGKILL as it reaches its rename.
// Whether it reached it.
bool killAtRename(const std::function<void()>& write) {
    int tells[2];
    if (::pipe(tells) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(tells[0]);
        killedWriterTells = tells[1];
        try {
            write();
        } catch (const std::exception&) {
            ::_exit(1);  // the parent reads no byte and fails
        }
        ::_exit(3);  // done without a rename: as much a failure
    }
    ::close(tells[1]);
    char reached = 0;
    const bool told = ::read(tells[0], &reached, 1) == 1;
    ::close(tells[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return told;
}

std::set<std::string> killedWriterNamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void killedWriterWriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool killedWriterOrderNewer(const CloudRecord& candidate, const CloudRecord& held) { return candidate.name > held.name; }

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
        return DirectoryCloudDatabase::open({.folder = chosen.path(), .device = device, .order = killedWriterOrderNewer});
    }
    std::shared_ptr<DesktopTodoReminderScheduler> openReminders(AsyncRuntime& runtime) {
        return DesktopTodoReminderScheduler::make({.file = data.path() / "velmo" / "todo-reminders.json",
                                                   .presenter = nullptr,
                                                   .executor = runtime.workers()});
    }
    InlineImages images(AsyncRuntime& runtime) {
        return InlineImages("me@example.com", data.path() / "attachments", 1 << 20,
                            GmailSource(nullptr, GmailSyncPlan(GmailQuota::standard(), SyncConfiguration{}), 0),
                            Store::inMemory(runtime));
    }

    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    TemporaryDirectory chosen;  // the sync folder
    TemporaryDirectory config;
    TemporaryDirectory data;
    std::filesystem::path root = chosen.path() / "velmo-cloud" / "v1";
};

TEST_F(KilledWriterFiles, NoTemporaryFileAKillAtItsRenameLeftOutlastsTheNextStart) {
    const std::filesystem::path imageFolder =
        SyncEngine::attachmentFolder("me@example.com", data.path() / "attachments") / "m1";
    const struct {
        const char* name;
        std::filesystem::path folder;  // where the killed writer's temporary file lies
        std::function<void()> write;   // the writer's own write, killed at its rename
        // Files of the folder that are not this computer's stale ones: they stay.
        std::vector<std::string> others;
        std::string liveTarget;       // a file a writer still alive is replacing meanwhile
        std::function<void()> start;  // what the next start opens
    } cases[] = {
        {"a key's value in the sync folder", root / "kv" / "theme",
         [&] { openSettingsSync()->set("\"light\"", "theme"); }, {"mac-b.json.Xy12Ab", "mac-a.json.tmp"}, "mac-a.json",
         [&] { ASSERT_NE(openSettingsSync(), nullptr); }},
        {"an entry of this computer's to-do journal", root / "todos" / "devices" / "mac-a",
         [&] { openToDoSync("mac-a")->saveZone("later"); }, {"2.json.tmp"}, "9.json",
         [&] { ASSERT_NE(openToDoSync("mac-a"), nullptr); }},
        {"the settings file", config.path() / "velmo",
         [&] { DefaultsFile(config.path() / "velmo" / "defaults.json").setValue("theme", "light"); },
         {"other.json.Xy12Ab", "defaults.json.1"}, "defaults.json",
         [&] {
             const DefaultsFile defaults(config.path() / "velmo" / "defaults.json");
             EXPECT_EQ(defaults.value("theme"), nlohmann::json("dark"));
         }},
        {"the signed-in accounts", data.path() / "velmo",
         [&] {
             AsyncRuntime runtime(1, 1);
             FileAccountRegistry registry(data.path() / "velmo" / "accounts.json", runtime);
             blockOn(runtime.workers(), registry.save({.id = "a2", .email = "two@example.com"}));
         },
         {"todo-reminders.json.tmp"}, "accounts.json",
         [&] { const FileAccountRegistry registry(data.path() / "velmo" / "accounts.json"); }},
        {"the to-do reminders' record", data.path() / "velmo",
         [&] {
             AsyncRuntime runtime(1, 1);
             const auto reminders = openReminders(runtime);
             const auto inAnHour = std::chrono::system_clock::now() + std::chrono::hours(1);
             blockOn(runtime.workers(), reminders->apply({TodoReminder::make("t1", inAnHour, "Call", "")}, {}, {}, false));
         },
         {}, "todo-reminders.json",
         [&] {
             AsyncRuntime runtime(1, 1);
             (void)openReminders(runtime);
         }},
        {"the feedback sounds", data.path() / "VelmoFeedback",
         [&] { (void)prepareFeedbackSounds(data.path() / "VelmoFeedback"); }, {"notes.txt.Xy12Ab"}, "a-0.wav",
         [&] { EXPECT_FALSE(prepareFeedbackSounds(data.path() / "VelmoFeedback").empty()); }},
        {"a diagnostics file", data.path() / "diagnostics",
         [&] { (void)writeDiagnosticsFile("opens", "velmo-opens.txt", data.path() / "diagnostics"); },
         {"velmo-opens.txt.part"}, "velmo-jumps.txt", [&] { clearDiagnosticsFolder(data.path() / "diagnostics"); }},
        {"an inline image", imageFolder,
         [&] {
             AsyncRuntime runtime(1, 1);
             (void)images(runtime).storeInlineImages({{.filename = "a.png", .isInline = true, .data = "png"}}, "m1");
         },
         {".0-a.png.Xy12Ab", "notes.Xy12Ab"}, "1-b.png",
         [&] { InlineImages::clearLeftovers(SyncEngine::attachmentFolder("me@example.com", data.path() / "attachments")); }},
        // Last: its write takes the cloud id away, so that a new one is made.
        {"the sync folder's cloud id", root, [&] {
             std::filesystem::remove(root / "cloud-id");
             (void)SyncFolder(chosen.path()).establishCloudID();
         },
         {".cloud-id.part", "cloud-id.Xy12Ab"}, ".cloud-id", [&] { const SyncFolder folder(chosen.path()); }},
    };
    // Each place made and written once by its own writer, as a run before the kill did.
    const auto settings = openSettingsSync();
    ASSERT_NE(settings, nullptr);
    settings->set("\"dark\"", "theme");
    const auto toDos = openToDoSync("mac-a");
    ASSERT_NE(toDos, nullptr);
    toDos->saveZone("todos");
    ASSERT_NE(openToDoSync("mac-b"), nullptr);
    DefaultsFile(config.path() / "velmo" / "defaults.json").setValue("theme", "dark");
    std::filesystem::create_directories(imageFolder);
    ASSERT_FALSE(prepareFeedbackSounds(data.path() / "VelmoFeedback").empty());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& other : c.others) killedWriterWriteFile(c.folder / other, "another's");
        // A writer of this computer still at work: its file is held, and stays.
        PrivateFileReplacement live = ReplacedFiles::ofFile(c.folder / c.liveTarget).replacement(c.liveTarget);
        const std::set<std::string> before = killedWriterNamesIn(c.folder);
        ASSERT_TRUE(killAtRename(c.write)) << "the writer was not killed at its rename";
        std::vector<std::string> left;
        for (const std::string& name : killedWriterNamesIn(c.folder)) {
            if (!before.contains(name)) left.push_back(name);
        }
        ASSERT_EQ(left.size(), 1u) << "the kill left its temporary file";

        c.start();

        const std::set<std::string> after = killedWriterNamesIn(c.folder);
        EXPECT_FALSE(after.contains(left.front())) << left.front() << " outlasted the start";
        EXPECT_TRUE(after.contains(live.temporaryPath().filename().string())) << "a live writer's file stays";
        for (const auto& other : c.others) EXPECT_TRUE(after.contains(other)) << other;
        live.commit("{}\n");
        EXPECT_TRUE(std::filesystem::exists(c.folder / c.liveTarget)) << "the live writer's replacement still lands";
        for (const auto& other : c.others) std::filesystem::remove(c.folder / other);
    }
}

}  // namespace
}  // namespace velmo
