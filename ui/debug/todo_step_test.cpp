/*
 * Runs the scripted to-do step against a practice session and checks what it leaves in the store,
 * in the list model and in the dump lines. The fixture owns the clock that the session reads, so
 * record stamps can be compared to the millisecond. A write goes from the step to the store and
 * comes back to the list later, so the tests run the main loop until the expected count or rows
 * appear, and only then look at them. Tests that select or add steps open a place first, since the
 * pane has no to-do while none is open.
 */
#include "ui/debug/todo_step.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "core/todos/todo.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_place.hpp"
#include "ui/todos/todo_services.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Only the account, the thread id and the subject are set, the three values that a seeded to-do
// copies from a thread it links to.
ThreadSummary listedThread(std::string account, std::string id, std::string subject) {
    ThreadSummary thread;
    thread.id = {std::move(account), std::move(id)};
    thread.subject = std::move(subject);
    return thread;
}

// The length is tested first, so reading the ninth character stays in range for a short or empty
// id.
bool isLowerCaseUUID(const std::string& id) {
    return id.size() == 36 && std::ranges::none_of(id, [](char c) { return c >= 'A' && c <= 'Z'; }) && id[8] == '-';
}

// A practice session that is never started, so the list and the sidebar hold what a test sets,
// at a fixed moment.
struct TodoStepTest : AppSessionTest {
    std::shared_ptr<AppSession> session;
    std::shared_ptr<InboxModel> inbox;
    std::shared_ptr<TodoListModel> list;
    // The 250 ms keep the moment off a whole second, so a stamp rounded to seconds would fail the
    // millisecond comparisons below.
    WallTime now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 5} + 10h + 15min + 250ms;

    void SetUp() override {
        LaunchOptions options;
        options.scenario = InboxScenario::small;
        options.keepsOffUserData = true;
        AppSession::Environment given = environment(noStack());
        // The lambda reads the member at each call, so a test moves the session's time by changing
        // `now`. It captures the fixture, which therefore has to outlive every use of the clock.
        given.clock = [this] { return now; };
        session = make(options, std::move(given));
        inbox = session->model.get();
        list = inbox->todos.get();
        // Stops the test here when the inbox has no to-do list, because the helpers below
        // dereference it unchecked.
        ASSERT_TRUE(list);
    }

    // Turns the main loop until the condition holds, for at most ten seconds. Callers must check
    // the result, as a timeout shows only there.
    bool waitFor(const std::function<bool()>& condition) { return main.runUntil(condition, 10s); }

    // Every stored record, oldest first.
    std::vector<Todo> stored() {
        // Goes to the database directly and not through the list, so it can already show records
        // that the list's rows have yet to receive.
        return list->store.readSync([](Connection& db) {
            return db.fetchAll("SELECT * FROM todo ORDER BY created_at, id", {}, Todo::fromRow);
        });
    }
    std::int64_t storedCount() { return sessionCount(list->store, "SELECT COUNT(*) FROM todo"); }

    // The records one "seed" wrote over the list and the sidebar as set.
    std::vector<Todo> seed(std::vector<ThreadSummary> threads, std::vector<AccountSummary> accounts) {
        SidebarSnapshot sidebar;
        sidebar.accounts = std::move(accounts);
        inbox->sidebar.set(sidebar);
        std::vector<ThreadSection> sections;
        if (!threads.empty()) {
            sections.push_back({ThreadSection::ID::stack(StackKind::mustSee), "Must see", ThreadSlice(std::move(threads))});
        }
        // The sidebar and this layout must both be in place before the step runs: threads come
        // from the layout, and their accounts are looked up among those of the sidebar.
        inbox->layout.set(ThreadListLayout(std::move(sections), {}, std::nullopt, now, list->calendar));
        // Counted before the step, so the wait also works for a later seed: with 11 records
        // stored, it waits for 22.
        const std::int64_t before = storedCount();
        todoStep("seed", *session);
        EXPECT_TRUE(waitFor([&] { return storedCount() == before + 11; }));
        // The next seed's stamps come after these.
        now += 1s;
        std::vector<Todo> all = stored();
        // Takes the newest eleven, which are this seed's, because the clock moved on after the one
        // before. The smaller of 11 and the size keeps the iterator inside the vector when the
        // wait timed out with fewer records.
        return {all.end() - std::min<std::ptrdiff_t>(11, static_cast<std::ptrdiff_t>(all.size())), all.end()};
    }

    // The entries of the list's to-do rows, in order.
    std::vector<TodoEntry> entries() const {
        std::vector<TodoEntry> shown;
        for (const TodoRow& row : list->rows()) {
            // Rows without an entry are skipped, so index 0 here is the same to-do as "select=1".
            if (const TodoEntry* entry = row.entry()) shown.push_back(*entry);
        }
        return shown;
    }
    // Seeds over no mail and opens To-dos once the nine open samples are listed.
    void openSeededTodos() {
        (void)seed({}, {});
        todoStep("todos", *session);
        ASSERT_EQ(list->place.get(), TodoPlace::todos);
        // Eleven samples less the two done ones leaves nine. The wait is on the rows, not on the
        // store, since the selection works on rows.
        ASSERT_TRUE(waitFor([&] { return entries().size() == 9; }));
    }
    std::optional<std::string> selectedTitle() const {
        const std::optional<TodoEntry> selected = list->selectedEntry();
        return selected ? std::optional(list->presentation(*selected).title) : std::nullopt;
    }
    // Builds the dump anew at each call, so it shows the state of that moment. When no line has
    // the label, the returned text names it, and a failed comparison then tells which line was
    // absent.
    std::string dumpLine(std::string_view label) const {
        for (const std::string& line : todoDumpLines(*inbox)) {
            if (line.starts_with(label)) return line;
        }
        return "missing " + std::string(label);
    }
};

