/*
 * Opens stores on a temporary file or in memory and checks what they promise their callers:
 * migrations applied once and in order, writes that take effect whole or not at all, and streams
 * that report commits. The migration tests prepare a file through a bare DatabasePool and
 * Migrator, then let Store finish the work. The stream tests run their waiting side on a loop
 * driven by the test itself, so that a signal that has not come can be told from one that has.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/store/store.hpp"
#include "core/store/store_migrations.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/database_pool.hpp"
#include "platform/sqlite/migrator.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

// The expected list comes from the migrations themselves, so a new one changes only the count and
// the last name checked in the first test.
std::vector<std::string> migrationNames() {
    std::vector<std::string> names;
    for (const auto& migration : storeMigrations()) names.push_back(migration.name);
    return names;
}

std::vector<std::string> appliedNames(Store& store) {
    return store.readSync([](Connection& db) { return Migrator::appliedNames(db); });
}

class StoreTest : public ::testing::Test {
protected:
    std::string path() const { return directory.file("mail.sqlite").string(); }
    // Blocks the test's thread until the work is done and passes on what it throws, so a write
    // made through it is committed or has failed by the next line.
    template <class T>
    T run(asio::awaitable<T> work) {
        return blockOn(runtime.workers(), std::move(work));
    }

    // Destroyed after the runtime, as members go in reverse order, so the folder is still there
    // while the runtime winds down.
    TemporaryDirectory directory;
    AsyncRuntime runtime{2, 8};
};

TEST_F(StoreTest, ANewFileGetsEveryMigrationAndReopeningAppliesNothing) {
    // The list's size and the number in the last name differ (38 and 040), so the number in a name
    // is not its position.
    ASSERT_EQ(storeMigrations().size(), 38u);
    EXPECT_EQ(storeMigrations().front().name, "001_initial_schema");
    EXPECT_EQ(storeMigrations().back().name, "040_action_wait");
    {
        Store store(path(), runtime);
        EXPECT_EQ(appliedNames(store), migrationNames());
    }
    Store reopened(path(), runtime);
    // A migration recorded a second time would make this list longer than the expected one.
    EXPECT_EQ(appliedNames(reopened), migrationNames());
}

TEST_F(StoreTest, ADatabaseAtTheFourteenthMigrationGetsTheRemainingSix) {
    {
        DatabasePool pool(path(), {"Test", 5}, runtime);
        // A bare pool is used because opening a Store would apply the whole list. The file stops
        // after the first 14 entries, which leaves the other 24 of the 38 to the opening below.
        Migrator(std::vector<Migration>(storeMigrations().begin(), storeMigrations().begin() + 14)).migrate(pool);
    }
    Store store(path(), runtime);
    EXPECT_EQ(appliedNames(store), migrationNames());
}

TEST_F(StoreTest, AFailingMigrationFailsTheOpenAndKeepsTheEarlierOnes) {
    const auto& all = storeMigrations();
    {
        DatabasePool pool(path(), {"Test", 5}, runtime);
        Migrator(std::vector<Migration>(all.begin(), all.begin() + 4)).migrate(pool);
        // An object that the fifth migration creates is already there.
        Migrator(std::vector<Migration>{{"stray", all[4].sql}}).migrate(pool);
    }
    // The fifth migration's SQL has run, but under the name "stray", so the opening counts it as
    // not applied, runs it again and meets objects that already exist.
    EXPECT_THROW(Store(path(), runtime), SqliteError);
    // Read through a bare pool, since opening a Store would run into the same failing migration
    // again.
    DatabasePool pool(path(), {"Test", 5}, runtime);
    auto applied = pool.readSync([](Connection& db) { return Migrator::appliedNames(db); });
    const auto names = migrationNames();
    std::vector<std::string> expected(names.begin(), names.begin() + 4);
    expected.push_back("stray");
    EXPECT_EQ(applied, expected);
}

TEST_F(StoreTest, AFailedWriteLeavesNoneOfItsRows) {
    Store store(path(), runtime);
    EXPECT_THROW(run(store.write([](Connection& db) {
                     // The insert succeeds before the throw, so only a rollback can explain the
                     // count of 0 below.
                     db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')");
                     throw std::runtime_error("later step failed");
                 })),
                 std::runtime_error);
    EXPECT_EQ(store.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM account"); }), 0);
}

TEST_F(StoreTest, InMemoryStoresShareNothing) {
    auto first = Store::inMemory(runtime);
    run(first.write([](Connection& db) { db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')"); }));
    // Opened while the first store is alive and holds a row: a memory database shared between the
    // two would give a count of 1 here.
    auto second = Store::inMemory(runtime);
    EXPECT_EQ(second.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM account"); }), 0);
    EXPECT_EQ(first.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM account"); }), 1);
    EXPECT_EQ(appliedNames(second), migrationNames());
}

TEST_F(StoreTest, ObservingTheSidebarTablesDeliversTheFirstValueAtOnceThenOnlyChanges) {
    Store store(path(), runtime);
    std::function<std::vector<std::string>(Connection&)> fetch = [](Connection& db) {
        return db.fetchAll("SELECT email FROM account ORDER BY email", {}, [](const Row& row) { return row.text(0); });
    };
    auto stream = store.observe({"account", "label", "thread", "thread_label", "space", "thread_space"}, std::move(fetch));
    // There is no account yet, so the first value is an empty list, delivered without any commit
    // to prompt it.
    EXPECT_EQ(run(stream.next()), std::vector<std::string>{});
    run(store.write([](Connection& db) { db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')"); }));
    EXPECT_EQ(run(stream.next()), std::vector<std::string>{"ann@example.com"});
    // A watched table changes, the result does not: nothing is delivered for it, so the next
    // value is the one after it. The two commits may be fetched once or twice.
    run(store.write([](Connection& db) { db.execute("UPDATE account SET email = email"); }));
    run(store.write([](Connection& db) { db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a2', 'bo@example.com', 'idle')"); }));
    EXPECT_EQ(run(stream.next()), (std::vector<std::string>{"ann@example.com", "bo@example.com"}));
}

// A commit that touches a table of the notifications, and what a row of it takes.
struct ChangeCase {
    const char* table;
    const char* sql;
};
// The order matters, as later rows use ids that earlier ones insert: the thread_label row joins
// thread 't' to label 'L1'. Account 'a' itself comes from SetUp.
constexpr ChangeCase kWatchedChanges[] = {
    {"account", "INSERT INTO account (id, email, sync_state) VALUES ('b', 'bo@example.com', 'idle')"},
    {"thread", "INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, "
               "has_attachment) VALUES ('a', 't', 1, 1, 1, 1, 'mustSee', 0)"},
    {"message", "INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES ('a', 'm', 't', 1, 'missing')"},
    {"label", "INSERT INTO label (account_id, id, name, type) VALUES ('a', 'L1', 'Work', 'user')"},
    {"thread_label", "INSERT INTO thread_label (account_id, thread_id, label_id) VALUES ('a', 't', 'L1')"},
};
const std::vector<std::string> kWatchedTables = {"account", "thread", "message", "label", "thread_label"};

class StoreChangesTest : public StoreTest {
protected:
    void SetUp() override { commit("INSERT INTO account (id, email, sync_state) VALUES ('a', 'ann@example.com', 'idle')"); }
    void commit(const std::string& sql) {
        run(store.write([&sql](Connection& db) { db.execute(sql); }));
    }
    // Waits on the test's own loop, so that the test can see whether a signal is pending.
    struct Waiter {
        // Two levels tell three states apart: an empty outer optional means that next() has not
        // returned, an empty inner one that the stream has ended, and a filled inner one that a
        // signal came.
        std::optional<std::optional<std::monostate>> signal;
    };
    // Running the loop until idle takes the task as far as it can go, so a signal that was already
    // pending is in the waiter on return. The stream is held by reference and has to outlive the
    // wait.
    std::shared_ptr<Waiter> wait(AsyncStream<std::monostate>& stream) {
        auto waiter = std::make_shared<Waiter>();
        tasks.push_back(Task::spawn(main.executor(), [&stream, waiter]() -> asio::awaitable<void> {
            waiter->signal.emplace(co_await stream.next());
        }));
        main.runUntilIdle();
        return waiter;
    }
    // Commits happen on other threads, so the signal may need a moment; after ten seconds without
    // it the answer is false instead of a test that hangs.
    bool arrives(const std::shared_ptr<Waiter>& waiter) {
        return main.runUntil([&waiter] { return waiter->signal.has_value(); }, std::chrono::seconds(10));
    }
    // A waiter may still be pending here, such as one that expected no signal, so the tasks are
    // cancelled before the loop is run to its end.
    void TearDown() override {
        for (Task& task : tasks) task.cancel();
        main.runUntilNoWork();
    }

    Store store{path(), runtime};
    ManualMainExecutor main;
    std::vector<Task> tasks;
};

TEST_F(StoreChangesTest, EachCommitToAWatchedTableSignalsAndOtherTablesWakeNothing) {
    auto stream = store.changes(kWatchedTables);
    auto first = wait(stream);
    commit("INSERT INTO message_body (account_id, message_id, text) VALUES ('a', 'm', 'Hello')");
    commit("INSERT INTO pending_action (id, account_id, kind, created_at, state) VALUES ('p', 'a', 'archive', 1, 'queued')");
    main.runUntilIdle();
    EXPECT_FALSE(first->signal.has_value());
    for (const ChangeCase& change : kWatchedChanges) {
        SCOPED_TRACE(change.table);
        // Compares pointers, not text, which holds for the first entry because the loop walks that
        // same array by reference. That entry takes over the waiter left pending by the two
        // unwatched commits; the others start their own.
        auto waiter = change.table == kWatchedChanges[0].table ? first : wait(stream);
        commit(change.sql);
        ASSERT_TRUE(arrives(waiter));
        EXPECT_EQ(*waiter->signal, std::optional<std::monostate>(std::monostate{}));
    }
    // Commits the consumer has not taken yet fold into one signal.
    commit("UPDATE thread SET is_unread = 0");
    commit("UPDATE thread SET is_unread = 1");
    auto folded = wait(stream);
    EXPECT_TRUE(folded->signal.has_value());
    // If the two updates had left a signal each, the second would show up here at once.
    auto none = wait(stream);
    EXPECT_FALSE(none->signal.has_value());
}

TEST_F(StoreChangesTest, AnObservationThatFailsEndsTheStream) {
    auto stream = store.changes({"thread", "no_such_table"});
    auto waiter = wait(stream);
    ASSERT_TRUE(arrives(waiter));
    // The failure reaches the consumer as the end of the stream, not as an exception from next().
    EXPECT_EQ(*waiter->signal, std::nullopt);
}

TEST_F(StoreChangesTest, DroppingTheStreamStopsTheObservation) {
    // The observation owns the writer while it lasts; so does the stream's check of its tables,
    // until that read is done.
    const long before = store.writer().use_count();
    {
        auto stream = store.changes(kWatchedTables);
        // Waits for the count to settle, since the table check may hold a further reference for a
        // while. Only the difference from the earlier count matters.
        ASSERT_TRUE(main.runUntil([&] { return store.writer().use_count() == before + 1; }, std::chrono::seconds(10)));
    }
    // Checked without turning the loop, so the stream's destructor itself has to release the
    // writer.
    EXPECT_EQ(store.writer().use_count(), before);
}

}  // namespace
}  // namespace velmo
