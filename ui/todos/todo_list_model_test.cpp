#include "ui/todos/todo_list_model.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/todos/todo_store.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/todos/todo_list_model_fixture.hpp"
#include "ui/todos/todo_thread_lookup.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The link is an address plus a thread ID, without an account ID. The model has to translate the
// address into an account before it can ask a lookup about the thread.
Todo linkedTodo(std::string id, std::int64_t created, std::string address, std::string threadID) {
    Todo made = fixtureTodo(std::move(id), created);
    made.accountEmail = std::move(address);
    made.threadID = std::move(threadID);
    return made;
}

// The next version of a to-do, done at `at`.
Todo doneTodo(Todo todo, std::int64_t at) {
    todo.completedAt = Timestamp{at};
    // One past the previous stamp makes this version newer than the one it was made from; versions
    // in the overlay and the store are compared by this stamp.
    todo.updatedAt = Timestamp{todo.updatedAt.milliseconds + 1};
    return todo;
}

// Headers and the done fold contribute their own IDs, so comparing the result checks the grouping
// as well as the order of the to-dos.
std::vector<std::string> listRowIDs(const std::vector<TodoRow>& rows) {
    std::vector<std::string> ids;
    for (const TodoRow& row : rows) ids.push_back(row.id());
    return ids;
}

// Answers from `known` as it stood when asked, after the next of `delays`; a cancelled wait still
// answers, as a lookup that cannot stop its read would, so only the model can drop the answer.
class ScriptedTodoLookup final : public TodoThreadLookup {
public:
    // Tests pass the fixture's sleep, so a scripted delay ends when the test advances virtual
    // time.
    explicit ScriptedTodoLookup(Sleep sleep) : sleep_(std::move(sleep)) {}

    asio::awaitable<std::map<ThreadID, ThreadSummary>> summaries(std::vector<ThreadID> threads) override {
        // Recorded before any wait and also for an empty request, so the size of `asked` counts
        // the passes that were started, finished or not.
        asked.push_back(threads);
        // Filled before the wait below. A test may change `known` while this pass sleeps without
        // altering the answer it will give.
        std::map<ThreadID, ThreadSummary> found;
        for (const ThreadID& thread : threads) {
            // An unknown thread is left out of the map instead of getting an empty summary.
            if (const auto summary = known.find(thread); summary != known.end()) found.insert_or_assign(thread, summary->second);
        }
        Duration delay = Duration::zero();
        // With no delays left the answer comes without suspending, so a test scripts waits just
        // for the passes that need them.
        if (!delays.empty()) {
            delay = delays.front();
            delays.pop_front();
        }
        if (delay > Duration::zero()) {
            try {
                co_await sleep_(delay);
            } catch (...) {
                // Deaf to cancellation on purpose: the answer comes anyway.
            }
        }
        co_return found;
    }

    std::map<ThreadID, ThreadSummary> known;
    std::deque<Duration> delays;
    std::vector<std::vector<ThreadID>> asked;

private:
    Sleep sleep_;
};

class TodoListModelTest : public TodoListFixture {
protected:
    // As an edit shows its versions: in the overlay, at once.
    void showLocal(const std::vector<Todo>& todos) {
        // Versions from earlier calls stay, and a later version with the same ID replaces the
        // earlier one. A test can therefore pass just the to-do that changed.
        for (const Todo& todo : todos) list->overlay.insert_or_assign(todo.id, todo);
        list->refresh();
    }
};

// Rows