TEST_F(TodoStepTest, SeedingWithoutMailWritesTheElevenSamplesUnlinkedButTheGoneMail) {
    // Kept before seeding, because `seed` moves the clock one second on before it returns.
    const WallTime seededAt = now;
    const std::vector<Todo> records = seed({}, {});
    ASSERT_EQ(records.size(), 11U);
    // The samples are stamped from 100 seconds before the clock's moment, 1 ms apart: the first
    // lies 99,999 ms before it and the eleventh 99,989 ms. Distinct stamps give the records a
    // fixed order, which the lookups by index below depend on.
    const std::int64_t base = Timestamp::fromDate(seededAt).milliseconds - 100'000;
    const TodoDay today = TodoDay::of(seededAt, list->calendar);
    std::set<std::string> ids;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const Todo& todo = records[index];
        SCOPED_TRACE(index + 1);
        EXPECT_TRUE(isLowerCaseUUID(todo.id)) << todo.id;
        ids.insert(todo.id);
        EXPECT_EQ(todo.createdAt.milliseconds, base + static_cast<std::int64_t>(index) + 1);
        EXPECT_FALSE(todo.parentID || todo.note || todo.sortKey || todo.deletedAt);
        // Index 6 is the seventh sample, the one linked to mail that is gone. It carries its link
        // even when the list holds no threads.
        if (index != 6) EXPECT_FALSE(todo.accountEmail || todo.threadID || todo.subjectLocal);
        // The last two samples are the done ones. Each is completed 1 ms after it was created, and
        // its update stamp must equal the completion, whereas an open sample still has its
        // creation stamp there.
        if (index >= 9) {
            ASSERT_TRUE(todo.completedAt);
            EXPECT_EQ(todo.completedAt->milliseconds, todo.createdAt.milliseconds + 1);
            EXPECT_EQ(todo.updatedAt, *todo.completedAt);
        } else {
            EXPECT_FALSE(todo.completedAt);
            EXPECT_EQ(todo.updatedAt, todo.createdAt);
        }
    }
    // The set drops duplicates, so eleven ids in it mean that no two records share one.
    EXPECT_EQ(ids.size(), 11U);
    const struct {
        std::size_t number;
        std::optional<std::string> title;
        std::optional<TodoDay> day;
        std::optional<std::int64_t> minute;
    } expected[] = {
        {1, std::nullopt, today, 570},
        {2, "Call Mira about the offer", today, 840},
        {3, "Book the train to Hamburg", today, std::nullopt},
        {4, std::nullopt, today.adding(-2, list->calendar), std::nullopt},
        {6, std::nullopt, std::nullopt, std::nullopt},
        {8, "Renew the passport", today.adding(1, list->calendar), std::nullopt},
        {9, std::nullopt, today.adding(4, list->calendar), 600},
        {10, "Pay the electricity bill", today, std::nullopt},
        {11, "Send the slides", std::nullopt, std::nullopt},
    };
    // Numbers count from 1, as in the step's description. Samples 5 and 7 are not in the table and
    // are checked after the loop.
    for (const auto& one : expected) {
        const Todo& todo = records[one.number - 1];
        EXPECT_EQ(todo.title, one.title) << one.number;
        EXPECT_EQ(todo.dueDay, one.day) << one.number;
        EXPECT_EQ(todo.dueMinute, one.minute) << one.number;
    }
    EXPECT_TRUE(records[4].title->starts_with("Write up the notes from the planning meeting"));
    const Todo& gone = records[6];
    EXPECT_EQ(gone.threadID, "gone-1");
    EXPECT_EQ(gone.subjectLocal, "Quarterly figures");
    ASSERT_TRUE(gone.accountEmail);
    EXPECT_EQ(*gone.accountEmail, "ines.moreau@example.org");

    // Every seed writes new records, each of them into the sync outbox.
    (void)seed({}, {});
    EXPECT_EQ(storedCount(), 22);
    // The outbox has to grow with the table: two seeds of eleven give 22 pending entries, so no
    // sample bypasses the sync.
    EXPECT_EQ(sessionCount(list->store, "SELECT COUNT(*) FROM todo_sync_pending"), 22);
}

