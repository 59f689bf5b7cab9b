/*
 * Checks what a session on the practice mailbox replaces, keeps and lets go: rebuilds, the offline
 * switch, refused provider calls, scripted arrivals and the split from the accounts' database.
 * Ownership is tested with weak pointers, which show whether an old model, source, writer or
 * session is still held. Queued work moves only when a test runs the main loop, and the delay
 * before arrivals follows a virtual clock, so a test decides when each step happens.
 */
#include <gtest/gtest.h>

#include <asio/error.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/async/virtual_clock.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_engine.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/practice/synthetic_mail.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Sets no arrivals, so a session made from these options alone plays no script.
LaunchOptions practiceOptions(InboxScenario scenario = InboxScenario::small) {
    LaunchOptions options;
    options.scenario = scenario;
    options.keepsOffUserData = true;
    return options;
}

// Null when the session shows stored mail, which the tests also use as a check.
std::shared_ptr<SyntheticInboxSource> practiceOf(const AppSession& session) {
    return std::dynamic_pointer_cast<SyntheticInboxSource>(session.source.get());
}

TEST_F(AppSessionTest, TwoRebuildsCountTwoGenerationsAndLeaveOnlyTheNewModels) {
    const auto session = make(practiceOptions(InboxScenario::standard), environment(noStack()));
    // Start comes first because the task handles copied below exist once the model observes its
    // lists.
    session->model.get()->start();
    // Weak, so that the test itself does not keep the first objects alive.
    std::weak_ptr<InboxModel> firstModel = session->model.get();
    std::weak_ptr<InboxSource> firstSource = session->source.get();
    const std::vector<Task> firstTasks{*session->model.get()->listTask.get(), *session->model.get()->sidebarTask.get(),
                                       *session->model.get()->triageModel.failureTask};
    std::weak_ptr<AccountQuickSwitch> firstSwitch = session->quickSwitch.get();
    int told = 0;
    const Subscription generations = session->generation.subscribe([&] { ++told; });

    session->rebuildPractice(InboxScenario::small);
    // The second rebuild asks for the scenario already shown and must still count as a generation
    // of its own.
    session->rebuildPractice(InboxScenario::small);

    EXPECT_EQ(session->generation.get(), 2);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(session->scenario.get(), InboxScenario::small);
    EXPECT_FALSE(session->database.get().has_value());
    ASSERT_NE(practiceOf(*session), nullptr);
    EXPECT_TRUE(firstSwitch.expired());
    ASSERT_NE(session->quickSwitch.get(), nullptr);
    EXPECT_NE(session->composer.get(), nullptr);
    EXPECT_TRUE(session->model.get()->onSendAgain) << "the new model's hooks are installed";
    // The first models go as soon as the session lets go of them, and their observations end.
    EXPECT_TRUE(firstModel.expired());
    // The source may outlast its model until the ended observations have had their turn on the
    // loop, so its release is waited for and not checked at once.
    ASSERT_TRUE(main.runUntil(
        [&] {
            for (const Task& task : firstTasks) {
                if (!task.isFinished()) return false;
            }
            return firstSource.expired();
        },
        10s));
}

TEST_F(AppSessionTest, EachRebuildMakesThePaletteAgainOverItsNewModel) {
    const auto session = make(practiceOptions(), environment(noStack()));
    ASSERT_NE(session->palette.get(), nullptr);
    std::weak_ptr<CommandPaletteModel> firstPalette = session->palette.get();
    session->rebuildPractice(InboxScenario::small);
    EXPECT_TRUE(firstPalette.expired());
    ASSERT_NE(session->palette.get(), nullptr);

    // One "inbox" provider, the new model's.
    const auto commands = session->commandRegistry()->commands({});
    const auto fyi = std::find_if(commands.begin(), commands.end(),
                                  [](const PaletteCommand& command) { return command.id == "goTo.stack.fyi"; });
    ASSERT_NE(fyi, commands.end());
    // Had the first model's provider stayed registered, this id would be listed twice.
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const PaletteCommand& command) { return command.id == "goTo.stack.fyi"; }),
              1);
    // Running the command must move the new model; a command left from the old one would not
    // change this query.
    fyi->run();
    EXPECT_EQ(session->model.get()->query->destination, Destination::stack(StackKind::fyi));

    session->palette.get()->open();
    EXPECT_FALSE(session->palette.get()->allCommands().empty());
}

