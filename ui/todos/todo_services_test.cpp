/*
 * Runs the to-do services against a recording scheduler, with the fixture's store, list and
 * steppable time standing in for the real surroundings. `startTodoSync` begins a round; the round
 * asks for the notification settings and then hands the scheduler one plan, which the tests read
 * back from `applied`. Because work advances on the `main` executor, a test either waits with
 * `reaches` or steps `main` and `time` by hand before it checks anything. The later tests pass in
 * a cloud sync factory and follow changes to and from an in-memory database.
 */
#include "ui/todos/todo_services.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/todos/in_memory_todo_cloud.hpp"
#include "ui/todos/todo_list_model_fixture.hpp"

#include "core/todos/cloud_todo_sync.hpp"
#include "platform/cloud/in_memory_cloud_database.hpp"
#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

// A scheduler that keeps each plan it is handed, with a verdict and waiting ids set by the test.
class PlanKeepingScheduler final : public TodoReminderScheduling {
public:
    // The arguments of one `apply` call kept together, so a test can check a whole plan and count
    // plans by the size of `applied`.
    struct Applied {
        std::vector<TodoReminder> schedule;
        std::vector<std::string> cancel;
        std::vector<std::string> withdraw;
        bool playsSound = false;
    };
    asio::awaitable<bool> isAuthorized() override { co_return authorized; }
    asio::awaitable<std::set<std::string>> pendingIdentifiers() override { co_return pending; }
    asio::awaitable<std::set<std::string>> deliveredIdentifiers() override { co_return delivered; }
    asio::awaitable<void> apply(std::vector<TodoReminder> schedule, std::vector<std::string> cancel,
                                std::vector<std::string> withdraw, bool playsSound) override {
        // Only the record grows: `pending` and `delivered` stay as the test set them, so a later
        // round is shown the same waiting ids again even after a plan cancelled them.
        applied.push_back({std::move(schedule), std::move(cancel), std::move(withdraw), playsSound});
        co_return;
    }
    bool authorized = true;
    std::set<std::string> pending;
    std::set<std::string> delivered;
    std::vector<Applied> applied;
};

class TodoServicesTest : public TodoListFixture {
protected:
    // The services' callbacks capture this fixture and they run on its executor, so the test's
    // reference to them is dropped before the base class takes its own parts down.
    void TearDown() override {
        services.reset();
        TodoListFixture::TearDown();
    }
    using MakeCloudSync = std::function<std::shared_ptr<CloudTodoSync>(Store, std::function<void()>)>;
    // The callbacks read `settings`, `settingsWait` and `time` when a round calls them, so a test
    // may still change these after the services are made. Without a factory argument,
    // `makeCloudSync` is an empty function.
    std::shared_ptr<TodoServices> makeServices(bool syncsInMemory = false, MakeCloudSync makeCloudSync = {}) {
        return TodoServices::make({.scheduler = scheduler,
                                   .settings = [this]() -> asio::awaitable<NotificationSettings> {
                                       // Counted before the wait, so a count of zero proves that a
                                       // round ended without getting as far as the settings.
                                       ++settingsAsked;
                                       // A positive wait suspends the round at this point until
                                       // the test advances `time`, which is how a test holds a
                                       // round open; zero passes straight through.
                                       if (settingsWait > Duration::zero()) co_await sleep(settingsWait);
                                       co_return settings;
                                   },
                                   .main = main.executor(),
                                   .clock = [this] { return time.now(); },
                                   .calendar = todoFixtureUTC(),
                                   .locale = *Locale::named("en_US"),
                                   .syncsInMemory = syncsInMemory,
                                   .makeCloudSync = std::move(makeCloudSync)});
    }
    // The cloud-database sync over `database`, on this fixture's executor, sending and rescanning
    // only when the test asks.
    std::shared_ptr<CloudTodoSync> cloudSync(Store opened, std::function<void()> onRemoteChange,
                                             std::shared_ptr<CloudDatabase> database) {
        // Every call gets new in-memory defaults, so nothing one sync keeps there carries over to
        // the next. Engine and tasks share `main`, so stepping that one executor drives both.
        return CloudTodoSync::make({.store = std::move(opened),
                                    .defaults = std::make_shared<InMemoryUserDefaults>(),
                                    .database = std::move(database),
                                    .clock = [this] { return time.now(); },
                                    .onRemoteChange = std::move(onRemoteChange),
                                    .engine = main.executor(),
                                    .tasks = main.executor(),
                                    .sleep = systemSleep(),
                                    .sendDelay = std::chrono::hours(1),
                                    .rescanInterval = std::chrono::hours(1)});
    }

    // Shared by all services a test makes, so plans from several of them would land in the same
    // `applied` list.
    std::shared_ptr<PlanKeepingScheduler> scheduler = std::make_shared<PlanKeepingScheduler>();
    NotificationSettings settings{};
    Duration settingsWait{};
    int settingsAsked = 0;
    std::shared_ptr<TodoServices> services;
};

