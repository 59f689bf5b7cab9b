#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_list_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// start() comes first in each test, as it makes the list and hooks up the callbacks; the counts of
// changes then cover only what follows.
class TodoListEdits : public TodoListFixture {
protected:
    // A model observing the store, which already holds `todos` and shows them.
    void start(const std::vector<Todo>& todos, std::shared_ptr<TodoThreadLookup> lookup = nullptr) {
        if (!todos.empty()) save(todos);
        list = makeList(std::move(lookup));
        list->onChange = [this] { ++changes; };
        list->onAction = [this] { ++actions; };
        list->announce = [this](std::string text) { announced.push_back(std::move(text)); };
        list->startObserving();
        // Steps are left out: stored lists top-level to-dos, so a parent with two steps counts as
        // one.
        const auto topLevel = static_cast<std::size_t>(
            std::count_if(todos.begin(), todos.end(), [](const Todo& todo) { return !todo.parentID; }));
        // Every applied book is told, the first one included.
        ASSERT_TRUE(reaches([&] { return changes >= 1 && list->stored.open.size() + list->stored.done.size() == topLevel; }));
        // Forgets the calls made for the first book, so tests count from zero.
        changes = 0;
    }
    // Runs until every local version is in the store and the store's book is shown.
    void settle() { ASSERT_TRUE(reaches([&] { return list->overlay.empty(); })); }
    [[nodiscard]] std::string noticeTitle() const {
        return list->undoNotice.get() ? list->undoNotice.get()->title : std::string("(none)");
    }

    // Calls of onChange: one when a write finishes, failed or not, and one for each applied book.
    int changes = 0;
    int actions = 0;
    std::vector<std::string> announced;
};

// Done and open again

TEST_F(TodoListEdits, DoneAndOpenAgainCountAtOnceAndEveryChangeIsStampedAfterTheLast) {
    start({fixtureTodo("a", 1)});
    // Nothing advances the virtual clock here, so the edit stamps itself with this same time.
    const Timestamp at = stampNow();
    list->toggleDone("a");
    EXPECT_EQ(list->book->doneCount, 1) << "before the store answers";
    EXPECT_EQ(list->entry("a")->todo.completedAt, at);
    EXPECT_EQ(noticeTitle(), "Done");
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(announced, std::vector<std::string>{"Done"});
    settle();
    EXPECT_EQ(storedTodo("a")->completedAt, at);
    EXPECT_TRUE(reaches([&] { return changes == 2; })) << "one for the write, one for the book it brought";

    // The clock set back: each change still lies after the one before.
    skew = -1h;
    // The clock now reads an hour before this stamp, so the next two edits get it plus one and
    // plus two milliseconds.
    const Timestamp done = list->entry("a")->todo.updatedAt;
    list->toggleDone("a");
    EXPECT_EQ(noticeTitle(), "Open again");
    EXPECT_EQ(list->book->doneCount, 0) << "before the store answers";
    EXPECT_EQ(list->entry("a")->todo.completedAt, std::nullopt);
    EXPECT_EQ(list->entry("a")->todo.updatedAt.milliseconds, done.milliseconds + 1);
    list->toggleDone("a");
    EXPECT_EQ(list->entry("a")->todo.updatedAt.milliseconds, done.milliseconds + 2);
    settle();
    EXPECT_EQ(storedTodo("a")->updatedAt.milliseconds, done.milliseconds + 2);

    list->toggleDone("unknown");
    list->remove("unknown");
    list->edit("unknown", "Title", TodoWhen::none());
    EXPECT_EQ(actions, 3) << "an unknown id changes nothing";
}

// Undo

TEST_F(TodoListEdits, OnlyTheLatestChangeCanBeUndoneAndOnlyUntilItsDeadline) {
    start({fixtureTodo("a", 1), fixtureTodo("b", 2)});
    // In seconds from here, the first notice would last from 0 to 10 and the second lasts from 4
    // to 14.
    list->toggleDone("a");
    const std::string first = list->undoNotice.get()->id;
    EXPECT_EQ(list->undoNotice.get()->deadline - list->undoNotice.get()->startedAt, 10s);
    time.advance(4s);
    list->toggleDone("b");
    const TodoUndoNotice second = *list->undoNotice.get();
    EXPECT_NE(second.id, first);
    EXPECT_EQ(second.startedAt, kTodoFixtureNow + 4s);

    time.advance(6s);
    main.runUntilIdle();
    EXPECT_EQ(list->undoNotice.get(), second) << "the first notice's expiry leaves the second";
    // At 14 s the second notice's own expiry clears it.
    time.advance(4s);
    main.runUntilIdle();
    EXPECT_EQ(list->undoNotice.get(), std::nullopt);
    settle();

    // The notice is gone, so undo() returns before it touches the overlay or announces anything.
    list->undo();
    main.runUntilIdle();
    EXPECT_TRUE(list->overlay.empty()) << "after the deadline undo does nothing";
    EXPECT_EQ(list->book->doneCount, 2);
    EXPECT_EQ(std::count(announced.begin(), announced.end(), "Undone"), 0);
}

