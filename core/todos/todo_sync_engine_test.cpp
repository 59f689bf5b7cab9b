/*
 * Runs whole sync rounds between a real store and an in-memory cloud, which the engine reaches
 * through a wrapper whose hooks can throw or slip in a save. A test seeds rows with the fixture,
 * blocks on a round, then compares the returned Round with the pending marks, the stored rows and
 * the cloud's records. A second device taken from the same cloud stands in for changes made
 * elsewhere.
 */
#include "core/todos/todo_sync_engine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/todos/in_memory_todo_cloud.hpp"
#include "core/todos/todo_sync_fixture.hpp"

namespace velmo {
namespace {


// An in-memory device that can be made to fail, or to run work, at the start of a push or pull.
class FailingTodoCloud final : public TodoCloud {
public:
    explicit FailingTodoCloud(std::shared_ptr<TodoCloud> device) : device_(std::move(device)) {}

    // An unset hook is skipped, so without hooks the wrapper only forwards and counts pulls.
    std::function<void()> beforePush;
    // Awaited after the engine has read its outbox and before the records reach the cloud, the
    // window in which a local edit can overtake the version being sent.
    std::function<asio::awaitable<void>()> duringPush;
    std::function<void()> beforePull;
    int pulls = 0;

    asio::awaitable<void> push(std::vector<TodoSyncRecord> records) override {
        if (beforePush) beforePush();
        if (duringPush) co_await duringPush();
        co_await device_->push(std::move(records));
    }
    asio::awaitable<Pulled> pull() override {
        // Counted before the hook, so a pull that throws still counts and zero proves that none
        // was tried.
        ++pulls;
        if (beforePull) beforePull();
        co_return co_await device_->pull();
    }
    void advance(std::int64_t position) noexcept override { device_->advance(position); }

private:
    std::shared_ptr<TodoCloud> device_;
};

constexpr std::int64_t kEngineNow = 1'800'000'000'000;

class TodoSyncEngineTest : public TodoSyncStoreFixture {
protected:
    std::shared_ptr<InMemoryTodoCloud> cloud = InMemoryTodoCloud::make();
    std::shared_ptr<FailingTodoCloud> device = std::make_shared<FailingTodoCloud>(cloud->device());
    // Members are built in declaration order, so device must stay above engine, which copies the
    // pointer. The fixed clock makes the purge cut-off the same on each run.
    TodoSyncEngine engine{store, device, [] { return WallTime(std::chrono::milliseconds(kEngineNow)); },
                          AsyncRuntime::shared().workers()};