TEST_F(TodoServicesTest, ARoundPlansTheListsDueToDosAndHandsThePlanOn) {
    Todo due = fixtureTodo("a", 1, TodoDay{2026, 3, 12});
    // Minutes count from midnight: 570 is 9 * 60 + 30, which the reminder's body below shows as
    // 9:30.
    due.dueMinute = 570;
    save({due, fixtureTodo("undated", 1)});
    scheduler->pending = {"todo/gone", "thread/x/t"};
    settings.playsSound = true;
    list = makeList();
    list->startObserving();
    // The list must have loaded both to-dos before the first round, or that round could plan from
    // an empty book.
    ASSERT_TRUE(reaches([&] { return list->book->open.size() == 2; }));
    services = makeServices();
    services->startTodoSync(list, store);
    ASSERT_TRUE(reaches([&] { return !scheduler->applied.empty() && !services->isRoundRunning(); }));
    // A reference into the vector: the next plan pushed may move the elements, so `plan` must not
    // be read after the edit below.
    const auto& plan = scheduler->applied.back();
    ASSERT_EQ(plan.schedule.size(), 1u);
    EXPECT_EQ(plan.schedule[0].id, "todo/a");
    EXPECT_EQ(plan.schedule[0].body, "Tomorrow 9:30\u202FAM");
    EXPECT_EQ(plan.cancel, std::vector<std::string>{"todo/gone"});
    EXPECT_TRUE(plan.playsSound);

    // An edit of the list asks for the next round through the list's change hook.
    const std::size_t before = scheduler->applied.size();
    list->toggleDone("a");
    ASSERT_TRUE(reaches([&] { return scheduler->applied.size() > before && !services->isRoundRunning(); }));
    // With "a" done, the only to-do left open has no date, so nothing remains to remind of.
    EXPECT_TRUE(scheduler->applied.back().schedule.empty());
}

TEST_F(TodoServicesTest, RequestsDuringARoundGiveExactlyOneMore) {
    list = makeList();
    services = makeServices();
    // Set before the start, so that the first round is still held at the settings when the three
    // requests arrive.
    settingsWait = std::chrono::seconds(1);
    services->startTodoSync(list, store);
    main.runUntilIdle();
    ASSERT_TRUE(services->isRoundRunning());
    EXPECT_EQ(services->roundsBegun(), 1u);
    services->requestSyncRound();
    services->requestSyncRound();
    services->requestSyncRound();
    // The first round's wait ends and its plan is applied; the owed round then begins and stops at
    // its own one-second wait. That gives one plan but two rounds begun, and the second plan needs
    // another second.
    time.advance(std::chrono::seconds(1));
    main.runUntilIdle();
    EXPECT_EQ(scheduler->applied.size(), 1u);
    EXPECT_EQ(services->roundsBegun(), 2u) << "the owed round starts as the first ends";
    time.advance(std::chrono::seconds(1));
    main.runUntilIdle();
    EXPECT_EQ(scheduler->applied.size(), 2u);
    EXPECT_EQ(services->roundsBegun(), 2u);
    EXPECT_FALSE(services->isRoundRunning());
    services->requestSyncRound();
    // Checked without running the executor in between, so the request itself has to mark the round
    // as running.
    EXPECT_TRUE(services->isRoundRunning()) << "with none running a request starts one at once";
}

TEST_F(TodoServicesTest, WithoutPermissionNothingIsWantedButThePlanStillCancelsAndWithdraws) {
    Todo due = fixtureTodo("a", 1, TodoDay{2026, 3, 12});
    due.dueMinute = 570;
    save({due});
    scheduler->authorized = false;
    // This id matches a to-do that is open and due, so it would be kept if reminders were allowed;
    // the missing permission alone makes it one to cancel.
    scheduler->pending = {"todo/a"};
    scheduler->delivered = {"todo/old"};
    list = makeList();
    list->startObserving();
    ASSERT_TRUE(reaches([&] { return list->book->open.size() == 1; }));
    services = makeServices();
    services->startTodoSync(list, store);
    ASSERT_TRUE(reaches([&] { return !scheduler->applied.empty() && !services->isRoundRunning(); }));
    EXPECT_TRUE(scheduler->applied.back().schedule.empty());
    EXPECT_EQ(scheduler->applied.back().cancel, std::vector<std::string>{"todo/a"});
    EXPECT_EQ(scheduler->applied.back().withdraw, std::vector<std::string>{"todo/old"});
}

TEST_F(TodoServicesTest, AListThatWentEndsTheRoundBeforeTheReminders) {
    list = makeList();
    services = makeServices();
    services->startTodoSync(list, store);
    // The start has already counted a round, but `main` has not run yet. Dropping the list here
    // passes only if the services do not keep it alive themselves.
    list.reset();
    main.runUntilIdle();
    EXPECT_EQ(services->roundsBegun(), 1u);
    EXPECT_TRUE(scheduler->applied.empty());
    EXPECT_EQ(settingsAsked, 0);
}