TEST_F(TodoStepTest, SeedingLinksTheListsFirstThreadsOfListedAccountsOnly) {
    const std::vector<AccountSummary> accounts{{.id = "a1", .email = "Ann@Example.COM"}, {.id = "a2", .email = "bo@example.com"}};
    const std::vector<Todo> linked = seed({listedThread("a1", "t1", "Lunch"), listedThread("a2", "t2", "Offer"),
                                           listedThread("a1", "t3", "Invoice")},
                                          accounts);
    ASSERT_EQ(linked.size(), 11U);
    const struct {
        std::size_t number;
        std::optional<std::string> email, thread, subject;
    } expected[] = {
        {1, "ann@example.com", "t1", "Lunch"},
        {2, "bo@example.com", "t2", "Offer"},
        {4, "ann@example.com", "t3", "Invoice"},
        {6, std::nullopt, std::nullopt, std::nullopt},
        {9, std::nullopt, std::nullopt, std::nullopt},
    };
    // Three threads go to samples 1, 2 and 4 in list order. None is left for samples 6 and 9,
    // which stay without a link.
    for (const auto& one : expected) {
        const Todo& todo = linked[one.number - 1];
        EXPECT_EQ(todo.accountEmail, one.email) << one.number;
        EXPECT_EQ(todo.threadID, one.thread) << one.number;
        EXPECT_EQ(todo.subjectLocal, one.subject) << one.number;
    }

    // A thread of an account the sidebar does not list links nothing, and keeps its place.
    const std::vector<Todo> unlisted = seed({listedThread("a1", "t1", "Lunch"), listedThread("gone", "t2", "Offer"),
                                             listedThread("a1", "t3", "Invoice")},
                                            accounts);
    ASSERT_EQ(unlisted.size(), 11U);
    EXPECT_EQ(unlisted[0].threadID, "t1");
    // The second thread's account is not in the sidebar, so sample 2 gets no part of the link. The
    // third thread still goes to sample 4 and does not move up into the gap.
    EXPECT_FALSE(unlisted[1].accountEmail || unlisted[1].threadID || unlisted[1].subjectLocal);
    EXPECT_EQ(unlisted[3].threadID, "t3");
}

TEST_F(TodoStepTest, SelectsByPositionElseByTheBeginningOfTheShownTitle) {
    // A fatal failure inside a helper only returns from that helper, so this wrapper is needed to
    // end the test as well.
    ASSERT_NO_FATAL_FAILURE(openSeededTodos());
    todoStep("select=2", *session);
    EXPECT_EQ(list->selectedID.get(), entries()[1].todo.id);
    todoStep("select=Renew", *session);
    EXPECT_EQ(selectedTitle(), "Renew the passport");
    // Each of these must leave the selection alone: a title in the wrong case, a missing or empty
    // value, no verb, a verb in the wrong case, and 0, which is neither a position nor the
    // beginning of a shown title.
    for (const char* unused : {"select=renew", "select=", "select", "=Renew", "Select=1", "select=0"}) {
        todoStep(unused, *session);
        EXPECT_EQ(selectedTitle(), "Renew the passport") << unused;
    }
    todoStep("select=+1", *session);
    EXPECT_EQ(list->selectedID.get(), entries()[0].todo.id);

    // Past the rows, the number is read as the beginning of a title.
    ASSERT_TRUE(list->add("99 red balloons", TodoWhen::none()));
    // The added to-do also reaches the rows through the store, so the tenth row has to arrive
    // before it can be selected.
    ASSERT_TRUE(waitFor([&] { return entries().size() == 10; }));
    todoStep("select=99", *session);
    EXPECT_EQ(selectedTitle(), "99 red balloons");
}