TEST_F(TodoListEdits, UndoRestoresEachKindOfChange) {
    Todo reopened = fixtureTodo("reopened", 3);
    reopened.completedAt = Timestamp{50};
    start({fixtureTodo("parent", 1), fixtureStep("parent", "s1", 1), fixtureStep("parent", "s2", 2), reopened});

    // An add undone is a deletion, written to the row and the outbox alike.
    const std::optional<std::string> added = list->add("  Call the bank \n", TodoWhen::none());
    ASSERT_EQ(added, "id1");
    EXPECT_EQ(list->entry("id1")->todo.title, "Call the bank");
    EXPECT_EQ(noticeTitle(), "Added to To-dos");
    settle();
    // After settle() the overlay is empty, so undo() finds the added to-do in what is shown; it
    // has no version before, and so it is deleted.
    list->undo();
    EXPECT_EQ(list->entry("id1"), std::nullopt);
    EXPECT_EQ(announced.back(), "Undone");
    settle();
    ASSERT_TRUE(storedTodo("id1"));
    EXPECT_TRUE(storedTodo("id1")->deletedAt);
    EXPECT_EQ(pendingStamp("id1"), storedTodo("id1")->updatedAt.milliseconds);

    // A removal undone brings the to-do and every step back, also once the store has shown it.
    const Todo parentBefore = *list->todo("parent");
    list->remove("parent");
    EXPECT_EQ(noticeTitle(), "To-do removed");
    EXPECT_EQ(list->entry("parent"), std::nullopt);
    EXPECT_EQ(list->book->steps.count("parent"), 0u);
    // Lets the store show the removal, so that neither the overlay nor the book has the to-do and
    // undo() must rely on noticeDeletions_.
    settle();
    ASSERT_TRUE(storedTodo("s2")->deletedAt) << "each step is removed with it";
    const Timestamp removedAt = storedTodo("parent")->updatedAt;
    list->undo();
    EXPECT_EQ(list->book->steps.at("parent").size(), 2u) << "at once";
    settle();
    ASSERT_TRUE(list->entry("parent"));
    EXPECT_EQ(list->entry("parent")->todo.deletedAt, std::nullopt);
    EXPECT_EQ(list->entry("parent")->todo.title, parentBefore.title);
    EXPECT_GT(storedTodo("parent")->updatedAt, removedAt) << "the store orders it after the tombstone";
    EXPECT_EQ(list->book->steps.at("parent").size(), 2u);
    EXPECT_EQ(storedTodo("s1")->deletedAt, std::nullopt);

    // "Open again" undone brings back the old completion time, stamped after the change.
    list->toggleDone("reopened");
    const Timestamp reopenStamp = list->entry("reopened")->todo.updatedAt;
    // The undo comes before the write has run and with the clock an hour back; the restored
    // version still lands one millisecond after the one it replaces.
    skew = -1h;
    list->undo();
    settle();
    EXPECT_EQ(storedTodo("reopened")->completedAt, Timestamp{50});
    EXPECT_EQ(storedTodo("reopened")->updatedAt.milliseconds, reopenStamp.milliseconds + 1);
    EXPECT_EQ(actions, 3) << "an undo is no action of its own";
    EXPECT_EQ(list->undoNotice.get(), std::nullopt) << "and posts no notice";
}