TEST_F(TodoListModelTest, RowsFollowThePlaceWithHeadersInOrderAndTheDoneFoldOnlyInToDos) {
    list = makeList();
    // "late" is due the day before the fixture's today and "next" the day after. "finished" is due
    // today but done, which shows that completion takes it out of the day's group.
    showLocal({fixtureTodo("undated1", 1), fixtureTodo("undated2", 2), fixtureTodo("due", 3, kTodoFixtureToday),
               fixtureTodo("late", 4, kTodoFixtureToday.adding(-1, todoFixtureUTC())), fixtureTodo("next", 5, kTodoFixtureToday.adding(1, todoFixtureUTC())),
               doneTodo(fixtureTodo("finished", 6, kTodoFixtureToday), 100)});
    // Set before any place is chosen, so the Today check below also proves that an open fold adds
    // nothing there.
    list->showsDone.set(true);
    EXPECT_TRUE(list->rows().empty()) << "no place, no rows";

    list->place.set(TodoPlace::today);
    // "late" was created after "due" (4 against 3) and still comes first, so the due day outranks
    // the creation time.
    EXPECT_EQ(listRowIDs(list->rows()), (std::vector<std::string>{"late", "due"}));

    list->place.set(TodoPlace::todos);
    const auto rows = list->rows();
    EXPECT_EQ(listRowIDs(rows), (std::vector<std::string>{"header.noDate", "undated1", "undated2", "header.today", "late", "due",
                                                      "header.upcoming", "next", "done", "finished"}));
    EXPECT_EQ(rows[0], (TodoRow{TodoRow::Header{TodoLists::Group::noDate, 2}}));
    // The count of 2 covers the overdue to-do and the one due today, since both stand under this
    // header.
    EXPECT_EQ(rows[3], (TodoRow{TodoRow::Header{TodoLists::Group::today, 2}}));
    EXPECT_EQ(rows[6], (TodoRow{TodoRow::Header{TodoLists::Group::upcoming, 1}}));
    EXPECT_EQ(rows[8], (TodoRow{TodoRow::DoneFold{.count = 1, .isOpen = true}}));
    // The keyboard walks the rows that are not headers, in the rows' order, and stops at the last.
    list->selectedID.set(std::nullopt);
    std::vector<std::string> walked;
    // Ten rows less three headers leave seven stops, the done fold among them. The eighth step has
    // nowhere to go and repeats "finished".
    for (int step = 0; step < 8; ++step) {
        list->moveSelection(true, false);
        walked.push_back(list->selectedID.get().value_or(""));
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"undated1", "undated2", "late", "due", "next", "done", "finished",
                                                "finished"}));

    // Without done to-dos there is no fold, open or not; a group without to-dos has no header.
    list->overlay.erase("finished");
    // The store is not observed here, so erasing an overlay entry removes the to-do altogether.
    // showsDone is still true, yet the fold goes with its last done to-do.
    list->overlay.erase("next");
    list->refresh();
    EXPECT_EQ(listRowIDs(list->rows()),
              (std::vector<std::string>{"header.noDate", "undated1", "undated2", "header.today", "late", "due"}));
}