TEST_F(TodoStepTest, OpensThePlacesShowsDoneAsksARoundAndFocusesThePane) {
    ASSERT_TRUE(todoDumpLines(*inbox).empty());
    (void)seed({}, {});
    todoStep("today", *session);
    EXPECT_EQ(list->place.get(), TodoPlace::today);
    todoStep("done", *session);
    EXPECT_TRUE(list->showsDone.get());
    const auto& services = session->todoServices();
    ASSERT_TRUE(services);
    // A round may still be running from before. Waiting for it to end means that the increase of
    // one below comes from "remind" alone. The count is read right after the step, with no turn of
    // the main loop between.
    ASSERT_TRUE(main.runUntil([&] { return !services->isRoundRunning(); }, 10s));
    const std::size_t rounds = services->roundsBegun();
    todoStep("remind", *session);
    EXPECT_EQ(services->roundsBegun(), rounds + 1);

    ASSERT_TRUE(waitFor([&] { return !entries().empty(); }));
    todoStep("select=Book", *session);
    EXPECT_EQ(dumpLine("todo keyboard: "), "todo keyboard: list, step none, editing none");
    todoStep("pane", *session);
    EXPECT_TRUE(list->pane->hasKeyboard);
    EXPECT_EQ(dumpLine("todo keyboard: "), "todo keyboard: pane, step none, editing none");
    todoStep("Pane", *session);  // verbs match exactly
    todoStep("frobnicate", *session);
    EXPECT_TRUE(list->pane->hasKeyboard);
    EXPECT_EQ(list->place.get(), TodoPlace::today);
    // Lets the round end while the session and the test's locals are still alive.
    EXPECT_TRUE(main.runUntil([&] { return !services->isRoundRunning(); }, 10s));
}

TEST_F(TodoStepTest, AddsDoneStepsOrFiveStepsWithANoteUnderThePanesTodo) {
    (void)seed({}, {});
    todoStep("steps=x", *session);  // no place open, so no to-do in the pane: nothing
    // Work posted by the step gets its chance to run here. Without this, an unchanged count could
    // just mean that the write had not happened yet.
    main.runUntilIdle();
    EXPECT_EQ(storedCount(), 11);
    todoStep("todos", *session);
    ASSERT_TRUE(waitFor([&] { return entries().size() == 9; }));
    todoStep("select=Book", *session);
    ASSERT_EQ(selectedTitle(), "Book the train to Hamburg");
    const std::string booked = list->paneEntry()->todo.id;
    const std::int64_t before = storedCount();
    todoStep("steps", *session);
    todoStep("steps=", *session);
    main.runUntilIdle();
    EXPECT_EQ(storedCount(), before);

    todoStep("steps=done", *session);
    ASSERT_TRUE(waitFor([&] { return list->steps(booked).size() == 3; }));
    const std::vector<Todo> done = list->steps(booked);
    for (const Todo& step : done) {
        EXPECT_TRUE(step.completedAt);
        EXPECT_EQ(step.parentID, booked);
        EXPECT_TRUE(isLowerCaseUUID(step.id));
    }
    EXPECT_EQ(done[2].title, "Send the agenda");
    EXPECT_EQ(done[0].sortKey, 1.0);
    // The first step is completed 2 ms after the clock's moment. This holds only while `now` stays
    // as it was when the step ran, so the clock is moved on further down.
    EXPECT_EQ(done[0].completedAt->milliseconds, Timestamp::fromDate(now).milliseconds + 2);
    EXPECT_EQ(list->paneEntry()->todo.note, std::nullopt);

    todoStep("select=Renew", *session);
    // Copied before the note is written, to show afterwards that the note changed neither the
    // title, the due day nor the creation stamp.
    const Todo renew = list->paneEntry()->todo;
    now += 1s;
    todoStep("steps=x", *session);
    // Waits for the steps and the note together, because the checks below need both and the list
    // may not have them yet.
    ASSERT_TRUE(waitFor([&] { return list->steps(renew.id).size() == 5 && list->paneEntry()->todo.note; }));
    const std::vector<Todo> five = list->steps(renew.id);
    EXPECT_EQ(std::ranges::count_if(five, [](const Todo& step) { return step.completedAt.has_value(); }), 2);
    EXPECT_TRUE(five[0].completedAt && five[1].completedAt);
    const Todo noted = list->paneEntry()->todo;
    EXPECT_TRUE(noted.note->starts_with("Two rooms, one long table. "));
    // With five steps written, the to-do's update stamp lies 7 ms after the clock's moment.
    EXPECT_EQ(noted.updatedAt.milliseconds, Timestamp::fromDate(now).milliseconds + 5 + 2);
    EXPECT_EQ(noted.title, renew.title);
    EXPECT_EQ(noted.dueDay, renew.dueDay);
    EXPECT_EQ(noted.createdAt, renew.createdAt);

    EXPECT_EQ(dumpLine("todo steps: "),
              "todo steps: [x] Ask the venue for two rooms | [x] Collect dietary needs | [ ] Book the train for "
              "everyone | [ ] Draft the agenda and share it with the team before Friday, so people can add their "
              "topics | [ ] Send the calendar invite");
    EXPECT_EQ(dumpLine("todo note: "), "todo note: " + *noted.note);
}