TEST_F(TodoListEdits, AnUndoBringsBackNoToDoDeletedElsewhereMeanwhile) {
    start({fixtureTodo("a", 1)});
    // A completion, not a deletion, so noticeDeletions_ stays empty for this notice.
    list->toggleDone("a");
    settle();
    // Another computer's removal arrives through a merge.
    Todo removed = *storedTodo("a");
    // A second ahead of the model's clock, so the merged removal is newer than the completion.
    removed.deletedAt = Timestamp{stampNow().milliseconds + 1'000};
    removed.updatedAt = *removed.deletedAt;
    save({removed});
    ASSERT_TRUE(reaches([&] { return list->book->done.empty(); }));
    // There is a version before but no current one, and this notice deleted nothing, so undo()
    // restores nothing.
    list->undo();
    settle();
    EXPECT_EQ(list->entry("a"), std::nullopt);
    EXPECT_EQ(storedTodo("a"), removed) << "nothing written";
}

TEST_F(TodoListEdits, AListNamingOneToDoTwiceShowsTheLastVersionAndUndoesToTheFirst) {
    const Todo original = fixtureTodo("a", 1);
    start({original});
    Todo renamed = original.retitled("Renamed once", stampNow());
    Todo again = renamed.retitled("Renamed twice", stampNow());
    // Both versions are written in list order; the second before, renamed, stays out of the notice
    // because emplace() leaves an existing entry alone.
    list->commit({{.before = original, .after = renamed}, {.before = renamed, .after = again}}, "Renamed");
    EXPECT_EQ(list->entry("a")->todo.title, "Renamed twice");
    EXPECT_EQ(list->undoNotice.get()->previous, (std::map<std::string, std::optional<Todo>>{{"a", original}}));
    settle();
    EXPECT_EQ(storedTodo("a")->title, "Renamed twice");
    list->undo();
    settle();
    EXPECT_EQ(storedTodo("a")->title, "Do a");
    EXPECT_GT(storedTodo("a")->updatedAt, again.updatedAt);
}

// Rename and move

TEST_F(TodoListEdits, AnEditCommitsOnlyWhatChangedAndNamesIt) {
    const TodoDay tomorrow = kTodoFixtureToday.adding(1, todoFixtureUTC());
    start({fixtureTodo("a", 1)});
    const Timestamp at = stampNow();

    // The title equals the shown one and no due time is set either way, so the edited copy equals
    // the original and nothing is committed.
    list->edit("a", "Do a", TodoWhen::none());
    list->edit("a", std::nullopt, TodoWhen::none());
    EXPECT_EQ(actions, 0) << "the shown title and the same due time change nothing";
    EXPECT_TRUE(list->overlay.empty());

    // The blanks make the text differ from the shown title, and retitling trims it: same title,
    // new stamp.
    list->edit("a", "  Do a ", TodoWhen::none());
    EXPECT_EQ(noticeTitle(), "Renamed") << "surrounding blanks still make a new version";
    EXPECT_EQ(list->entry("a")->todo.title, "Do a");
    EXPECT_EQ(list->entry("a")->todo.updatedAt, at);

    time.advance(1s);
    list->edit("a", std::nullopt, TodoWhen::make(tomorrow));
    EXPECT_EQ(noticeTitle(), "Moved to Tomorrow");
    EXPECT_EQ(list->entry("a")->todo.dueDay, tomorrow);
    EXPECT_EQ(list->entry("a")->todo.updatedAt, stampNow());

    time.advance(1s);
    const TodoWhen friday = TodoWhen::make(kTodoFixtureToday.adding(2, todoFixtureUTC()), 600);
    list->edit("a", "Call back", friday);
    EXPECT_EQ(noticeTitle(), "Moved to Friday");
    EXPECT_EQ(list->entry("a")->todo.title, "Call back");
    EXPECT_EQ(list->entry("a")->todo.dueMinute, 600);
    // The rename takes the clock's time, and the move built on it takes the next millisecond.
    EXPECT_EQ(list->entry("a")->todo.updatedAt.milliseconds, stampNow().milliseconds + 1)
        << "a change of both ends a millisecond after a change of one";
    EXPECT_EQ(actions, 3);
}

TEST_F(TodoListEdits, AMoveLeavesOutWhatIsAlreadyDueThen) {
    const TodoWhen today = TodoWhen::make(kTodoFixtureToday);
    start({fixtureTodo("a", 1), fixtureTodo("b", 2, kTodoFixtureToday), fixtureTodo("c", 3)});
    // b is already due today and unknown has no entry, so the list of changes stays empty.
    list->move({"b", "unknown"}, today);
    EXPECT_EQ(actions, 0) << "nothing left to move";

    list->move({"c", "b", "a"}, today);
    EXPECT_EQ(noticeTitle(), "Moved to Today");
    const auto& previous = list->undoNotice.get()->previous;
    EXPECT_EQ(previous.size(), 2u);
    EXPECT_EQ(previous.count("b"), 0u);
    // b was there already and c and a join it, which makes three; the undo takes those two back
    // out.
    EXPECT_EQ(list->todayCount(), 3);
    list->undo();
    EXPECT_EQ(list->todayCount(), 1);
}

// Adding

TEST_F(TodoListEdits, AddingThreadsSkipsThoseWithAnOpenToDoOrAnUnknownAccount) {
    start({});
    // The mixed case shows that the link holds the address in lower case.
    list->setAccounts({AccountSummary{.id = "a1", .email = "Ann@Example.com"}});
    const ThreadSummary first = fixtureThread("a1", "th1", "Lunch"), second = fixtureThread("a1", "th2", "Invoice");
    const ThreadSummary elsewhere = fixtureThread("a9", "th3", "Other account");

    EXPECT_EQ(list->add({first}, "Lunch", TodoWhen::none()), std::vector<std::string>{"id1"});
    EXPECT_EQ(list->entry("id1")->todo.title, std::nullopt) << "the thread's own subject is no title";
    EXPECT_EQ(list->entry("id1")->todo.subjectLocal, "Lunch");
    EXPECT_EQ(list->entry("id1")->todo.accountEmail, "ann@example.com");
    EXPECT_EQ(list->threads->at("id1"), first) << "the row shows its mail at once";

    // Four threads give one new to-do: first has an open one, second is named twice and elsewhere
    // belongs to no known account. Its id is id3 because id2 went to the first notice, and the
    // title is dropped since more than one thread was passed.
    const std::vector<std::string> ids = list->add({first, second, second, elsewhere}, "Ignored", TodoWhen::none());
    EXPECT_EQ(ids, std::vector<std::string>{"id3"});
    EXPECT_EQ(list->entry("id3")->todo.title, std::nullopt) << "a title only for a single thread";
    EXPECT_EQ(noticeTitle(), "Added to To-dos");

    const std::string shown = list->undoNotice.get()->id;
    // second now has an open to-do too, so every thread is skipped and the earlier notice keeps
    // its place.
    EXPECT_TRUE(list->add({first, second, elsewhere}, std::nullopt, TodoWhen::none()).empty());
    EXPECT_EQ(list->undoNotice.get()->id, shown) << "nothing added, no notice";
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(list->add(" \n\t", TodoWhen::none()), std::nullopt);
    EXPECT_EQ(actions, 2);

    settle();
    EXPECT_EQ(storedTodo("id3")->threadID, "th2");
}

TEST_F(TodoListEdits, DroppedThreadsBecomeToDosOfThoseStoredHere) {
    auto lookup = std::make_shared<KnownTodoThreads>();
    lookup->known = {{{"a1", "th1"}, fixtureThread("a1", "th1", "Lunch")},
                     {{"a1", "th2"}, fixtureThread("a1", "th2", "Invoice")}};
    start({}, lookup);
    list->setAccounts({AccountSummary{.id = "a1", .email = "ann@example.com"}});
    const TodoWhen today = TodoWhen::make(kTodoFixtureToday);
    // The lookup's map holds th1 before th2 and does not know gone; the to-dos follow the drop
    // instead, th2 first.
    list->addDropped({{"a1", "th2"}, {"a1", "gone"}, {"a1", "th1"}}, today);
    // The lookup runs in a task, so nothing is added until the executor runs.
    main.runUntilIdle();
    ASSERT_EQ(list->book->open.size(), 2u);
    EXPECT_EQ(list->entry("id1")->todo.threadID, "th2") << "in the order dropped";
    EXPECT_EQ(list->entry("id2")->todo.threadID, "th1");
    EXPECT_EQ(noticeTitle(), "Added 2 to Today");

    auto unlooked = makeList();
    unlooked->addDropped({{"a1", "th1"}}, today);
    main.runUntilIdle();
    EXPECT_TRUE(unlooked->book->open.empty()) << "without a lookup nothing is added";
}

TEST_F(TodoListEdits, TheAddedTextNamesThePlaceItShowsIn) {
    start({});
    // Today is 11 March 2026 in the fixture, so the cases lie before it, on it, one day after it
    // and without a day.
    const struct {
        const char* name;
        TodoWhen when;
        std::int64_t count;
        std::string_view expected;
    } cases[] = {
        {"a past day", TodoWhen::make(TodoDay{2026, 1, 2}), 1, "Added to Today"},
        {"today", TodoWhen::make(kTodoFixtureToday, 900), 2, "Added 2 to Today"},
        {"tomorrow", TodoWhen::make(TodoDay{2026, 3, 12}), 1, "Added to To-dos"},
        {"no day, many", TodoWhen::none(), 1234, "Added 1,234 to To-dos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list->addedText(c.when, c.count), c.expected);
    }
}

// Failed writes

TEST_F(TodoListEdits, ARefusedWriteStaysShownUntilARetryWritesIt) {
    start({fixtureTodo("a", 1), fixtureTodo("b", 2)});
    // Only after start(), which has to write its to-dos first.
    refuseWrites();
    list->toggleDone("a");
    list->remove("b");
    ASSERT_TRUE(reaches([&] { return list->failedIDs->size() == 2; }));
    EXPECT_EQ(list->failedIDs.get(), (std::set<std::string>{"a", "b"}));
    // Two edits are two writes, each failing by itself; no book arrives, since the store did not
    // change.
    EXPECT_EQ(changes, 2) << "each failed write is told";
    EXPECT_EQ(list->book->doneCount, 1) << "the change stays shown";
    EXPECT_EQ(list->entry("b"), std::nullopt);
    EXPECT_EQ(noticeTitle(), "To-do removed") << "the notice stays up";
    EXPECT_EQ(storedTodo("a")->completedAt, std::nullopt);

    // Both to-dos travel in one write, so one more failure brings the count from 2 to 3.
    list->retryFailed();
    ASSERT_TRUE(reaches([&] { return changes == 3; }));
    EXPECT_EQ(list->failedIDs->size(), 2u) << "still refused";

    acceptWrites();
    list->retryFailed();
    ASSERT_TRUE(reaches([&] { return list->failedIDs->empty(); }));
    // Counted before settle(), as the book this write brings adds another call.
    EXPECT_EQ(changes, 4) << "one write for both";
    settle();
    EXPECT_TRUE(storedTodo("a")->completedAt);
    EXPECT_TRUE(storedTodo("b")->deletedAt);
}

TEST_F(TodoListEdits, AFailedToDoTheStoreHasSinceReplacedLeavesTheFailures) {
    start({fixtureTodo("a", 1), fixtureTodo("b", 2)});
    refuseWrites();
    list->toggleDone("a");
    list->toggleDone("b");
    ASSERT_TRUE(reaches([&] { return list->failedIDs->size() == 2; }));

    // Another computer's newer version arrives through a merge, which writes the row itself.
    acceptWrites();
    Todo merged = fixtureTodo("a", 1);
    merged.title = "From the other computer";
    // A minute ahead of the model's clock, so it beats the local completion of a, whose overlay
    // entry goes and takes the failure with it.
    merged.updatedAt = Timestamp{stampNow().milliseconds + 60'000};
    save({merged});
    ASSERT_TRUE(reaches([&] { return list->failedIDs->size() == 1; }));
    EXPECT_EQ(list->failedIDs.get(), std::set<std::string>{"b"});
    EXPECT_EQ(list->entry("a")->todo.title, "From the other computer");

    // An id set without a local version has nothing to write and leaves at the retry.
    list->failedIDs.set({"b", "gone"});
    list->retryFailed();
    // retryFailed() drops gone at once, while b stays listed until its write has finished.
    EXPECT_EQ(list->failedIDs.get(), std::set<std::string>{"b"});
    ASSERT_TRUE(reaches([&] { return list->failedIDs->empty(); }));
}

TEST_F(TodoListEdits, AWriteOutlivesItsModelWithoutTouchingIt) {
    start({fixtureTodo("a", 1)});
    list->toggleDone("a");
    std::weak_ptr<TodoListModel> weak = list;
    // The write has been spawned but has not run. Its task and the notice's expiry hold the model
    // weakly, so this reset destroys it.
    list.reset();
    EXPECT_TRUE(weak.expired());
    main.runUntilNoWork();
    EXPECT_TRUE(storedTodo("a")->completedAt);
    // With no model to lock, runSave() skips finishSave() and onChange is not called.
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace velmo
