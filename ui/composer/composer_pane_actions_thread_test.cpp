/*
 * Checks that an action performed on a second thread still reaches the composer on the main one.
 * The pane's io_context runs on its own thread while the test thread drives the manual main
 * executor, and the thread id seen when isOpening changes tells where the work ran.
 */
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "platform/async/manual_main_executor.hpp"
#include "ui/composer/composer_pane_actions.hpp"
#include "ui/sources/scripted_mail_composing_fixture.hpp"

namespace velmo {
namespace {

TEST(ComposerPaneActionsThread, APerformFromAnotherThreadReachesTheComposerOnItsMainExecutor) {
    ManualMainExecutor main;
    auto back = std::make_shared<ScriptedMailComposing>();
    auto model = ComposerModel::make({.composing = back,
                                      .calendar = *Calendar::gregorian("UTC"),
                                      .locale = *Locale::named("en_US"),
                                      .wait = [](ComposerModel::Date) -> asio::awaitable<void> { co_return; },
                                      .mainExecutor = main.executor()});
    std::optional<std::thread::id> openedOn;
    Subscription opening = model->isOpening.subscribe([&] {
        // Keeps only the first notification, so later changes cannot overwrite the thread being
        // checked.
        if (!openedOn) openedOn = std::this_thread::get_id();
    });
    auto actions = std::make_shared<ComposerPaneActions>(model);

    asio::io_context pane;
    // The lambda holds the actions object, which perform reads once it starts running.
    std::future<void> performed = asio::co_spawn(
        pane, [actions]() { return actions->perform(ThreadPaneAction::forward, ThreadID{"a1", "t1"}, "m1"); },
        asio::use_future);
    std::thread paneThread([&pane] { pane.run(); });

    // Main has to be pumped here: blocking on the future instead would deadlock, as perform waits
    // for work queued on this thread.
    EXPECT_TRUE(main.runUntil([&] { return performed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                              std::chrono::seconds(10)));
    paneThread.join();
    EXPECT_NO_THROW(performed.get());
    // An opening that was never seen leaves this empty, which also fails the comparison.
    EXPECT_EQ(openedOn, std::this_thread::get_id());
    // The perform ends without awaiting what open started, so the remaining main work runs before
    // the intents are compared.
    main.runUntilIdle();
    EXPECT_EQ(back->intents, std::vector<ComposeIntent>{ComposeIntent::forward(ThreadID{"a1", "t1"}, "m1")});

    model.reset();
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