TEST_F(TodoStepTest, TheDumpsSixLinesFollowThePaneAndTheRows) {
    ASSERT_NO_FATAL_FAILURE(openSeededTodos());
    todoStep("select=Write", *session);
    const std::vector<std::string> lines = todoDumpLines(*inbox);
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0], "todo pane: Write up the notes from the planning meeting and send them to everyone who "
                        "could not make it, with the open questions at the end");
    EXPECT_EQ(lines[1], "todo keyboard: list, step none, editing none");
    EXPECT_EQ(lines[2], "todo steps: ");
    EXPECT_EQ(lines[3], "todo note: none");
    EXPECT_EQ(lines[4], "todo undo: none");
    EXPECT_NE(lines[5].find("Write up the notes from "), std::string::npos) << lines[5];
    // "Write up the notes from " is exactly 24 characters with its last space, so one more letter
    // must not be found. The pane line above holds the same title in full.
    EXPECT_EQ(lines[5].find("Write up the notes from t"), std::string::npos) << "cut at 24 characters";
    EXPECT_NE(lines[5].find("Renew the passport"), std::string::npos);
    EXPECT_EQ(lines[5].find("Pay the electricity"), std::string::npos) << "done to-dos are folded away";

    todoStep("steps=x", *session);
    const std::string id = list->paneEntry()->todo.id;
    ASSERT_TRUE(waitFor([&] { return list->steps(id).size() == 5; }));
    todoStep("pane", *session);
    // Moves from no step to the first one. The pane takes the keyboard beforehand, so the dump can
    // name the pane, the step and the edited field in one line.
    list->moveStepFocus(true);
    const Todo first = list->steps(id)[0];
    list->beginEditing(TodoPaneState::Field::step(first.id));
    EXPECT_EQ(dumpLine("todo keyboard: "),
              "todo keyboard: pane, step Ask the venue for two rooms, editing step(\"" + first.id + "\")");
    list->endEditing(TodoPaneState::Field::step(first.id));
    // The first of the five steps is already done, so toggling opens it again, and the undo line
    // must say so.
    list->toggleStepDone(first.id);
    EXPECT_EQ(dumpLine("todo undo: "), "todo undo: Step open again");

    // Mail in the reading column hides the pane; leaving the places drops the lines.
    inbox->openThread.set(listedThread("a1", "t1", "Lunch"));
    EXPECT_EQ(dumpLine("todo pane: "), "todo pane: none");
    ASSERT_TRUE(inbox->closeTodos());
    EXPECT_TRUE(todoDumpLines(*inbox).empty());
}

}  // namespace
}  // namespace velmo
