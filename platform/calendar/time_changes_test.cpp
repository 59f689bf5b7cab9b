#include "platform/calendar/time_changes.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

// The zone a test link names, as ICU would read it from the link's target.
Calendar linkedZoneCalendar(const std::filesystem::path& link) {
    std::error_code ignored;
    const std::string target = std::filesystem::read_symlink(link, ignored).string();
    const auto at = target.find("zoneinfo/");
    const std::string zone = at == std::string::npos ? "UTC" : target.substr(at + 9);
    return Calendar::gregorian(zone).value_or(*Calendar::gregorian("UTC"));
}

TEST(SystemTimeChanges, AZoneLinkReplacedByARenameBringsTheNewZone) {
    const TemporaryDirectory folder;
    const std::filesystem::path link = folder.path() / "localtime";
    std::filesystem::create_symlink("/usr/share/zoneinfo/Europe/Berlin", link);
    ManualMainExecutor main;
    SystemTimeChanges watched({.zoneLink = link, .calendar = [link] { return linkedZoneCalendar(link); }});
    auto changes = watched.changes();
    // Something else in the folder changes nothing.
    std::filesystem::create_directory(folder.path() / "unrelated");
    const std::filesystem::path replacement = folder.path() / "localtime.new";
    std::filesystem::create_symlink("/usr/share/zoneinfo/America/New_York", replacement);
    std::filesystem::rename(replacement, link);
    const std::optional<TimeChange> change = main.run(changes.next());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->kind, TimeChange::Kind::zone);
    EXPECT_EQ(change->calendar.timeZoneID(), "America/New_York");
}

// libfaketime's first clock call sets itself up with an allocation, and AddressSanitizer's
// allocator makes that call while it holds its own lock: such a program under faketime never
// starts. The test cases are compiled once for every pass, so the runtime is looked for in the
// process.
bool isAddressSanitized() { return dlsym(RTLD_DEFAULT, "__asan_init") != nullptr; }

// Run twice: here, and under faketime two seconds before a midnight, where the timer must end.
TEST(SystemTimeChanges, TheDayTurnsAtLocalMidnight) {
    if (std::getenv("VELMO_TIME_CHANGES_UNDER_FAKETIME") != nullptr) {
        ManualMainExecutor main;
        SystemTimeChanges watched;
        auto changes = watched.changes();
        const auto before = std::chrono::system_clock::now();
        const std::optional<TimeChange> change = main.run(changes.next());
        ASSERT_TRUE(change);
        EXPECT_EQ(change->kind, TimeChange::Kind::day);
        const auto now = std::chrono::system_clock::now();
        EXPECT_LT(now - before, std::chrono::seconds(10));
        EXPECT_EQ(change->calendar.components(now).hour, 0);
        EXPECT_EQ(change->calendar.components(now).day, 6);
        return;
    }
    if (isAddressSanitized()) GTEST_SKIP() << "AddressSanitizer's allocator deadlocks under faketime";
    if (std::system("command -v faketime > /dev/null") != 0) GTEST_SKIP() << "faketime is not installed";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A timer that never ends fails here within a minute rather than holding the shard.
    const std::string command =
        "TZ=Europe/Berlin VELMO_TIME_CHANGES_UNDER_FAKETIME=1 timeout 60 faketime -f '@2026-03-05 23:59:58' " +
        std::filesystem::read_symlink("/proc/self/exe").string() + " --gtest_filter=" + test->test_suite_name() + "." +
        test->name() + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run under faketime failed: " << command;
}

TEST(ScriptedTimeChanges, ReportsEachChangeWithItsCalendar) {
    ManualMainExecutor main;
    ScriptedTimeChanges scripted;
    auto changes = scripted.changes();
    scripted.passMidnight(*Calendar::gregorian("UTC"));
    scripted.changeZone(*Calendar::gregorian("Asia/Tokyo"));
    scripted.stepClock(*Calendar::gregorian("UTC"));
    const auto first = main.run(changes.next());
    const auto second = main.run(changes.next());
    const auto third = main.run(changes.next());
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->kind, TimeChange::Kind::day);
    EXPECT_EQ(second->kind, TimeChange::Kind::zone);
    EXPECT_EQ(second->calendar.timeZoneID(), "Asia/Tokyo");
    EXPECT_EQ(third->kind, TimeChange::Kind::clock);
}

}  // namespace
}  // namespace velmo
