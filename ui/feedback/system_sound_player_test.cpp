/*
 * Runs the player against the recording service, with a real blocking worker writing the files and
 * a main executor that the tests turn by hand. The tests start a preparation, turn the main loop
 * until it ends or reaches a certain point, and then read from the service which files were made
 * and played.
 */
#include "ui/feedback/system_sound_player.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Members are destroyed in reverse order, so the player goes first, the runtime goes before the
// main executor its work posts to, and the folder goes last.
struct SystemSoundPlayerFixture : ::testing::Test {
    TemporaryDirectory folder;
    ManualMainExecutor main;
    AsyncRuntime runtime{1, 1};
    std::shared_ptr<RecordingSoundService> service = std::make_shared<RecordingSoundService>();
    std::shared_ptr<SystemSoundPlayer> player =
        std::make_shared<SystemSoundPlayer>(folder.path() / "feedback", service, main.executor(), runtime.blocking());

    void prepared() {
        // A failed ASSERT here only leaves this helper; the calling test runs on.
        ASSERT_TRUE(main.runUntil([&] { return !player->isPreparing(); }, 10s));
    }
};

TEST_F(SystemSoundPlayerFixture, APlayBeforeTheSoundsExistStartsThemAndIsLost) {
    player->play(FeedbackMoment::archive);
    EXPECT_TRUE(player->isPreparing());
    player->play(FeedbackMoment::archive);  // no second preparation while one runs
    prepared();
    // Neither play was kept for later, though their sounds exist by now.
    EXPECT_TRUE(service->played().empty());
    EXPECT_EQ(service->made().size(), 36u);
}

TEST_F(SystemSoundPlayerFixture, RotatesThroughAMomentsVariants) {
    player->prepare();
    prepared();
    for (int i = 0; i < 4; ++i) player->play(FeedbackMoment::send);
    std::vector<std::string> names;
    for (const auto& file : service->played()) names.push_back(file.filename().string());
    // Three variants, so the fourth play wraps round to the first.
    EXPECT_EQ(names, (std::vector<std::string>{"send-0.wav", "send-1.wav", "send-2.wav", "send-0.wav"}));
    player->prepare();  // ready: nothing more
    EXPECT_FALSE(player->isPreparing());
}

// Each sound starts a media pipeline: one a main-loop turn, so no turn waits for them all.
TEST_F(SystemSoundPlayerFixture, MakesOneSoundAMainLoopTurn) {
    player->prepare();
    ASSERT_TRUE(main.runUntil([&] { return !service->made().empty(); }, 10s));
    EXPECT_EQ(service->made().size(), 1u);
    while (player->isPreparing()) {
        const auto before = service->made().size();
        // An Asio context that has stopped or run out of work returns 0 from run_one until it is
        // restarted, which would fail the next assertion.
        main.context().restart();
        ASSERT_EQ(main.context().run_one(), 1u);
        // At most one more, not exactly one: the last turn finds the queue empty and just ends the
        // preparation.
        EXPECT_LE(service->made().size(), before + 1);
    }
    EXPECT_EQ(service->made().size(), 36u);
}

TEST_F(SystemSoundPlayerFixture, MakesNoSoundUntilItsSettleLetsTheRegistrationGo) {
    // Declared before the player, whose settle hook writes to it by reference.
    std::function<void()> held;
    const auto settled = std::make_shared<SystemSoundPlayer>(
        folder.path() / "settled", service, main.executor(), runtime.blocking(),
        [&](std::function<void()> registration) { held = std::move(registration); });
    settled->prepare();
    ASSERT_TRUE(main.runUntil([&] { return static_cast<bool>(held); }, 10s));
    EXPECT_TRUE(service->made().empty());
    // A registration held back still counts as preparing, so another prepare would not start a
    // second one.
    EXPECT_TRUE(settled->isPreparing());
    held();
    ASSERT_TRUE(main.runUntil([&] { return !settled->isPreparing(); }, 10s));
    EXPECT_EQ(service->made().size(), 36u);
}

TEST_F(SystemSoundPlayerFixture, SkipsSoundsThatCannotBeMadeAndRetriesAPreparationThatGaveNothing) {
    service->refuse("undo-1.wav");
    player->prepare();
    prepared();
    for (int i = 0; i < 3; ++i) player->play(FeedbackMoment::undo);
    std::vector<std::string> names;
    for (const auto& file : service->played()) names.push_back(file.filename().string());
    // With undo-1 refused the moment has two handles, and the third play is back at the first.
    EXPECT_EQ(names, (std::vector<std::string>{"undo-0.wav", "undo-2.wav", "undo-0.wav"}));

    // A folder that cannot be had yields nothing; the next play prepares again.
    std::filesystem::create_directory(folder.path() / "elsewhere");
    std::filesystem::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "link");
    const auto refused =
        std::make_shared<SystemSoundPlayer>(folder.path() / "link", service, main.executor(), runtime.blocking());
    refused->play(FeedbackMoment::archive);
    ASSERT_TRUE(main.runUntil([&] { return !refused->isPreparing(); }, 10s));
    refused->play(FeedbackMoment::archive);
    // Preparing again shows that the first attempt left no moment registered, since prepare
    // returns early once there is one.
    EXPECT_TRUE(refused->isPreparing());
    ASSERT_TRUE(main.runUntil([&] { return !refused->isPreparing(); }, 10s));
}

}  // namespace
}  // namespace velmo