TEST_F(AppSessionTest, SetOfflineAnnouncesAChangeOnceAndTellsTheSourceEveryTime) {
    const auto session = make(practiceOptions(), environment(noStack()));
    const auto practice = practiceOf(*session);
    ASSERT_NE(practice, nullptr);
    int told = 0;
    const Subscription offline = session->isOffline.subscribe([&] { ++told; });

    session->setOffline(true);
    main.runUntilIdle();
    ASSERT_TRUE(main.runUntil([&] { return practice->isOffline(); }, 10s));
    // Behind the session's back the mailbox comes online; the same switch again reaches it.
    main.run(practice->setOffline(false));
    session->setOffline(true);
    ASSERT_TRUE(main.runUntil([&] { return practice->isOffline(); }, 10s));
    // The first switch turns false into true and is announced. The second finds true already
    // there, so the count stays at 1 although the mailbox was told again.
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(session->isOffline.get());
    EXPECT_TRUE(practice->engine()->provider()->isOffline());
}

TEST_F(AppSessionTest, ARefusedProviderCallFailsIntoTheFailureTrayOnlyOnThePracticeMailbox) {
    {
        LaunchOptions stored;
        stored.storePath = "stored.sqlite";
        stored.keepsOffUserData = true;
        // The stored session comes first, to show that the call does nothing there.
        const auto session = make(stored, environment(noStack()));
        ASSERT_TRUE(session->database.get().has_value());
        session->refuseNextProviderCall();  // stored mail has no simulated Gmail to refuse
        EXPECT_EQ(practiceOf(*session), nullptr);
    }

    const auto session = make(practiceOptions(), environment(noStack()));
    const auto practice = practiceOf(*session);
    ASSERT_NE(practice, nullptr);
    const auto& model = session->model.get();
    // Failures reach the tray through an observation that start sets going, so without it the wait
    // below would run out.
    model->start();
    const ThreadSummary thread = practice->mailbox().listSnapshot(ThreadQuery{}).sections.at(0).threads[0];

    // Armed before the action, because it is the next call that gets refused.
    session->refuseNextProviderCall();
    (void)main.run(practice->perform(ThreadAction::archive(), {thread.id}));
    ASSERT_TRUE(main.runUntil([&] { return !model->triageModel.failures.get().empty(); }, 10s));
    EXPECT_EQ(model->triageModel.failures.get().at(0).thread, thread.id);
    // The refused call is not recorded, so an empty list also shows that no second call followed
    // it.
    EXPECT_TRUE(practice->engine()->provider()->calls().empty()) << "the one call was refused";
}

TEST_F(AppSessionTest, ScenarioArrivalsPlayOneSecondAfterTheStartEvenWhenTheWaitIsCancelled) {
    VirtualClock clock(main.context());
    std::vector<std::string> played;
    // A session whose arrivals the test records, waiting through `sleep`.
    const auto launch = [&](std::optional<std::string> storePath, Sleep sleep) {
        LaunchOptions options = practiceOptions();
        options.arrivals = "mail";
        options.storePath = std::move(storePath);
        auto given = environment(noStack());
        given.playArrivals = [&played](std::string script) -> asio::awaitable<void> {
            played.push_back(std::move(script));
            co_return;
        };
        given.arrivalsSleep = std::move(sleep);
        // Cleared before the session is made, since a wait that breaks off at once can play while
        // the launch is still running the loop.
        played.clear();
        auto session = make(options, std::move(given));
        // The wait begins once the scripted mail's writer has started.
        if (!options.storePath) (void)main.runUntil([&] { return clock.sleeperCount() > 0 || !played.empty(); }, 10s);
        main.runUntilIdle();
        return session;
    };

    {
        const auto session = launch(std::nullopt, clock.sleep());
        // At 999 ms nothing may have played; the next millisecond completes the second and the
        // script runs once.
        clock.advance(999ms);
        EXPECT_TRUE(played.empty()) << "not before a second has passed";
        clock.advance(1ms);
        EXPECT_EQ(played, std::vector<std::string>{"mail"});
    }
    {
        // The sleep breaks off at once while the task around it is not cancelled, so the script
        // goes on.
        const auto session = launch(std::nullopt, [](Duration) -> asio::awaitable<void> {
            throw std::system_error(asio::error::operation_aborted);
            // Never reached, but it makes the lambda a coroutine, so the error is thrown when the
            // sleep is awaited and not when it is called.
            co_return;
        });
        EXPECT_EQ(played, std::vector<std::string>{"mail"}) << "a cancelled wait still plays";
    }
    {
        const auto session = launch("stored.sqlite", clock.sleep());
        // Goes well past the one-second delay, so an arrival that was merely late would show.
        clock.advance(2s);
        EXPECT_TRUE(played.empty()) << "stored mail has no practice mailbox to play into";
    }
}