    TodoSyncEngine::Round sync() { return run(engine.sync()); }
    // A tombstone deleted 91 days before the engine's clock, with no mark.
    void saveOldTombstone() {
        Todo old = syncedTodo("old", 1000);
        // 91 days are 7,862,400,000 ms, more than a 32-bit int holds, hence the LL.
        old.deletedAt = Timestamp{kEngineNow - 91 * 86'400'000LL};
        save({old});
        // Without its mark the tombstone stays out of the outbox, so it cannot change the sent
        // counts the tests expect.
        write([](Connection& db) { db.execute("DELETE FROM todo_sync_pending WHERE id = 'old'"); });
    }
};

TEST_F(TodoSyncEngineTest, SendsTheOutboxInRoundsOfFourHundred) {
    std::vector<Todo> todos;
    // Each to-do gets its own id and stamp, t1000 at 1000 up to t1999 at 1999.
    for (int i = 0; i < 1000; ++i) todos.push_back(syncedTodo("t" + std::to_string(1000 + i), 1000 + i));
    save(todos);
    std::vector<std::int64_t> sent;
    // 1000 records at 400 a round take three rounds; the fourth finds the outbox empty and sends
    // 0.
    for (int round = 0; round < 4; ++round) sent.push_back(sync().sent);
    EXPECT_EQ(sent, (std::vector<std::int64_t>{400, 400, 200, 0}));
    EXPECT_EQ(cloud->records().size(), 1000u);
    EXPECT_EQ(count("SELECT count(*) FROM todo_sync_pending"), 0);
}

TEST_F(TodoSyncEngineTest, PullsWhatOtherDevicesChangedAndPurgesOldTombstones) {
    saveOldTombstone();
    auto other = cloud->device();
    run(other->push({TodoSyncRecord{.id = "t9", .title = "From the laptop", .createdAt = 1, .updatedAt = 2}}));
    const auto round = sync();
    // The purged tombstone is not listed in changedHere, which holds only what the merge brought
    // in.
    EXPECT_EQ(round, (TodoSyncEngine::Round{.sent = 0, .changedHere = {"t9"}, .isOffline = false}));
    EXPECT_EQ(stored("t9")->title, "From the laptop");
    EXPECT_EQ(stored("old"), std::nullopt);
    EXPECT_EQ(sync().changedHere, SyncedTodoIDs{});  // pulled once
}

TEST_F(TodoSyncEngineTest, APushThatCannotReachTheCloudIsAnOfflineRound) {
    save({syncedTodo("a", 1000)});
    saveOldTombstone();
    device->beforePush = [] { throw TodoSyncError::cloudUnavailable(); };
    EXPECT_EQ(sync(), (TodoSyncEngine::Round{.sent = 0, .changedHere = {}, .isOffline = true}));
    // The failed push jumps past the pull as well as the acknowledgement, which is why the mark
    // below is still there.
    EXPECT_EQ(device->pulls, 0);
    EXPECT_EQ(mark("a"), 1000);
    EXPECT_EQ(stored("old"), std::nullopt);  // purged all the same
}

TEST_F(TodoSyncEngineTest, APullThatCannotReachTheCloudKeepsWhatWasSent) {
    save({syncedTodo("a", 1000), syncedTodo("b", 1001), syncedTodo("c", 1002)});
    device->beforePull = [] { throw TodoSyncError::cloudUnavailable(); };
    // The acknowledgement comes before the pull, so the three marks are gone although the round
    // ends offline.
    EXPECT_EQ(sync(), (TodoSyncEngine::Round{.sent = 3, .changedHere = {}, .isOffline = true}));
    EXPECT_EQ(count("SELECT count(*) FROM todo_sync_pending"), 0);
}

TEST_F(TodoSyncEngineTest, OtherCloudFailuresAreThrownAndTheMarksKept) {
    save({syncedTodo("a", 1000)});
    saveOldTombstone();
    // A plain runtime_error does not count as an unreachable cloud, so the engine rethrows it
    // before it gets to the purge.
    device->beforePush = [] { throw std::runtime_error("the cloud refused the record"); };
    EXPECT_THROW((void)sync(), std::runtime_error);
    EXPECT_EQ(mark("a"), 1000);
    EXPECT_TRUE(stored("old"));  // no purge after a failure
}

TEST_F(TodoSyncEngineTest, ASaveDuringThePushIsSentNextRound) {
    save({syncedTodo("a", 1000)});
    bool saved = false;
    // A lambda coroutine reads its captures from the lambda object, which device->duringPush keeps
    // alive while the push is suspended.
    device->duringPush = [this, &saved]() -> asio::awaitable<void> {
        // The hook runs on both pushes; only the first may save, or the second round would make an
        // edit of its own.
        if (std::exchange(saved, true)) co_return;
        std::vector<Todo> edit{syncedTodo("a", 1000).retitled("Call Ann back", Timestamp{5000})};
        co_await saveTodos(store, std::move(edit));
    };
    EXPECT_EQ(sync().sent, 1);
    // The round acknowledged the version stamped 1000, which must not clear the mark of the newer
    // one stamped 5000.
    EXPECT_EQ(mark("a"), 5000);
    EXPECT_EQ(sync().sent, 1);
    EXPECT_EQ(cloud->records().at("a").title, "Call Ann back");
}

TEST_F(TodoSyncEngineTest, AMergeThatFailedGetsTheSameVersionsAgain) {
    write([](Connection& db) {
        // Makes the store refuse just t9, so the pull succeeds and the merge fails before the
        // position can advance.
        db.execute("CREATE TRIGGER refuse BEFORE INSERT ON todo WHEN NEW.id = 't9' BEGIN SELECT RAISE(ABORT, 'no'); END");
    });
    auto other = cloud->device();
    run(other->push({TodoSyncRecord{.id = "t9", .title = "From the laptop", .createdAt = 1, .updatedAt = 2}}));
    EXPECT_ANY_THROW((void)sync());
    write([](Connection& db) { db.execute("DROP TRIGGER refuse"); });
    // With the trigger gone the same t9 arrives again, which shows that the failed round left the
    // position alone.
    EXPECT_EQ(sync().changedHere, SyncedTodoIDs{"t9"});
}

}  // namespace
}  // namespace velmo
