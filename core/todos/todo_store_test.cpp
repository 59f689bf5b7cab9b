/*
 * Runs the to-do store operations against a real database, once in memory and once in a file, and
 * checks rows, send marks and the book read from them. The fixture turns the coroutines into
 * blocking calls, so a test reads as plain steps: save, sometimes change rows with raw SQL as a
 * sync would, then read back. Most cases turn on stamps, because a saved version must be stamped
 * after the one it replaces and its mark must carry that same stamp. The last test follows the
 * observed book through a series of writes.
 */
#include "core/todos/todo_store.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

enum class TodoStoreKind { memory, file };

// The update stamp equals the creation stamp, so a first save is expected to leave `created` as
// the mark.
Todo storedTodo(std::string id, std::int64_t created, std::optional<std::string> title = std::nullopt) {
    return Todo{.id = std::move(id), .title = std::move(title), .createdAt = Timestamp{created},
                .updatedAt = Timestamp{created}};
}

// Has no title of its own, so what an entry shows must come from the thread's subject or from the
// kept one.
Todo linkedStoredTodo(std::string id, std::int64_t created, std::string accountEmail, std::string threadID) {
    Todo todo = storedTodo(std::move(id), created);
    todo.accountEmail = std::move(accountEmail);
    todo.threadID = std::move(threadID);
    todo.subjectLocal = "Kept subject";
    return todo;
}

Todo storedStep(std::string id, std::string parent, double key, std::int64_t created) {
    Todo step = storedTodo(std::move(id), created, "step");
    step.parentID = std::move(parent);
    step.sortKey = key;
    return step;
}

std::vector<std::string> entryIDs(const std::vector<TodoEntry>& entries) {
    std::vector<std::string> ids;
    for (const TodoEntry& entry : entries) ids.push_back(entry.todo.id);
    return ids;
}

using TodoIDs = std::vector<std::string>;

// Made before the store and removed after it, so a file store closes inside its folder.
struct TodoStoreFolder {
    TemporaryDirectory directory;
};