TEST_F(AppSessionTest, AScenarioSessionThatEndsIsKeptByNothingOfItsStartAndPlaysNothing) {
    VirtualClock clock(main.context());
    std::vector<std::string> played;
    const auto launch = [&] {
        LaunchOptions options = practiceOptions();
        options.arrivals = "mail";
        auto given = environment(noStack());
        given.playArrivals = [&played](std::string script) -> asio::awaitable<void> {
            played.push_back(std::move(script));
            co_return;
        };
        // The session waits on the virtual clock, so the delay cannot pass while the test drops
        // it.
        given.arrivalsSleep = clock.sleep();
        return make(options, std::move(given));
    };

    // Dropped before its start ran: the start holds neither the session nor its writer.
    std::weak_ptr<AppSession> session;
    std::weak_ptr<SyntheticMail> writer;
    {
        const auto dropped = launch();
        session = dropped;
        writer = dropped->syntheticMail();
        ASSERT_FALSE(writer.expired());
    }
    // Checked before the loop runs again, so a start still queued would be caught holding the
    // session or its writer.
    EXPECT_TRUE(session.expired());
    EXPECT_TRUE(writer.expired());
    // Gives the queued start its turn after both objects have gone; it has to end quietly.
    main.runUntilIdle();

    // Dropped during the second before the arrivals: the wait ends and nothing plays.
    {
        const auto waiting = launch();
        session = waiting;
        writer = waiting->syntheticMail();
        // A sleeper on the clock shows that the session has reached the wait before its arrivals.
        ASSERT_TRUE(main.runUntil([&] { return clock.sleeperCount() > 0; }, 10s));
    }
    EXPECT_TRUE(session.expired());
    EXPECT_TRUE(writer.expired());
    // The cancelled wait needs a turn on the loop to unwind before the clock can show no sleepers.
    main.runUntilIdle();
    EXPECT_EQ(clock.sleeperCount(), 0u);
    clock.advance(2s);
    // Here the task itself was cancelled with its session, unlike the test above, where just the
    // wait broke off and the script still played.
    EXPECT_TRUE(played.empty());
}

TEST_F(AppSessionTest, ThePracticeMailboxNeverTakesTheAccountsDatabase) {
    // One stored account, which is the row counted at the end.
    const auto accounts = realStack(1, "");
    const auto session = make(LaunchOptions{}, environment(accounts));
    const Store accountsStore = accounts->mail()->store();
    ASSERT_TRUE(session->database.get().has_value()) << "the session starts on the stored mailbox";

    // A rebuild after the stored mailbox showed hands the engine the practice database alone.
    session->rebuildPractice(InboxScenario::small);
    const auto practice = practiceOf(*session);
    ASSERT_NE(practice, nullptr);
    // Awaits the engine the mailbox really built, so the comparison is about the database in use.
    const SyntheticEngine::Built built = main.run(practice->engine()->actionEngine());
    ASSERT_TRUE(session->store().has_value());
    EXPECT_TRUE(AppSession::sameDatabase(built.store, *session->store()));

    // Offered the accounts' database, the practice mailbox keeps its own and clears nothing there.
    const auto offered = session->makeSyntheticSource(InboxScenario::small, accountsStore);
    const SyntheticEngine::Built own = main.run(offered->engine()->actionEngine());
    EXPECT_FALSE(AppSession::sameDatabase(own.store, accountsStore));
    // Runs the overlay sync before counting, so a mailbox working on the accounts' database would
    // have had its chance to change it. The count must still be 1.
    main.run(offered->syncOverlay());
    EXPECT_EQ(sessionCount(accountsStore, "SELECT COUNT(*) FROM account"), 1);
}

}  // namespace
}  // namespace velmo
