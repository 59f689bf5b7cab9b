/*
 * Drives the scripted model against a scripted account manager on a hand-run executor and a
 * virtual clock, so a sign-in can be held midway and inspected without real waiting.
 */
#include "ui/settings/scripted_settings_model.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/accounts/scripted_account_manager.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(ScriptedSettingsModel, ASignInMarksItsAccountBusyAndNotesHowItEnded) {
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    const auto manager = std::make_shared<ScriptedAccountManager>();
    manager->gate = [sleep = clock.sleep()] { return sleep(1s); };
    ScriptedSettingsModel settings(manager);

    Task::spawn(main.executor(), [&]() -> asio::awaitable<void> { co_await settings.reauthorize("1"); });
    // Runs the sign-in up to the gate, where it waits for the clock with its account marked busy.
    main.runUntilIdle();
    EXPECT_EQ(settings.busyAccount().get(), "1");
    // No second sign-in while one runs.
    Task::spawn(main.executor(), [&]() -> asio::awaitable<void> { co_await settings.reauthorize("2"); });
    main.runUntilIdle();
    // Set while the first sign-in is still held, so that it ends with this error once the clock
    // moves on.
    manager->error = std::make_exception_ptr(std::runtime_error("refused"));
    clock.advance(1s);
    main.runUntilIdle();
    // The call for "2" was turned away by the model and did not reach the manager.
    EXPECT_EQ(manager->signIns, std::vector<std::string>{"1"});
    EXPECT_EQ(settings.busyAccount().get(), std::nullopt);
    EXPECT_EQ(settings.failure, ScriptedSettingsModel::FailureKind::signIn);

    manager->error = nullptr;
    manager->gate = nullptr;
    // With the gate gone this finishes without moving the clock. Its success clears the signIn
    // failure, and its getting through shows that the busy mark was released.
    main.run(settings.reauthorize("2"));
    EXPECT_EQ(settings.failure, std::nullopt);

    // Without the capability nothing is asked.
    settings.accountCapabilities().set(AccountCapabilities::none());
    // The model's guard asks the manager, so changing the observable above would not stop the call
    // on its own.
    manager->granted = AccountCapabilities::none();
    main.run(settings.addAccount());
    EXPECT_EQ(manager->adds, 0);
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