// Bases are built left to right and destroyed in reverse, so the folder must stay listed before
// `StoreFixture`. As a member of this class it would be removed while the fixture's store was
// still open.
class TodoStoreTest : private TodoStoreFolder,
                      public StoreFixture,
                      public ::testing::WithParamInterface<TodoStoreKind> {
protected:
    TodoStoreTest() {
        // The swap comes before the account is added, so that "a1" lands in the store under test.
        if (GetParam() == TodoStoreKind::file) store = Store(directory.file("mail.sqlite").string());
        addAccount("a1", "ann@example.com");
    }

    template <class T>
    T run(asio::awaitable<T> work) {
        // Waits for the coroutine and lets its exception out here, which the failed save test
        // depends on.
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }
    void save(std::vector<Todo> todos) { run(saveTodos(store, std::move(todos))); }
    TodoBook book(std::int64_t doneLimit = TodoBook::doneLimit) { return run(todoBook(store, doneLimit)); }
    std::optional<Todo> stored(std::string id) { return run(todo(store, std::move(id))); }
    // The stamp waiting to be sent for the to-do, or none when it has no mark.
    std::optional<std::int64_t> mark(const std::string& id) {
        return read([&](Connection& db) {
            return db.fetchInt64("SELECT updated_at FROM todo_sync_pending WHERE id = :id", {{":id", id}});
        });
    }
    std::int64_t count(const char* sql) {
        // A query without a value gives -1, which no row count can equal.
        return read([&](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }
    // Participants go in as raw text, so a test can store JSON that does not parse.
    void addThread(const std::string& accountID, const std::string& threadID, std::optional<std::string> subject,
                   std::optional<std::string> participants, bool unread = false) {
        write([&](Connection& db) {
            db.execute(R"sql(INSERT INTO thread (account_id, id, subject, participants, last_date, message_count,
                             is_unread, in_inbox, stack, has_attachment)
                         VALUES (:account, :id, :subject, :participants, 1, 1, :unread, 1, 'fyi', 0))sql",
                       {{":account", accountID}, {":id", threadID}, {":subject", subject},
                        {":participants", participants}, {":unread", unread}});
        });
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, TodoStoreTest, ::testing::Values(TodoStoreKind::memory, TodoStoreKind::file),
                         [](const auto& info) { return info.param == TodoStoreKind::memory ? "memory" : "file"; });

TEST_P(TodoStoreTest, ReadsBackEveryFieldOfASavedToDo) {
    // Sets completion and deletion together, an address with capitals and a note with outer
    // spaces, so any tidying on the way in or out would show.
    const Todo full{.id = "t1", .title = "Call", .accountEmail = "Ann@Example.com", .threadID = "th1",
                    .subjectLocal = "Re: call", .dueDay = TodoDay{2026, 3, 5}, .dueMinute = 870,
                    .createdAt = Timestamp{10}, .completedAt = Timestamp{20}, .updatedAt = Timestamp{30},
                    .deletedAt = Timestamp{40}, .note = " a note ", .parentID = "p", .sortKey = 2.5};
    const Todo bare = storedTodo("t2", 5);
    save({full, bare});
    EXPECT_EQ(stored("t1"), full);
    EXPECT_EQ(stored("t2"), bare);
    EXPECT_EQ(stored("none"), std::nullopt);
    // Looks at the column itself: a day is stored as text with month and day padded to two digits.
    EXPECT_EQ(read([](Connection& db) { return db.fetchText("SELECT due_day FROM todo WHERE id = 't1'"); }),
              "2026-03-05");
}

TEST_P(TodoStoreTest, ReadsAStoredDueTimeAsTheRecordDoes) {
    save({storedTodo("t1", 1), storedTodo("t2", 1)});
    // Raw SQL makes states that the helpers above do not: a minute without a day, and a day stored
    // as an integer.
    write([](Connection& db) {
        db.execute("UPDATE todo SET due_minute = 900 WHERE id = 't1'");
        db.execute("UPDATE todo SET due_day = 20260305, due_minute = 60 WHERE id = 't2'");
    });
    EXPECT_EQ(stored("t1")->dueMinute, 900);
    // The stray minute is still read into its field, but without a day it gives no due time.
    EXPECT_EQ(stored("t1")->when(), TodoWhen::none());
    EXPECT_EQ(stored("t2")->dueDay, std::nullopt) << "an integer is no day";
    EXPECT_EQ(stored("t2")->when(), TodoWhen::none());
}

TEST_P(TodoStoreTest, SavingTwiceKeepsOneRowAndOneMarkWithTheLastStamp) {
    const Todo first = storedTodo("t1", 100, "Draft");
    save({first});
    EXPECT_EQ(mark("t1"), 100);
    // The edit's clock reads 50, behind the version's own 100, so the new stamp is 101 and not 50.
    const Todo later = first.retitled("Final", Timestamp{50});
    save({later});
    EXPECT_EQ(stored("t1"), later);
    EXPECT_EQ(mark("t1"), 101);
    // One list may hold the same to-do twice. The versions are written in list order, so the one
    // stamped 700 replaces the one stamped 500 in both the row and the mark.
    save({later.completed(Timestamp{500}), later.completed(Timestamp{700})});
    EXPECT_EQ(count("SELECT COUNT(*) FROM todo"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM todo_sync_pending"), 1);
    EXPECT_EQ(mark("t1"), 700);
    EXPECT_EQ(stored("t1")->completedAt, Timestamp{700});
}

TEST_P(TodoStoreTest, AnEditOfAVersionSyncReplacedIsStampedAfterIt) {
    const Todo base = storedTodo("t1", 100, "Draft");
    save({base});
    // As a merge writes another device's newer version.
    write([](Connection& db) { db.execute("UPDATE todo SET title = 'From the laptop', updated_at = 900"); });
    // The edit is stamped 200 but the row stands at 900, so it is saved as 901. Only the stamp
    // moves; the completion time stays 200.
    save({base.completed(Timestamp{200})});  // made from the version before the merge
    EXPECT_EQ(stored("t1")->updatedAt, Timestamp{901});
    EXPECT_EQ(stored("t1")->completedAt, Timestamp{200});
    EXPECT_EQ(mark("t1"), 901);

    // An equal stamp with different content is also moved on, here from 901 to 902, since two
    // versions under one stamp would be a tie to settle.
    Todo sameStamp = *stored("t1");
    sameStamp.title = "Mine";
    save({sameStamp});
    EXPECT_EQ(stored("t1")->updatedAt, Timestamp{902});

    const Todo current = *stored("t1");
    save({current});  // the stored version itself keeps its stamp
    EXPECT_EQ(stored("t1"), current);
    EXPECT_EQ(mark("t1"), 902);
}

TEST_P(TodoStoreTest, AnEmptySaveWritesNothing) {
    std::atomic<int> commits{0};
    const auto registration = store.writer()->observers().add([&commits](const auto&) { ++commits; });
    // An empty list opens no transaction, so the commit observers are not called.
    save({});
    EXPECT_EQ(commits.load(), 0);
    save({storedTodo("t1", 1)});
    // Shows that the counter does work, and that the row and its mark arrive in a single commit.
    EXPECT_EQ(commits.load(), 1);
}

TEST_P(TodoStoreTest, AFailedSaveLeavesNoRowOrMarkOfTheList) {
    save({storedTodo("kept", 1, "Before")});
    write([](Connection& db) {
        // Makes the insert of "second" fail in the middle of a list, after one row has been
        // written and before another is reached.
        db.execute(R"sql(CREATE TRIGGER refuse_second BEFORE INSERT ON todo WHEN NEW.id = 'second'
                         BEGIN SELECT RAISE(ABORT, 'refused'); END)sql");
    });
    Todo kept = storedTodo("kept", 1, "After");
    kept.updatedAt = Timestamp{9};
    // "first" is already inserted when the trigger aborts, so the counts of 1 below prove that it
    // was rolled back together with its mark.
    EXPECT_THROW(save({storedTodo("first", 1), storedTodo("second", 1), kept}), SqliteError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM todo"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM todo_sync_pending"), 1);
    EXPECT_EQ(stored("kept")->title, "Before");
    EXPECT_EQ(mark("kept"), 1);
}

TEST_P(TodoStoreTest, TombstonesLiveStepsStampedAfterTheirOwnStamps) {
    const std::int64_t t = 10'000;
    // Its stamp, 10,005, lies ahead of the deletion time of 10,000, as after an edit from a device
    // whose clock runs fast.
    Todo ahead = storedStep("ahead", "p", 1, 1);
    ahead.updatedAt = Timestamp{t + 5};
    Todo older = storedStep("older", "p", 2, 1).completed(Timestamp{50});
    Todo gone = storedStep("gone", "p", 3, 1).deleted(Timestamp{60});
    save({storedTodo("p", 1), ahead, older, gone, storedStep("other", "q", 1, 1)});
    // Removes the marks of the save above, so any mark found below was made by `tombstoneSteps`.
    write([](Connection& db) { db.execute("DELETE FROM todo_sync_pending"); });

    const TodoIDs ids = write([&](Connection& db) { return tombstoneSteps(db, "p", Timestamp{t}); });
    // Compared as sets because the query for live steps names no order.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), (std::set<std::string>{"ahead", "older"}));
    // The stamp must pass the step's own, so 10,005 becomes 10,006 while `deletedAt` stays at
    // 10,000. The older step, stamped 50, simply takes 10,000.
    EXPECT_EQ(stored("ahead")->updatedAt, Timestamp{t + 6});
    EXPECT_EQ(stored("ahead")->deletedAt, Timestamp{t});
    EXPECT_EQ(stored("older")->updatedAt, Timestamp{t});
    EXPECT_EQ(stored("older")->completedAt, Timestamp{50}) << "a done step stays done";
    EXPECT_EQ(mark("ahead"), t + 6);
    EXPECT_EQ(mark("older"), t);
    EXPECT_EQ(mark("gone"), std::nullopt);
    // A step deleted earlier keeps its first deletion time and is not marked again.
    EXPECT_EQ(stored("gone"), gone);
    EXPECT_EQ(stored("other")->deletedAt, std::nullopt);
}

TEST_P(TodoStoreTest, TombstoningAStepAtTheLargestStampKeepsThatStamp) {
    Todo step = storedStep("s", "p", 1, 1);
    // No stamp follows the largest one, so the rule must hold it there and not overflow. It is
    // applied twice on this path, once in `tombstoneSteps` and again in `saveTodos`, where the
    // stored stamp is equal and the row differs.
    step.updatedAt = Timestamp{std::numeric_limits<std::int64_t>::max()};
    save({step});
    write([](Connection& db) { (void)tombstoneSteps(db, "p", Timestamp{5}); });
    EXPECT_EQ(stored("s")->updatedAt, step.updatedAt);
    EXPECT_EQ(stored("s")->deletedAt, Timestamp{5});
}

TEST_P(TodoStoreTest, FindsTheEarliestOpenToDoOfAThreadInAnyCase) {
    // This one and the step below were made at 1, ahead of the others in the thread, so either
    // would be found if completion or the parent were ignored.
    Todo done = linkedStoredTodo("done", 1, "ann@example.com", "th1").completed(Timestamp{5});
    Todo step = linkedStoredTodo("step", 1, "ann@example.com", "th1");
    step.parentID = "done";
    save({done, step, linkedStoredTodo("late", 30, "ann@example.com", "th1"),
          linkedStoredTodo("b", 20, "ANN@example.com", "th1"), linkedStoredTodo("a", 20, "ann@example.com", "th1"),
          linkedStoredTodo("elsewhere", 1, "ann@example.com", "th2")});
    const auto found = [&](std::string email, std::string thread) {
        const auto open = run(openTodo(store, std::move(email), std::move(thread)));
        return open ? std::optional<std::string>(open->id) : std::nullopt;
    };
    // "a" and "b" were both made at 20, so the id decides; "b" is saved first and has capitals in
    // its address, and neither may matter.
    EXPECT_EQ(found("Ann@Example.COM", "th1"), "a");
    EXPECT_EQ(found("ann@example.com", "th2"), "elsewhere");
    EXPECT_EQ(found("ann@example.com", "th3"), std::nullopt);
    EXPECT_EQ(found("bob@example.com", "th1"), std::nullopt);
}

TEST_P(TodoStoreTest, TheBookListsOpenAndDoneToDosInTheirOrders) {
    // Creation stamps run against the due order, with "tomorrow" made first of all, so sorting by
    // creation alone would fail.
    Todo dueLate = storedTodo("due-late", 1);
    dueLate.setWhen(TodoWhen::make(TodoDay{2026, 3, 5}, 900));
    Todo dueEarly = storedTodo("due-early", 2);
    dueEarly.setWhen(TodoWhen::make(TodoDay{2026, 3, 5}, 60));
    Todo dueDay = storedTodo("due-day", 3);
    dueDay.setWhen(TodoWhen::make(TodoDay{2026, 3, 5}));
    Todo tomorrow = storedTodo("tomorrow", 0);
    tomorrow.setWhen(TodoWhen::make(TodoDay{2026, 3, 6}));
    save({tomorrow, dueLate, dueEarly, dueDay, storedTodo("undated-b", 5), storedTodo("undated-a", 5),
          storedTodo("deleted", 1).deleted(Timestamp{2}), storedTodo("done-1", 1).completed(Timestamp{100}),
          storedTodo("done-2", 1).completed(Timestamp{200}),
          storedTodo("done-deleted", 1).completed(Timestamp{300}).deleted(Timestamp{301}),
          storedStep("step", "undated-a", 1, 1)});
    const TodoBook read = book();
    EXPECT_EQ(entryIDs(read.open), (TodoIDs{"undated-a", "undated-b", "due-day", "due-early", "due-late", "tomorrow"}));
    // The latest completion comes first. The one completed at 300 would lead but is deleted, and
    // so it is missing from the count as well.
    EXPECT_EQ(entryIDs(read.done), (TodoIDs{"done-2", "done-1"}));
    EXPECT_EQ(read.doneCount, 2);
    EXPECT_EQ(read.ownAddresses, (std::set<std::string>{"ann@example.com"}));
    // The limit shortens the list only; the count still covers both.
    EXPECT_EQ(entryIDs(book(1).done), (TodoIDs{"done-2"}));
    EXPECT_EQ(book(1).doneCount, 2);
}

TEST_P(TodoStoreTest, TheDoneListHoldsTheLimitWhileTheCountHoldsAll) {
    std::vector<Todo> done;
    for (int i = 0; i < 250; ++i) {
        // Id and completion time rise together, from 1000 to 1249, so the ids at both ends show
        // which part was kept.
        done.push_back(storedTodo("done-" + std::to_string(1000 + i), 1).completed(Timestamp{1000 + i}));
    }
    save(done);
    const TodoBook read = book();
    ASSERT_EQ(read.done.size(), 200u);
    EXPECT_EQ(read.doneCount, 250);
    EXPECT_EQ(read.done.front().todo.id, "done-1249");
    // The 200 latest of 250 run from 1249 down to 1050; the 50 oldest are cut.
    EXPECT_EQ(read.done.back().todo.id, "done-1050");
}

TEST_P(TodoStoreTest, TheBookJoinsLinkedThreadsWhateverTheAddressCase) {
    addAccount("a2", "work@example.com");
    write([](Connection& db) {
        db.execute(R"sql(INSERT INTO send_as (account_id, email, is_primary, is_default, is_verified, position)
                         VALUES ('a1', 'Alias@Example.com', 0, 0, 1, 1))sql");
    });
    // Ann is skipped as the user's own despite the capitals, so the sender is Bob, with the spaces
    // around his name trimmed.
    addThread("a1", "named", "Invoice", R"([{"email":"ANN@example.com","name":"Ann"},{"email":"bob@example.com","name":" Bob "}])", true);
    // One address is an alias of "a1" and the other belongs to the second account; both must count
    // as the user's own.
    addThread("a1", "own", "Ours", R"([{"email":"alias@EXAMPLE.com"},{"email":"Work@Example.com"}])");
    addThread("a1", "blank", std::nullopt, R"([{"email":"Cy@Example.com","name":"  "}])");
    addThread("a1", "broken", "Broken", "[{not json");
    // Creation stamps 1 to 7 fix the order of these undated to-dos in the book, which is what lets
    // the table below be matched by index.
    save({linkedStoredTodo("named", 1, "ANN@EXAMPLE.COM", "named"), linkedStoredTodo("own", 2, "ann@example.com", "own"),
          linkedStoredTodo("blank", 3, "ann@example.com", "blank"), linkedStoredTodo("broken", 4, "ann@example.com", "broken"),
          linkedStoredTodo("missing", 5, "ann@example.com", "not-stored"),
          linkedStoredTodo("no-account", 6, "zoe@example.com", "named"), storedTodo("plain", 7)});
    const TodoBook read = book();
    ASSERT_EQ(read.open.size(), 7u);
    EXPECT_EQ(read.ownAddresses,
              (std::set<std::string>{"alias@example.com", "ann@example.com", "work@example.com"}));
    // A title comes from the thread's subject, then from the subject kept with the to-do, then
    // from the plain "To-do". The "no-account" row names a thread id that exists, but only under
    // another account, so it must not join.
    const struct {
        const char* name;
        std::optional<TodoThreadInfo> thread;
        const char* title;
    } expected[] = {
        {"capitals still join", TodoThreadInfo{"a1", "Invoice", "Bob", true}, "Invoice"},
        {"all own participants give no sender", TodoThreadInfo{"a1", "Ours", std::nullopt, false}, "Ours"},
        {"a blank name gives the address as stored", TodoThreadInfo{"a1", std::nullopt, "Cy@Example.com", false},
         "Kept subject"},
        {"participants that are no JSON", TodoThreadInfo{"a1", "Broken", std::nullopt, false}, "Broken"},
        {"a thread not stored", std::nullopt, "Kept subject"},
        {"an account not stored", std::nullopt, "Kept subject"},
        {"no link", std::nullopt, "To-do"},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(read.open[i].thread, expected[i].thread);
        EXPECT_EQ(read.open[i].title(), expected[i].title);
    }
}

// Addresses may hold letters beyond A to Z (RFC 6531), and their case is as loose as any other's.
TEST_P(TodoStoreTest, AddressesBeyondASCIIJoinAndFindInAnyCase) {
    addAccount("a3", "zo\u00eb@\u00e9t\u00e9.example");
    addThread("a3", "t", "Summer", R"([{"email":"bob@example.com","name":"Bob"}])");
    // The link has capitals where the account has small letters, accented ones included, so
    // folding A to Z alone would not join them.
    save({linkedStoredTodo("linked", 1, "ZO\u00cb@\u00c9T\u00c9.EXAMPLE", "t")});
    const TodoBook read = book();
    ASSERT_EQ(read.open.size(), 1u);
    EXPECT_EQ(read.open[0].thread, (TodoThreadInfo{"a3", "Summer", "Bob", false}));
    // A third mix of cases, for the lookup by thread, which compares in SQL and not in the book's
    // join.
    const auto open = run(openTodo(store, "Zo\u00cb@\u00c9t\u00e9.example", "t"));
    EXPECT_EQ(open ? std::optional<std::string>(open->id) : std::nullopt, "linked");
}

TEST_P(TodoStoreTest, TheBookHoldsLiveStepsInStepOrderByParent) {
    // "s0" and "s1" share key 1 and differ in creation, while the two "s2" steps share key and
    // creation and differ only in id.
    save({storedTodo("p", 1), storedTodo("q", 2), storedStep("s3", "p", 3, 1), storedStep("s1", "p", 1, 9),
          storedStep("s2-b", "p", 2, 5), storedStep("s2-a", "p", 2, 5), storedStep("s0", "p", 1, 1).completed(Timestamp{7}),
          storedStep("gone", "p", 0, 1).deleted(Timestamp{3}), storedStep("q-gone", "q", 1, 1).deleted(Timestamp{3})});
    Todo unkeyed = storedStep("unkeyed", "p", 0, 50);
    unkeyed.sortKey.reset();
    // SQL puts the absent key before a negative one; the step order counts it as 0.
    save({unkeyed, storedStep("negative", "p", -1, 1)});
    const TodoBook read = book();
    ASSERT_EQ(read.steps.size(), 1u) << "a parent without live steps has no key";
    TodoIDs ids;
    for (const Todo& step : read.steps.at("p")) ids.push_back(step.id);
    // The keys in order are -1, absent as 0, then 1, 1, 2, 2 and 3. "s0", made at 1, goes before
    // "s1", made at 9.
    EXPECT_EQ(ids, (TodoIDs{"negative", "unkeyed", "s0", "s1", "s2-a", "s2-b", "s3"}));
    // One of the seven live steps is done; the deleted step counts on neither side.
    EXPECT_EQ(read.stepProgress("p"), "1/7");
    // The only step of "q" is a tombstone, so there is no progress to show, not even a zero.
    EXPECT_EQ(read.stepProgress("q"), std::nullopt);
    EXPECT_EQ(entryIDs(read.open), (TodoIDs{"p", "q"}));
}

TEST_P(TodoStoreTest, TheObservedBookRenewsOnlyWhenWhatItShowsChanges) {
    addThread("a1", "th1", "First", R"([{"email":"bob@example.com","name":"Bob"}])");
    save({linkedStoredTodo("t1", 1, "ann@example.com", "th1")});
    auto stream = observeTodoBook(store);
    const auto next = [&] { return run(stream.next()); };
    // The first book is the present state and needs no write to be delivered.
    const auto first = next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->open.at(0).thread->subject, "First");

    // Each write below changes something the book shows but first makes a change it does not, so
    // the next book delivered is the shown change's own.
    save({});
    write([](Connection& db) { db.execute("UPDATE thread SET snippet = 'unseen' WHERE id = 'th1'"); });
    write([](Connection& db) { db.execute("UPDATE thread SET subject = 'Second' WHERE id = 'th1'"); });
    auto book = next();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->open.at(0).thread->subject, "Second");

    // The history id belongs to an observed table but is not shown in the book, so this write
    // alone must bring nothing.
    write([](Connection& db) { db.execute("UPDATE account SET history_id = '7' WHERE id = 'a1'"); });
    addAccount("a2", "bob@example.com");
    book = next();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->open.at(0).thread->sender, std::nullopt) << "bob is one of the user's own addresses now";

    // An alias has a table of its own, so this checks that a change to `send_as` alone renews the
    // book.
    write([](Connection& db) {
        db.execute(R"sql(INSERT INTO send_as (account_id, email, is_primary, is_default, is_verified, position)
                         VALUES ('a1', 'desk@example.com', 0, 0, 1, 1))sql");
    });
    book = next();
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->ownAddresses.contains("desk@example.com"));

    // The outbox is not among the observed tables, so clearing it delivers no book; the one that
    // follows comes from saving "t2".
    write([](Connection& db) { db.execute("DELETE FROM todo_sync_pending"); });
    save({storedTodo("t2", 2)});
    book = next();
    ASSERT_TRUE(book);
    EXPECT_EQ(entryIDs(book->open), (TodoIDs{"t1", "t2"}));
}

}  // namespace
}  // namespace velmo
