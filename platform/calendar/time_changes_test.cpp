#include "platform/calendar/time_changes.hpp"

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

// The child's exit status when its faked clock had passed midnight before the timer was set: that
// timer waits for the next midnight, so the run says so rather than waiting a day.
constexpr int kArmedPastMidnight = 3;

// Run twice: here, and under faketime a lead before a midnight, where the timer must end. The faked
// clock starts with the child process, so a start slower than the lead (a sanitized program on two
// busy cores takes seconds) arms the timer for the midnight after; such a run is tried again with
// a longer lead.
TEST(SystemTimeChanges, TheDayTurnsAtLocalMidnight) {
    if (std::getenv("VELMO_TIME_CHANGES_UNDER_FAKETIME") != nullptr) {
        ManualMainExecutor main;
        SystemTimeChanges watched;
        auto changes = watched.changes();
        const auto before = std::chrono::system_clock::now();
        if (Calendar::current().components(before).day != 5) std::_Exit(kArmedPastMidnight);
        const std::optional<TimeChange> change = main.run(changes.next());
        ASSERT_TRUE(change);
        EXPECT_EQ(change->kind, TimeChange::Kind::day);
        const auto now = std::chrono::system_clock::now();
        EXPECT_LT(now - before, std::chrono::seconds(40));
        EXPECT_EQ(change->calendar.components(now).hour, 0);
        EXPECT_EQ(change->calendar.components(now).day, 6);
        return;
    }
    if (std::system("command -v faketime > /dev/null") != 0) GTEST_SKIP() << "faketime is not installed";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    int status = 0;
    std::string command;
    for (const char* start : {"23:59:58", "23:59:50", "23:59:30"}) {
        // The shard's own choice of cases would leave the child this case in one shard only, and
        // none in the others. A sanitizer's allocator reads the clock under its own lock when it
        // maps a fresh region, which a library's constructor can ask for before libfaketime's has
        // run; libfaketime's first call then allocates and waits for that lock forever. The reading
        // serves only the return of memory to the system, which the child goes without. A timer
        // that never ends fails within a minute rather than holding the shard.
        command = "env -u VELMO_SHARD -u VELMO_TEST_PART -u VELMO_SHARD_TIMEOUT TZ=Europe/Berlin "
                  "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1\" "
                  "TSAN_OPTIONS=\"${TSAN_OPTIONS:+$TSAN_OPTIONS:}allocator_release_to_os_interval_ms=-1\" "
                  "VELMO_TIME_CHANGES_UNDER_FAKETIME=1 timeout 60 faketime -f '@2026-03-05 " +
                  std::string(start) + "' " + std::filesystem::read_symlink("/proc/self/exe").string() +
                  " --gtest_filter=" + test->test_suite_name() + "." + test->name() + " > /dev/null 2>&1";
        status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != kArmedPastMidnight) break;
    }
    ASSERT_TRUE(WIFEXITED(status)) << command;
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
