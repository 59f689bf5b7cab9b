/*
 * Builds whole sessions on a main executor that the tests pump by hand, then checks which
 * notifications each kind of run gets, what a new arrival posts, and where an action or navigation
 * from a notification ends up. The fixture supplies an environment with scripted presenters and a
 * temporary folder for recordings. A test makes a session from launch options, hands it to `kept`,
 * and looks at its presenters, storage, database or log. Session work is asynchronous, so the
 * tests wait for a condition, up to 20 seconds, where a result needs further turns. Notifications
 * have to be stopped while the executor still exists, which the fixture's destructor sees to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/dictation/on_device_help.hpp"
#include "core/notifications/defaults_notification_storage.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/store/draft_kind.hpp"
#include "core/notifications/synthetic_arrival.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/accounts/fake_accounts.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/notifications/recording_notification_presenter.hpp"
#include "ui/notifications/synthetic_session_storage.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/practice/synthetic_engine.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/session/notification_action_relay.hpp"
#include "ui/session/session_notification_control.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(NotificationActionRelay, RunsPerformThenOnPerformAndNothingWithoutThem) {
    ManualMainExecutor main;
    NotificationActionRelay relay;
    // Neither handler is set yet, so both awaitables must run to their end with nothing to call.
    main.run(relay.archive({"a1", "t1"}));
    main.run(relay.markRead({"a1", "t1"}));

    std::vector<std::string> calls;
    // Both handlers append to the one `calls` list, so their order relative to each other can be
    // checked, while `who` is copied into each closure. The coroutine reads its captures through
    // the closure and not from its own frame, so the closure has to stay alive until the coroutine
    // ends.
    auto note = [&calls](std::string who) {
        return [&calls, who](ThreadAction action, ThreadID thread) -> asio::awaitable<void> {
            calls.push_back(who + " " + std::string(action.menuTitle()) + " " + thread.accountID + "/" + thread.threadID);
            co_return;
        };
    };
    relay.setPerform(note("perform"));
    relay.setOnPerform(note("observe"));
    main.run(relay.archive({"a1", "t1"}));
    main.run(relay.markRead({"a2", "t9"}));
    // For each action the performer comes before the observer, and the first action finishes
    // before the second begins. The second action uses other ids, which shows that the thread
    // passed on is the one asked for.
    EXPECT_EQ(calls, (std::vector<std::string>{"perform Archive a1/t1", "observe Archive a1/t1",
                                               "perform Mark as Read a2/t9", "observe Mark as Read a2/t9"}));
}

// Keeps what a session needs or leaves behind until the test ends: its recording folder, its
// presenters and the session itself.
struct AppSessionNotificationsTest : AppSessionTest {
    TemporaryDirectory records;
    // In the order they were made, so `back()` belongs to the session made last, provided that
    // session used the scripted factory. A recording run adds none.
    std::vector<std::shared_ptr<ScriptedNotificationPresenter>> desktopPresenters;

    // Stops only the notifications a session holds at the end. A test whose session swaps them
    // midway must stop the earlier ones itself.
    ~AppSessionNotificationsTest() override {
        // The loops end before the main executor does.
        for (const auto& session : sessions) {
            // Null for a run without notifications, such as one started on a given database.
            if (const auto& shown = session->notifications.get()) main.run(shown->stop());
        }
        // Drops the fixture's references while the presenters, the folder and the base fixture's
        // executor are still there.
        sessions.clear();
    }

    // A desktop whose presenter is scripted and remembered.
    AppSession::Environment desktop(std::shared_ptr<AccountsController> accounts) {
        AppSession::Environment made = environment(std::move(accounts));
        // The closure holds the fixture's `this`, so no session may call it after the fixture is
        // gone. It ignores the defaults and the respond callback; tests act through the session
        // instead.
        made.notificationDesktop.makePresenter = [this](std::shared_ptr<UserDefaults>,
                                                        AppSession::NotificationDesktop::Respond) {
            desktopPresenters.push_back(std::make_shared<ScriptedNotificationPresenter>());
            return std::static_pointer_cast<NotificationPresenting>(desktopPresenters.back());
        };
        // The same folder that `recorded()` reads from.
        made.notificationDesktop.recordFolder = records.path();
        return made;
    }
    // Shares ownership with the fixture and returns the same pointer. The destructor stops only
    // sessions that went through here.
    std::shared_ptr<AppSession> kept(std::shared_ptr<AppSession> session) {
        sessions.push_back(session);
        return session;
    }
    // Gives an empty string while the log does not exist yet, so it can be polled before the
    // recorder has written anything.
    [[nodiscard]] std::string recorded() const {
        std::ifstream in(records.path() / std::string(RecordingNotificationPresenter::kLogName));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::shared_ptr<AppSession>> sessions;
};

// Names only a scenario, with no fake account and no database, which puts the session on the
// practice mailbox.
LaunchOptions practiceRun() {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    return options;
}

// Each block makes its own session, and all of them stay alive together until the fixture goes.
// The casts look behind the storage and presenter interfaces, since the concrete type is what
// tells the kinds of run apart.
TEST_F(AppSessionNotificationsTest, EachKindOfRunGetsItsNotifications) {
    const auto accounts = realStack(1, kSessionClientID);
    {
        // The user's accounts' database: the desktop's presenter, settings in the defaults.
        const auto session = kept(make(LaunchOptions{}, desktop(accounts)));
        const auto& shown = session->notifications.get();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->presenter(), desktopPresenters.back());
        EXPECT_NE(std::dynamic_pointer_cast<DefaultsNotificationStorage>(shown->storage()), nullptr);
    }
    {
        // A settings fixture keeps them in memory.
        LaunchOptions options;
        options.settingsFixture = SettingsFixture::filled;
        const auto session = kept(make(options, desktop(accounts)));
        ASSERT_NE(session->notifications.get(), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<InMemoryNotificationStorage>(session->notifications.get()->storage()),
                  nullptr);
    }
    {
        // The practice mailbox: the settings and answer in the defaults, the ledger in memory.
        const auto session = kept(make(practiceRun(), desktop(noStack())));
        ASSERT_NE(session->notifications.get(), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<SyntheticSessionStorage>(session->notifications.get()->storage()), nullptr);
    }
    {
        // A database given at launch has no notifications.
        const auto session = kept(make(storeRun("given.sqlite", 3), desktop(noStack())));
        // Shows that the database did open, so the missing notifications below are not just the
        // result of a failed start.
        ASSERT_TRUE(session->database.get().has_value());
        EXPECT_EQ(session->notifications.get(), nullptr);
    }
    {
        // Nor a practice mailbox without its database.
        AppSession::Environment given = desktop(noStack());
        // The opener throws, and making the session must still succeed, only without
        // notifications.
        given.openPracticeStore = []() -> Store { throw std::runtime_error("no practice database"); };
        const auto session = kept(make(practiceRun(), std::move(given)));
        EXPECT_EQ(session->notifications.get(), nullptr);
    }
    {
        // Recording replaces the desktop's presenter, practice or stored mail.
        LaunchOptions options = practiceRun();
        options.recordsNotifications = true;
        // The cast alone would not show whether the desktop's factory was called as well; an
        // unchanged count does.
        const std::size_t madeBefore = desktopPresenters.size();
        const auto session = kept(make(options, desktop(noStack())));
        ASSERT_NE(session->notifications.get(), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<RecordingNotificationPresenter>(session->notifications.get()->presenter()),
                  nullptr);
        EXPECT_EQ(desktopPresenters.size(), madeBefore);
    }
}

// This computer has no on-device model: the help stores nothing and the engine never waits for it.
TEST_F(AppSessionNotificationsTest, APracticeArrivalIsPostedWithoutSummaries) {
    const auto session = kept(make(practiceRun(), desktop(noStack())));
    const auto& shown = session->notifications.get();
    ASSERT_NE(shown, nullptr);
    const std::shared_ptr<OnDeviceHelp>& help = shown->onDeviceHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->availability().isAvailable());
    // Availability and the switch are separate: the switch reads on even though the model cannot
    // run here.
    EXPECT_TRUE(main.run(help->currentSettings()).isEnabled) << "the switch is the user's";
    // The cast reaches the practice mailbox's own engine and, through it, the store that the rest
    // of the test writes to.
    const auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get());
    ASSERT_NE(practice, nullptr);
    Store practiceStore = main.run(practice->engine()->actionEngine()).store;
    // New mail arrives for an account of the practice database.
    auto addAccount = [](Connection& db) {
        // `OR IGNORE` keeps the write from failing if a row with the same key is already there.
        db.execute("INSERT OR IGNORE INTO account (id, email, sync_state) VALUES ('practice', 'you@example.com', 'idle')");
    };
    main.run(practiceStore.write(addAccount));
    const auto presenter = desktopPresenters.back();
    // A badge means that at least one pass has finished.
    ASSERT_TRUE(main.runUntil([&] { return presenter->badge().has_value(); }, 20s));

    // Every pass ends with the badge. The pass that first sees the account sets its floor at its
    // own time, so the mail arrives after it. A loaded run's first pass may already have seen the
    // account and then no other comes by itself: a write after the insert asks for one that
    // surely starts after it.
    const auto passes = [&] {
        const auto calls = presenter->calls();
        return std::count_if(calls.begin(), calls.end(), [](const ScriptedNotificationPresenter::Call& call) {
            return std::holds_alternative<ScriptedNotificationPresenter::BadgeSet>(call);
        });
    };
    const auto before = passes();
    // Sets the same value the insert gave. It is the write that asks for another pass, not a
    // change of state.
    main.run(practiceStore.write(
        [](Connection& db) { db.execute("UPDATE account SET sync_state = 'idle' WHERE id = 'practice'"); }));
    ASSERT_TRUE(main.runUntil([&] { return passes() > before; }, 20s));
    // One minute ahead, in milliseconds: a clock at 1,000,000 gives 1,060,000, clearly after the
    // floor set by the passes already counted.
    const Timestamp later{Timestamp::fromDate(std::chrono::system_clock::now()).milliseconds + 60'000};
    const std::vector<ThreadRef> arrived = main.run(SyntheticArrival::arrive(1, practiceStore, later));
    ASSERT_EQ(arrived.size(), 1u);
    // Must match the identifier the engine builds: account "a1" and thread "t1" give
    // "thread/a1/t1".
    const std::string identifier = "thread/" + arrived[0].accountID + "/" + arrived[0].threadID;
    // Searches every batch applied so far, because the wanted post need not be in the latest one.
    // Operations of other kinds make `get_if` return null and are skipped.
    const auto posted = [&] {
        for (const auto& operations : presenter->applied()) {
            for (const NotificationOperation& operation : operations) {
                const auto* post = std::get_if<NotificationOperation::Post>(&operation.value);
                if (post && post->post.identifier == identifier) return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(main.runUntil(posted, 20s));
    const auto summaries = [&practiceStore] {
        return practiceStore.readSync([](Connection& db) {
            // A query without a value becomes -1, so it fails the comparison with 0 and cannot
            // pass for an empty table.
            return db.fetchInt64("SELECT COUNT(*) FROM thread_summary").value_or(-1);
        });
    };
    EXPECT_EQ(summaries(), 0);
}

// The counterpart is the practice arrival test, where the same run without this option reads the
// switch as on.
TEST_F(AppSessionNotificationsTest, TheOnDeviceSwitchStaysInMemoryAndOffWhenTheRunSaysSo) {
    LaunchOptions options = practiceRun();
    options.disablesOnDeviceHelp = true;
    const auto session = kept(make(options, desktop(noStack())));
    const auto& shown = session->notifications.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(main.run(shown->onDeviceHelp()->currentSettings()).isEnabled);
}

TEST_F(AppSessionNotificationsTest, ARunOffTheUsersDataWritesNoNotificationSettingsToTheDefaults) {
    LaunchOptions options = practiceRun();
    options.keepsOffUserData = true;
    AppSession::Environment given = desktop(noStack());
    // The test keeps its own handle on the defaults so that it can look into them after the
    // session has used them.
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    given.defaults = defaults;
    const auto session = kept(make(options, std::move(given)));
    ASSERT_NE(session->notifications.get(), nullptr);
    NotificationSettings changed;
    changed.showsContent = false;
    main.run(session->notificationControl()->apply(changed));
    // Reading the change back proves that it was accepted. Without this check, the missing key
    // below could also mean that the change was dropped.
    EXPECT_EQ(main.run(session->notificationControl()->settings()), changed);
    EXPECT_FALSE(defaults->value(std::string(DefaultsNotificationStorage::settingsKey)).has_value());
}

// First uses a control with no engine behind it, then one whose session replaces its engine while
// running.
TEST_F(AppSessionNotificationsTest, TheControlAnswersDefaultsUntilAttachedThenFollowsTheNewEngine) {
    SessionNotificationControl control(main.executor());
    EXPECT_EQ(main.run(control.settings()), NotificationSettings{});
    EXPECT_EQ(main.run(control.authorization()), NotificationAuthorization::undetermined());
    EXPECT_FALSE(main.run(control.requestAuthorization()));
    // With nothing attached, both calls still have to finish, although neither has an engine to
    // pass the request to.
    main.run(control.apply(NotificationSettings{.isEnabled = false}));
    main.run(control.openSystemSettings());

    // A fake-account run starts on the practice mailbox and adopts the fake accounts' database.
    LaunchOptions options;
    options.fakeAccount = "two";
    options.keepsOffUserData = true;
    const auto session = kept(make(options, desktop(fakeStack("two"))));
    // A copy of the shared pointer, so the practice notifications outlive their replacement and
    // can be compared and stopped later.
    const auto practice = session->notifications.get();
    ASSERT_NE(practice, nullptr);
    // Generation 1 is the sign that the session has moved from the practice mailbox to the
    // accounts' database.
    ASSERT_TRUE(main.runUntil([&] { return session->generation.get() == 1; }, 20s));
    const auto stored = session->notifications.get();
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, practice);
    NotificationSettings quiet;
    // The value has to differ from what the practice engine holds, or the last two checks could
    // not tell the engines apart.
    quiet.playsSound = true;
    main.run(session->notificationControl()->apply(quiet));
    EXPECT_EQ(main.run(stored->engine()->currentSettings()), quiet);
    EXPECT_NE(main.run(practice->engine()->currentSettings()), quiet);
    // The session no longer holds these notifications, so the fixture's destructor would not stop
    // them.
    main.run(practice->stop());
}

// Follows one archive through the list, the undo notice, the fake account's report and the
// recorder's log.
TEST_F(AppSessionNotificationsTest, AnArchiveFromANotificationLeavesTheListWithUndoAndReachesGmailOnce) {
    const auto accounts = fakeStack("two");
    LaunchOptions options;
    options.fakeAccount = "two";
    options.keepsOffUserData = true;
    options.recordsNotifications = true;
    const auto session = kept(make(options, desktop(accounts)));
    ASSERT_TRUE(main.runUntil([&] { return session->generation.get() == 1; }, 20s));
    const auto model = session->model.get();
    model->start();
    ASSERT_TRUE(main.runUntil([&] { return model->layout.get().threadCount() > 0; }, 20s));
    const auto before = model->layout.get().threadCount();
    // Copied out of the layout, because the archive removes this row and later checks still need
    // its ids.
    const ThreadSummary first = *model->layout.get().thread(*model->layout.get().firstThreadRow());

    main.run(session->notificationRelay()->archive({first.id.accountID, first.id.threadID}));
    // The local change is in the store at once; the list follows its next snapshot.
    EXPECT_TRUE(main.runUntil([&] { return model->layout.get().threadCount() == before - 1; }, 20s));
    ASSERT_TRUE(model->triageModel.undoNotice.get().has_value());
    EXPECT_EQ(model->triageModel.undoNotice.get()->title, "Archived");
    const auto archives = [&] {
        int count = 0;
        for (const std::string& line : accounts->fake()->reportLines()) {
            // A report line for thread "t1" contains "modify:t1:+[]-[INBOX]": no label added,
            // INBOX removed.
            if (line.find("modify:" + first.id.threadID + ":+[]-[INBOX]") != std::string::npos) ++count;
        }
        return count;
    };
    EXPECT_TRUE(main.runUntil([&] { return archives() >= 1; }, 20s));
    // The wait above ends at the first request. Running until idle gives a repeated one the chance
    // to appear before the exact count.
    main.runUntilIdle();
    EXPECT_EQ(archives(), 1);
    // The recorder writes its file on its own turn, which a loaded run may not have reached yet.
    const std::string line = "action from a notification: Archive " + first.id.threadID + "\n";
    EXPECT_TRUE(main.runUntil([&] { return recorded().find(line) != std::string::npos; }, 20s)) << recorded();
}

TEST_F(AppSessionNotificationsTest, NavigationClosesThePaletteAndAReplyStartsInThePane) {
    const auto accounts = fakeStack("two");
    LaunchOptions options;
    options.fakeAccount = "two";
    options.keepsOffUserData = true;
    const auto session = kept(make(options, desktop(accounts)));
    ASSERT_TRUE(main.runUntil([&] { return session->generation.get() == 1; }, 20s));
    const auto model = session->model.get();
    model->start();
    ASSERT_TRUE(main.runUntil([&] { return model->layout.get().threadCount() > 0; }, 20s));
    const ThreadSummary first = *model->layout.get().thread(*model->layout.get().firstThreadRow());
    // Opened first, so that there is something for the navigation to close.
    session->palette.get()->open();
    ASSERT_TRUE(session->palette.get()->isOpen.get());

    // The executor does not run between this call and the palette check, so the palette has to be
    // closed before `navigate` returns. The thread and its reply come later and are waited for.
    session->navigate(NotificationNavigation{NotificationNavigation::Thread{{first.id.accountID, first.id.threadID}, true}});
    EXPECT_FALSE(session->palette.get()->isOpen.get());
    ASSERT_TRUE(main.runUntil([&] { return model->openThread.get() && model->openThread.get()->id == first.id; }, 20s));
    const auto& composer = session->composer.get();
    ASSERT_TRUE(main.runUntil([&] { return composer->session.get().has_value(); }, 20s));
    EXPECT_EQ(composer->session.get()->draft.kind, DraftKind::reply);
}

}  // namespace
}  // namespace velmo