TEST_F(TodoListModelTest, TheFoldCountsEveryDoneToDoWhileTheStoreListsTheLatest200) {
    std::vector<Todo> done;
    // Creation and completion times both rise with i, so d249 is the one done last, at 1'249.
    for (int i = 0; i < 250; ++i) done.push_back(doneTodo(fixtureTodo("d" + std::to_string(i), 1 + i), 1'000 + i));
    save(done);
    list = makeList();
    list->startObserving();
    ASSERT_TRUE(reaches([&] { return list->book->doneCount == 250; }));
    list->place.set(TodoPlace::todos);
    list->showsDone.set(true);
    const auto rows = list->rows();
    // One fold row plus the 200 listed to-dos. No headers appear because nothing is open.
    ASSERT_EQ(rows.size(), 201u);
    EXPECT_EQ(rows[0], (TodoRow{TodoRow::DoneFold{.count = 250, .isOpen = true}}));
    EXPECT_EQ(rows[1].id(), "d249") << "the latest done first";
    // The 200 latest run from d249 down to d50, since 249 - 199 = 50; the fifty older ones are
    // counted but not listed.
    EXPECT_EQ(rows[200].id(), "d50");
}

// Selection

TEST_F(TodoListModelTest, ASelectedToDoThatLeavesTodayPassesTheSelectionOn) {
    list = makeList();
    list->place.set(TodoPlace::today);
    const Todo a = fixtureTodo("a", 1, kTodoFixtureToday), b = fixtureTodo("b", 2, kTodoFixtureToday), c = fixtureTodo("c", 3, kTodoFixtureToday);
    showLocal({a, b, c});

    list->selectedID.set("b");
    // Only b's version is replaced, which leaves the rows a and c. The selection has to be found
    // from b's former position, as b itself is no longer a row.
    showLocal({doneTodo(b, 10)});
    EXPECT_EQ(list->selectedID.get(), "c") << "to the row that followed it";
    showLocal({doneTodo(c, 11)});
    EXPECT_EQ(list->selectedID.get(), "a") << "to the row before it, when it was last";
    showLocal({doneTodo(a, 12)});
    EXPECT_EQ(list->selectedID.get(), std::nullopt) << "to none, when it was alone";
    EXPECT_TRUE(list->lastRowIDs.empty());
}

TEST_F(TodoListModelTest, AHeaderOrAnUnknownIDSelectsTheFirstRowAfterARebuild) {
    list = makeList();
    list->place.set(TodoPlace::todos);
    showLocal({fixtureTodo("a", 1), fixtureTodo("b", 2)});
    // The first ID belongs to a row that cannot be selected, the second to no row at all. Neither
    // gives a neighbour to pass the selection to, so both fall back to the first to-do, past the
    // header.
    for (const char* id : {"header.noDate", "gone"}) {
        SCOPED_TRACE(id);
        list->selectedID.set(id);
        list->refresh();
        EXPECT_EQ(list->selectedID.get(), "a");
    }
}

TEST_F(TodoListModelTest, MovesAreHeldAtTheEndsAndStartFromTheFirstOrLastRow) {
    list = makeList();
    int shown = 0;
    // Counts the calls that would show or close a thread. moveSelection takes the direction first,
    // true for forward, and then whether to open what it lands on.
    list->showThread = [&shown](std::optional<ThreadSummary>) { ++shown; };
    list->moveSelection(true, true);
    EXPECT_EQ(shown, 0) << "an empty list opens nothing";
    EXPECT_FALSE(list->canMoveSelection(true));

    list->place.set(TodoPlace::todos);
    showLocal({fixtureTodo("a", 1), fixtureTodo("b", 2), fixtureTodo("c", 3)});
    EXPECT_FALSE(list->canMoveSelection(true)) << "nothing selected";
    // canMoveSelection has just said no, but a move without a selection still works: backward
    // enters at the last row, forward at the first.
    list->moveSelection(false, false);
    EXPECT_EQ(list->selectedID.get(), "c");
    list->selectedID.set(std::nullopt);
    list->moveSelection(true, false);
    EXPECT_EQ(list->selectedID.get(), "a");

    list->selectedID.set("c");
    list->moveSelection(true, false);
    EXPECT_EQ(list->selectedID.get(), "c");
    EXPECT_FALSE(list->canMoveSelection(true));
    EXPECT_TRUE(list->canMoveSelection(false));
    list->moveSelection(false, true);
    EXPECT_EQ(list->selectedID.get(), "b");
    EXPECT_TRUE(list->canMoveSelection(true));
    // One call in total, from the single move that asked to open something. The earlier moves
    // passed false, or had an empty list.
    EXPECT_EQ(shown, 1) << "an unlinked to-do closes the mail";

    list->selectFirstRow();
    EXPECT_EQ(list->selectedID.get(), "a");
    list->place.set(std::nullopt);
    // Without a place there are no rows, so this clears the selection instead of keeping the stale
    // "a".
    list->selectFirstRow();
    EXPECT_EQ(list->selectedID.get(), std::nullopt);
}

// The overlay

TEST_F(TodoListModelTest, OverlayVersionsLeaveOnceTheStoreShowsThemAndDoneCountsFollowAtOnce) {
    const Todo kept = fixtureTodo("kept", 1), removed = fixtureTodo("removed", 2), open = fixtureTodo("open", 3);
    save({kept, removed, open});
    list = makeList();
    int changes = 0;
    list->onChange = [&changes] { ++changes; };
    list->startObserving();
    ASSERT_TRUE(reaches([&] { return list->stored.open.size() == 3; }));
    // A lower bound, so the test does not depend on how many times the observation reports while
    // it starts.
    EXPECT_GE(changes, 1);

    Todo retitled = kept;
    retitled.title = "Retitled";
    retitled.updatedAt = Timestamp{5};
    Todo gone = removed;
    gone.deletedAt = Timestamp{5};
    gone.updatedAt = Timestamp{5};
    // Four overlay entries that the store does not have yet: a newer title, a removal, a new to-do
    // and a completion. The checks below must see all of them merged over the three stored to-dos.
    showLocal({retitled, gone, fixtureTodo("new", 4), doneTodo(open, 9)});
    EXPECT_EQ(list->entry("kept")->todo.title, "Retitled");
    EXPECT_EQ(list->entry("removed"), std::nullopt);
    EXPECT_TRUE(list->entry("new"));
    EXPECT_EQ(list->book->doneCount, 1) << "before the store has it";

    int told = 0;
    const auto subscription = list->book.subscribe([&told] { ++told; });
    list->refresh();
    EXPECT_EQ(told, 0) << "an unchanged book tells nobody";

    // The store's older versions keep every overlay entry.
    save({fixtureTodo("other", 7)});
    // Three stored to-dos plus "other" make four, because the removal of "removed" exists in the
    // overlay alone so far. This shows that a fresh book arrived, so the unchanged overlay is not
    // just a missing delivery.
    ASSERT_TRUE(reaches([&] { return list->stored.open.size() == 4; }));
    EXPECT_EQ(list->overlay.size(), 4u);

    // An equal stamp counts as seen; a removal leaves once the store no longer has it.
    save({retitled, gone});
    // kept, open and other remain once the removal is stored. "kept" now carries stamp 5 on both
    // sides.
    ASSERT_TRUE(reaches([&] { return list->stored.open.size() == 3; }));
    EXPECT_EQ(list->overlay.count("kept"), 0u);
    EXPECT_EQ(list->overlay.count("removed"), 0u);
    EXPECT_EQ(list->overlay.count("new"), 1u) << "a new to-do stays until the store shows it";
    save({fixtureTodo("new", 4)});
    ASSERT_TRUE(reaches([&] { return list->overlay.count("new") == 0; }));
    EXPECT_EQ(list->entry("kept")->todo.title, "Retitled");
    // The completion of "open" was not saved at any point, so this count still comes from its
    // overlay entry, which outlived the others.
    EXPECT_EQ(list->book->doneCount, 1);
}

TEST_F(TodoListModelTest, AFailingBookObservationStartsAgainAfterWaitsThatDouble) {
    save({fixtureTodo("a", 1)});
    list = makeList();
    list->startObserving();
    ASSERT_TRUE(reaches([&] { return list->stored.open.size() == 1; }));

    // The book reads send_as: without it every read fails, including each restart's first.
    execute("ALTER TABLE send_as RENAME TO send_as_away");
    execute("INSERT INTO account (id, email, sync_state) VALUES ('a9', 'bob@example.com', 'idle')");
    // The last wait is deliberately not advanced. Virtual time has moved 1 + 2 + 4 = 7 seconds and
    // the 8 second wait is still pending, which leaves room to repair the table before the next
    // restart.
    for (std::size_t waits = 1; waits <= 4; ++waits) {
        ASSERT_TRUE(reaches([&] { return restartWaits.size() == waits; }));
        if (waits < 4) time.advance(restartWaits.back());
    }
    EXPECT_EQ(restartWaits, (std::vector<Duration>{1s, 2s, 4s, 8s}));
    EXPECT_EQ(list->stored.open.size(), 1u) << "the last book stays shown";

    execute("ALTER TABLE send_as_away RENAME TO send_as");
    // Ends the pending wait now that the read can succeed. Advancing before the rename would meet
    // the failure again and lead to a further wait.
    time.advance(8s);
    save({fixtureTodo("b", 2)});
    ASSERT_TRUE(reaches([&] { return list->stored.open.size() == 2; }));
    EXPECT_EQ(list->entry("b")->todo.title, "Do b");
}

// Thread lookup

TEST_F(TodoListModelTest, OnlyTheNewestLookupPassIsAppliedAndAnUnchangedAnswerTellsNobody) {
    auto lookup = std::make_shared<ScriptedTodoLookup>(sleep);
    list = makeList(lookup);
    // The mixed case is intended: the to-do below holds the address in lower case and must still
    // be matched to a1.
    list->setAccounts({AccountSummary{.id = "a1", .email = "Ann@Example.com"}});
    EXPECT_FALSE(list->hasLookedUpThreads.get()) << "until the first pass has ended";
    main.runUntilIdle();
    ASSERT_EQ(lookup->asked.size(), 1u) << "new accounts look up again, even with nothing to ask";
    EXPECT_TRUE(lookup->asked[0].empty());
    EXPECT_TRUE(list->hasLookedUpThreads.get());
    showLocal({linkedTodo("t", 1, "ann@example.com", "th1")});
    list->lookUpThreads();
    main.runUntilIdle();
    ASSERT_EQ(lookup->asked.size(), 2u);
    EXPECT_EQ(lookup->asked[1], (std::vector<ThreadID>{{"a1", "th1"}}));
    // The pass ended but `known` was empty, so a thread without a summary gets no entry.
    EXPECT_TRUE(list->threads->empty());

    std::vector<std::map<std::string, ThreadSummary>> seen;
    const auto subscription = list->threads.subscribe([&] { seen.push_back(list->threads.get()); });
    int changes = 0;
    list->onChange = [&changes] { ++changes; };

    lookup->known = {{{"a1", "th1"}, fixtureThread("a1", "th1", "Older")}};
    // The first pass below takes ten seconds and the second one, so the older answer arrives after
    // the newer.
    lookup->delays = {10s, 1s};
    list->lookUpThreads();
    // Lets the first pass start and copy "Older" before `known` changes. Without it both passes
    // could read "Newer" and the test would prove nothing.
    main.runUntilIdle();
    lookup->known = {{{"a1", "th1"}, fixtureThread("a1", "th1", "Newer")}};
    list->lookUpThreads();
    main.runUntilIdle();
    time.advance(1s);
    main.runUntilIdle();
    // Eleven seconds in all, past the ten of the superseded pass, so its late answer has had its
    // chance to overwrite the newer one.
    time.advance(10s);
    main.runUntilIdle();
    ASSERT_EQ(seen.size(), 1u) << "the superseded pass dropped its answer";
    EXPECT_EQ(seen[0].at("t").subject, "Newer");
    EXPECT_EQ(changes, 1);

    list->lookUpThreads();
    main.runUntilIdle();
    // One pass for the accounts, one with nothing known, the two overlapping ones and this repeat.
    // The scripted delays are used up, so the repeat answers at once.
    EXPECT_EQ(lookup->asked.size(), 5u);
    EXPECT_EQ(seen.size(), 1u) << "the same answer tells no observer";
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(list->hasLookedUpThreads.get());
}

TEST_F(TodoListModelTest, WithoutALookupTheThreadsCountAsLookedUpAtOnce) {
    list = makeList();
    EXPECT_FALSE(list->hasLookedUpThreads.get());
    list->lookUpThreads();
    // True without running the executor: with no lookup to wait for, the call settles the flag
    // itself.
    EXPECT_TRUE(list->hasLookedUpThreads.get());
    EXPECT_TRUE(list->threads->empty());
}

TEST_F(TodoListModelTest, AccountsDifferingInCaseKeepTheFirstAndAnUnknownAddressUsesTheStoredThread) {
    // This account exists in the store but is not passed to setAccounts, so its ID can reach the
    // model through the stored thread alone.
    execute("INSERT INTO account (id, email, sync_state) VALUES ('a9', 'bob@example.com', 'idle')");
    execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, is_unread, "
            "in_inbox, stack, has_attachment) VALUES ('a9', 'th9', 'Plans', '', '[]', 1, 1, 0, 1, 'mustSee', 0)");
    // Three ways to resolve a link: bob's through the stored thread, ann's through the known
    // accounts, and eve's through neither, which keeps it out of the request.
    save({linkedTodo("bobs", 1, "bob@example.com", "th9"), linkedTodo("anns", 2, "ann@example.com", "th1"),
          linkedTodo("nobodys", 3, "eve@example.com", "th5")});
    auto lookup = std::make_shared<ScriptedTodoLookup>(sleep);
    list = makeList(lookup);
    list->setAccounts({AccountSummary{.id = "a1", .email = "Ann@Example.com"},
                       AccountSummary{.id = "a2", .email = "ann@example.COM"}});
    // Keys are lower-cased addresses, so both accounts fall on one key and the first keeps it. a2
    // therefore has no link below.
    EXPECT_EQ(list->accountIDs, (std::map<std::string, std::string>{{"ann@example.com", "a1"}}));
    EXPECT_EQ(list->link({"a1", "th1"}), (TodoThreadLink{"ann@example.com", "th1"}));
    EXPECT_EQ(list->link({"a2", "th1"}), std::nullopt);

    list->startObserving();
    // The first pass stems from setAccounts and may predate the book, so the test waits for a
    // later one as well as for the three to-dos.
    ASSERT_TRUE(reaches([&] { return list->book->open.size() == 3 && lookup->asked.size() >= 2; }));
    std::vector<ThreadID> asked = lookup->asked.back();
    EXPECT_EQ(asked, (std::vector<ThreadID>{{"a1", "th1"}, {"a9", "th9"}})) << "no thread known for eve's to-do";
    EXPECT_EQ(list->openEntry({"a1", "th1"})->todo.id, "anns");
    EXPECT_EQ(list->openEntry({"a9", "th9"}), std::nullopt) << "bob's account is not among the known ones";

    // The same accounts again look nothing up.
    const std::size_t passes = lookup->asked.size();
    // The list is shorter and the address is spelled differently, but it yields the same map from
    // address to account ID, and that is what counts as unchanged.
    list->setAccounts({AccountSummary{.id = "a1", .email = "ann@example.com"}});
    main.runUntilIdle();
    EXPECT_EQ(lookup->asked.size(), passes);
}

TEST_F(TodoListModelTest, TheDayMovesOnlyWhenRefreshedOnAnotherDay) {
    list = makeList();
    EXPECT_EQ(list->today.get(), kTodoFixtureToday);
    int told = 0;
    const auto subscription = list->today.subscribe([&told] { ++told; });
    // Eleven hours stay within the fixture's day. The two added later make thirteen and cross
    // midnight.
    time.advance(11h);
    list->refreshToday();
    EXPECT_EQ(told, 0);
    time.advance(2h);
    EXPECT_EQ(list->today.get(), kTodoFixtureToday) << "no timer runs in the model";
    list->refreshToday();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(list->today.get(), (TodoDay{2026, 3, 12}));
}

// The pane

TEST_F(TodoListModelTest, ANewSelectionGivesAFreshPaneThatKeepsTheKeyboardOnlyOnAToDo) {
    list = makeList();
    list->place.set(TodoPlace::todos);
    showLocal({fixtureTodo("a", 1), fixtureTodo("b", 2), doneTodo(fixtureTodo("c", 3), 5)});
    list->selectedID.set("a");
    list->pane.set({.todoID = "a", .hasKeyboard = true, .stepID = "s", .editing = TodoPaneState::Field::title()});
    // Step and field belong to the old to-do and are dropped, while the keyboard carries over
    // because b is a to-do as well.
    list->selectedID.set("b");
    EXPECT_EQ(list->pane.get(), (TodoPaneState{.todoID = "b", .hasKeyboard = true}));
    list->selectedID.set(std::string(TodoListModel::kDoneRowID));
    // The fold row has nothing to edit, so the keyboard is given up here and does not return when
    // c is selected next.
    EXPECT_EQ(list->pane.get(), (TodoPaneState{.todoID = "done"}));
    list->selectedID.set("c");
    EXPECT_EQ(list->pane.get(), (TodoPaneState{.todoID = "c"})) << "a pane without the keyboard gains none";

    list->pane.set({.todoID = "c", .hasKeyboard = true, .stepID = "s", .newStep = TodoPaneState::NewStep{.title = "x"}});
    list->leavePane();
    // Leaving clears the keyboard, the step and the unfinished new step, but the pane still
    // belongs to the selected to-do.
    EXPECT_EQ(list->pane.get(), (TodoPaneState{.todoID = "c"}));
}

TEST_F(TodoListModelTest, AStepDeletedElsewhereLeavesThePaneWithoutIt) {
    const Todo parent = fixtureTodo("p", 1);
    const Todo first = fixtureStep("p", "s1", 1), second = fixtureStep("p", "s2", 2);
    save({parent, first, second});
    list = makeList();
    list->startObserving();
    ASSERT_TRUE(reaches([&] { return list->book->steps.count("p") == 1; }));
    list->place.set(TodoPlace::todos);
    list->selectedID.set("p");
    // The pane refers to s1 in three places: the chosen step, the edited field and the position of
    // the new step. All three must go when s1 does.
    list->pane.set({.todoID = "p",
                    .hasKeyboard = true,
                    .stepID = "s1",
                    .editing = TodoPaneState::Field::step("s1"),
                    .newStep = TodoPaneState::NewStep{.after = "s1", .title = "Call"}});

    Todo deleted = first;
    deleted.deletedAt = Timestamp{9};
    deleted.updatedAt = Timestamp{9};
    save({deleted});
    ASSERT_TRUE(reaches([&] { return list->book->steps.at("p").size() == 1; }));
    // The keyboard and the typed title "Call" survive; the new step just loses the step it was to
    // follow.
    EXPECT_EQ(list->pane.get(), (TodoPaneState{.todoID = "p",
                                              .hasKeyboard = true,
                                              .newStep = TodoPaneState::NewStep{.title = "Call"}}));
    EXPECT_EQ(list->todo("s2"), second);
    EXPECT_EQ(list->entry("s2"), std::nullopt) << "steps are found only as to-dos";

    // Editing a step that is still there stays.
    list->pane.set({.todoID = "p", .hasKeyboard = true, .stepID = "s2", .editing = TodoPaneState::Field::step("s2")});
    list->refresh();
    EXPECT_EQ(list->pane->editing, TodoPaneState::Field::step("s2"));
}

TEST_F(TodoListModelTest, ADebugWriteReachesTheStore) {
    list = makeList();
    list->startObserving();
    // main.run carries the awaitable to its end before the wait for the entry begins.
    main.run(list->saveForDebug({fixtureTodo("debug", 1)}));
    ASSERT_TRUE(reaches([&] { return list->entry("debug").has_value(); }));
}

}  // namespace
}  // namespace velmo