TEST_F(TodoServicesTest, AScriptedRunSyncsWithTheInMemoryCloudAtTheStartOfEachRound) {
    save({fixtureTodo("a", 1)});
    list = makeList();
    services = makeServices(true);
    services->startTodoSync(list, store);
    const auto cloud = services->memoryCloud();
    ASSERT_TRUE(cloud);
    // The record reaches the cloud during the round, so waiting for the round's end as well makes
    // the plan count below settled.
    ASSERT_TRUE(reaches([&] { return cloud->records().contains("a") && !services->isRoundRunning(); }));
    EXPECT_EQ(scheduler->applied.size(), 1u);

    services->startTodoSync(list, store);
    // `cloud` still holds the first one, so its address cannot be reused and differing pointers do
    // mean a different cloud.
    EXPECT_NE(services->memoryCloud(), cloud) << "a new start makes a new cloud";
    EXPECT_FALSE(makeServices()->memoryCloud()) << "outside scripted runs no cloud is reached";
}

TEST_F(TodoServicesTest, OutsideScriptedRunsTheCloudSyncIsMadeStartedAndToldOfChangesBothWays) {
    save({fixtureTodo("a", 1)});
    list = makeList();
    const auto cloud = std::make_shared<InMemoryCloudDatabase>("here");
    int made = 0;
    const auto factory = [&](Store opened, std::function<void()> onRemoteChange) {
        // Captured by reference, so the copies of the factory handed to both services below count
        // into the same variable.
        ++made;
        return cloudSync(std::move(opened), std::move(onRemoteChange), cloud);
    };
    const auto withFactory = [&](bool scripted) { return makeServices(scripted, factory); };
    services = withFactory(false);
    services->startTodoSync(list, store);
    ASSERT_TRUE(services->cloudSync());
    EXPECT_FALSE(services->memoryCloud());
    const auto engine = services->cloudSync()->engine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->pendingZoneSaves(), std::vector<std::string>{"Todos"});
    // The single change is to-do "a". With a send delay of an hour it stays queued, so the test
    // can see it here.
    ASSERT_TRUE(reaches([&] { return engine->pendingRecordZoneChanges().size() == 1 && !services->isRoundRunning(); }));

    // What another computer sends asks for a round here.
    const auto rounds = services->roundsBegun();
    const auto other = cloud->device("there");
    // This side's zone save is still only pending, so the other device creates the zone before it
    // writes a record into it.
    other->saveZone("Todos");
    CloudRecord record{.type = "Todo", .name = "b", .zone = "Todos", .tag = {}, .fields = {}};
    CloudTodoSync::fill(record, TodoSyncRecord::from(fixtureTodo("b", 5)));
    (void)other->modify("Todos", {record}, {});
    // Fetched by hand, since the next rescan is an hour away; the arriving record is what must
    // trigger the extra round.
    main.run(engine->fetchChanges());
    ASSERT_TRUE(reaches([&] { return services->roundsBegun() > rounds && !services->isRoundRunning(); }));

    auto scripted = withFactory(true);
    scripted->startTodoSync(list, store);
    EXPECT_FALSE(scripted->cloudSync());
    EXPECT_EQ(made, 1) << "a scripted run never opens the cloud database";
}

// The sync folder changes while the run goes on: the cloud sync of the last folder gives way to
// one over the new folder's database, on the same store, and to none once sync is stopped.
TEST_F(TodoServicesTest, AFolderChosenLaterTakesOverTheCloudSyncOnTheSameStore) {
    save({fixtureTodo("a", 1)});
    list = makeList();
    std::shared_ptr<InMemoryCloudDatabase> chosen;
    // The factory reads `chosen` anew on each call, so assigning it and calling `followSyncFolder`
    // stands for picking a folder. A null database gives no sync.
    services = makeServices(false, [&](Store opened, std::function<void()> onRemoteChange) -> std::shared_ptr<CloudTodoSync> {
        if (!chosen) return nullptr;
        return cloudSync(std::move(opened), std::move(onRemoteChange), chosen);
    });
    services->startTodoSync(list, store);
    EXPECT_FALSE(services->cloudSync());

    // Holding the previous sync keeps its address taken, so the comparison in the loop cannot
    // mistake a new object for the old one.
    std::shared_ptr<CloudTodoSync> last;
    for (const char* device : {"first", "second"}) {
        SCOPED_TRACE(device);
        chosen = std::make_shared<InMemoryCloudDatabase>(device);
        services->followSyncFolder();
        ASSERT_TRUE(services->cloudSync());
        EXPECT_NE(services->cloudSync(), last);
        last = services->cloudSync();
        const auto engine = last->engine();
        ASSERT_TRUE(engine);
        // The store's to-do is on its way to the new folder.
        ASSERT_TRUE(reaches([&] { return engine->pendingRecordZoneChanges().size() == 1 && !services->isRoundRunning(); }));
    }
    // Clearing the variable does not end the running sync, which has its own reference to the
    // database; only the call below asks the factory again.
    chosen.reset();
    services->followSyncFolder();
    EXPECT_FALSE(services->cloudSync());
}

}  // namespace
}  // namespace velmo
