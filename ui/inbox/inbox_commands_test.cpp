// The inbox model's filters, commands and the window's requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "platform/async/manual_main_executor.hpp"
#include "platform/sqlite/sqlite_error.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/reading/scripted_pane_actions_fixture.hpp"
#include "ui/threadlist/thread_list_column_state.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

const Calendar kCommandYork = *Calendar::gregorian("America/New_York", "en_US");
// Computed from kCommandYork, which has to stand above it: globals of one file are initialised in
// the order they are written. Both clocks of the model return this noon, so no expectation here
// depends on the real time.
const InboxModel::Date kCommandNow = *kCommandYork.dateFrom({2026, 11, 2, 12, 0, 0});

// The result follows from the id and the read state alone, so a test can call this again with the
// same id and get an equal summary to compare with openThread.
ThreadSummary threadNamed(std::string id, bool unread = false) {
    ThreadSummary made;
    made.id = {"a", std::move(id)};
    made.subject = "Subject";
    made.lastDate = kCommandNow - 1h;
    made.isUnread = unread;
    return made;
}

// The section's identity comes from the stack kind, so two sections in one list need different
// kinds. The title is the same for all of them.
ThreadSection stackSection(StackKind stack, std::vector<ThreadSummary> threads) {
    return {ThreadSection::ID::stack(stack), "Stack", ThreadSlice(std::move(threads))};
}

AccountSummary accountWithID(std::string id) {
    AccountSummary made;
    // Copied rather than moved, because the email below is built from the id too.
    made.id = id;
    made.email = id + "@example.com";
    return made;
}

SpaceSummary spaceWithID(std::string id) { return {std::move(id), "Space", Icon::label, SpaceTint::none, 0}; }

// A scripted source that counts its retries. retry touches none of the scripted lists, so a list
// that appears after one comes from the model reading again.
class CountingRetrySource final : public ScriptedInboxSource {
public:
    asio::awaitable<void> retry() override {
        // Counted when the coroutine body runs, not when retry is called: an asio::awaitable
        // starts suspended, so tests run the executor before they read the count.
        ++retries;
        co_return;
    }
    int retries = 0;
};

// Each test gets a fresh model over a scripted source, a manual executor and fixed clocks. Work
// posted to the main executor waits until the test runs it, and tests set the model's state
// directly, so they decide which rows, accounts and phase a command meets.
class InboxCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = source,
            .actions = std::make_shared<ActingInboxSource>(),
            .paneActions = composer,
            .calendar = kCommandYork,
            .locale = *Locale::named("en_US"),
            .clock = [] { return kCommandNow; },
            .actionClock = [] { return kCommandNow; },
            .mainExecutor = main.executor(),
        });
        // Subscribed before the test acts, so placeChanges holds the old and new place of each
        // reported change, in order.
        placeSubscription = model->onPlaceChange.subscribe(
            [this](const Place& before, const Place& after) { placeChanges.emplace_back(before, after); });
    }
    void TearDown() override {
        // The model is let go first and the executor drained after it, so work left queued runs
        // while the rest of the fixture still exists.
        model.reset();
        main.runUntilNoWork();
    }

    // Shows sections without a read from the source. The layout is rebuilt after they are set,
    // because row numbers are taken from it.
    void showRows(std::vector<ThreadSection> sections) {
        model->sections.set(std::move(sections));
        model->rebuildLayout();
    }
    // Replaces the whole snapshot: accounts or spaces that are not passed in are gone afterwards.
    void showSidebar(std::vector<AccountSummary> accounts, std::vector<SpaceSummary> spaces = {}) {
        SidebarSnapshot snapshot;
        snapshot.accounts = std::move(accounts);
        snapshot.spaces = std::move(spaces);
        model->sidebar.set(std::move(snapshot));
    }
    // For use only while a search is open; without one the session is empty.
    [[nodiscard]] std::string searchText() const { return model->search.session.get()->text; }
    // Turns a thread's place in its section into its row in the whole list, where headers have
    // rows too. The thread must be in the layout, and the row holds for that layout only, so it is
    // asked for again after each showRows.
    [[nodiscard]] InboxModel::Row threadRow(int index, int inSection = 0) const {
        return *model->layout->rowOfThread(index, inSection);
    }

    // Declared first and therefore destroyed last, after the model that was given its executor.
    ManualMainExecutor main;
    std::shared_ptr<CountingRetrySource> source = std::make_shared<CountingRetrySource>();
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<ScriptedPaneActions> composer = std::make_shared<ScriptedPaneActions>();
    std::vector<std::pair<Place, Place>> placeChanges;
    // Declared after placeChanges, so it is destroyed before the vector its callback writes to.
    Subscription placeSubscription;
};

// Filters

TEST_F(InboxCommandsTest, WhileSearchingTheToggleWritesTheFilterTermsIntoTheText) {
    struct Case {
        std::string text;
        void (InboxSearch::*toggle)();
        std::string toggled;
    };
    // Removal takes whole terms, whatever their case and however many there are: "a is:unread b
    // is:unread" becomes "a b". An added term ends in a space, so the next word typed stands
    // apart. has:attachments is understood when removing, while has:attachment is what gets
    // written. The needs-reply toggle leaves the text as it was.
    const std::vector<Case> cases{
        {"invoices is:unread", &InboxSearch::toggleUnreadOnly, "invoices"},
        {"invoices", &InboxSearch::toggleUnreadOnly, "invoices is:unread "},
        {"x is:UNREAD", &InboxSearch::toggleUnreadOnly, "x"},
        {"a is:unread b is:unread", &InboxSearch::toggleUnreadOnly, "a b"},
        {"y has:attachments", &InboxSearch::toggleHasAttachment, "y"},
        {"y", &InboxSearch::toggleHasAttachment, "y has:attachment "},
        {"from:amy report", &InboxSearch::toggleFromFilter, "report"},
        {"a is:unread has:attachment from:bo b", &InboxSearch::clearFilters, "a b"},
        {"a is:unread", &InboxSearch::toggleNeedsReply, "a is:unread"},
    };
    model->search.openSearch();
    for (const auto& c : cases) {
        // Set anew for each case, so none depends on the text the one before it left.
        model->search.setSearchText(c.text, false);
        (model->search.*c.toggle)();
        EXPECT_EQ(searchText(), c.toggled) << c.text;
        // The query gets the text without its trailing spaces: "invoices is:unread " in the field
        // is searched as "invoices is:unread". find_last_not_of gives the index of the last
        // character kept, so one is added to make it a length.
        EXPECT_EQ(model->query->search->text, std::string(c.toggled.substr(0, c.toggled.find_last_not_of(' ') + 1)))
            << c.text;
        // While searching, the condition lives in the text alone and must not be held a second
        // time in the query's filters.
        EXPECT_FALSE(model->query->filters.isActive()) << c.text;
    }
}

TEST_F(InboxCommandsTest, WhileSearchingTheFiltersInForceAreReadFromTheText) {
    model->search.openSearch("report is:Unread has:ATTACHMENTS from:AMY@example.com");
    // The sender's name is looked up here by the address in the text, and the capitals typed there
    // make no difference. An address that matches no known sender is kept with an empty name, as
    // the second search shows.
    model->search.searchSenders.set({{"Amy Pond", "amy@example.com"}});
    auto filters = model->search.activeFilters();
    EXPECT_TRUE(filters.unreadOnly);
    EXPECT_TRUE(filters.hasAttachment);
    EXPECT_EQ(filters.from, (Participant{"Amy Pond", "amy@example.com"}));
    EXPECT_FALSE(filters.needsReply);

    model->search.setSearchText("from:rory@example.com", false);
    EXPECT_EQ(model->search.activeFilters().from, (Participant{"", "rory@example.com"}));

    // No sender in the text: the from tray opens to pick one.
    model->search.setSearchText("report", false);
    model->search.toggleFromFilter();
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::From{}});
    EXPECT_EQ(searchText(), "report");
}

TEST_F(InboxCommandsTest, OutsideSearchTheTogglesChangeTheQueryAndClearingNothingKeepsTheSelection) {
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1"), threadNamed("t2")})});
    model->selectRow(threadRow(1), true);

    // No filter is on, so there is nothing to clear, and the selection and the open thread must
    // survive. The first real change of filters below drops both.
    model->search.clearFilters();
    EXPECT_EQ(model->selectedRow.get(), threadRow(1));
    EXPECT_EQ(model->openThread.get(), threadNamed("t2"));

    model->search.toggleUnreadOnly();
    model->search.toggleNeedsReply();
    EXPECT_TRUE(model->search.activeFilters().unreadOnly);
    EXPECT_TRUE(model->search.activeFilters().needsReply);
    EXPECT_EQ(model->selectedRow.get(), std::nullopt);
    EXPECT_EQ(model->openThread.get(), std::nullopt);

    model->search.toggleFromFilter();  // no sender yet: the tray picks one
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::From{}});
    // The query is copied, changed and set again as a whole. With a sender in force, the same
    // toggle that opened the tray takes the sender out.
    ThreadQuery fromAmy = model->query.get();
    fromAmy.filters.from = Participant{"", "amy@example.com"};
    model->query.set(fromAmy);
    model->search.toggleFromFilter();
    EXPECT_EQ(model->query->filters.from, std::nullopt);

    model->search.clearFilters();
    EXPECT_EQ(model->query->filters, ThreadFilters{});
}

// Commands

TEST_F(InboxCommandsTest, TheSelectionStepsOverRowsAndStopsOnHeadersOnlyInACollapsibleList) {
    // One section: never on its header.
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1"), threadNamed("t2")})});
    // Nothing is selected yet, and even a step backwards lands on the first thread.
    model->perform(InboxCommand::selectPrevious);
    EXPECT_EQ(model->selectedRow.get(), threadRow(0));
    model->perform(InboxCommand::selectPrevious);
    EXPECT_EQ(model->selectedRow.get(), threadRow(0));
    // From t1 the first step reaches t2, and the second has nowhere to go.
    model->perform(InboxCommand::selectNext);
    model->perform(InboxCommand::selectNext);
    EXPECT_EQ(model->selectedRow.get(), threadRow(1));  // the last row stays

    // Two sections: the second header is a stop, and a thread open follows onto thread rows only.
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1")}),
              stackSection(StackKind::low, {threadNamed("t3")})});
    // Selections are row numbers, so the one left from the first list is cleared before stepping
    // through this one.
    model->selectedRow.set(std::nullopt);
    model->perform(InboxCommand::selectNext);
    EXPECT_EQ(model->selectedRow.get(), threadRow(0));
    model->openRow(threadRow(0));
    // Gives the step something to clear: moving on drops the extended rows and takes the anchor
    // along to the new row.
    model->triageModel.extendedRows.set({threadRow(0)});
    model->perform(InboxCommand::selectNext);
    EXPECT_EQ(model->selectedRow.get(), model->layout->rowOfHeader(1));
    EXPECT_EQ(model->triageModel.selectionAnchor, model->layout->rowOfHeader(1));
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    // A header has no thread to show, so t1 stays open until the next step reaches t3.
    EXPECT_EQ(model->openThread.get(), threadNamed("t1"));
    model->perform(InboxCommand::selectNext);
    EXPECT_EQ(model->openThread.get(), threadNamed("t3"));

    // A selection left on a row that holds none goes to the first thread row when the step ends.
    model->selectedRow.set(model->layout->count() - 1 + 5);
    // count() - 1 is the last row, so the selection just set lies five rows past the end. The step
    // must not leave a number outside the layout.
    model->perform(InboxCommand::selectNext);
    EXPECT_EQ(model->selectedRow.get(), threadRow(0));
}

TEST_F(InboxCommandsTest, CollapseFoldsTheSelectedRowsSectionOntoItsHeaderAndExpandUnfoldsIt) {
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1"), threadNamed("t2")}),
              stackSection(StackKind::low, {threadNamed("t3")})});
    const auto mustSee = ThreadSection::ID::stack(StackKind::mustSee);
    model->selectRow(threadRow(1), false);

    // An open tray keeps the list from folding. Once it is gone, the same command works.
    model->trays.tray.set(InboxTray{InboxTray::Snooze{}});
    model->perform(InboxCommand::collapse);
    EXPECT_TRUE(model->collapsed->empty());
    model->trays.tray.set(std::nullopt);

    model->perform(InboxCommand::collapse);
    EXPECT_TRUE(model->collapsed->contains(mustSee));
    // The selected row disappears into the fold, so the selection moves to the header of its
    // section.
    EXPECT_EQ(model->selectedRow.get(), model->layout->rowOfHeader(0));
    // The fold is recorded with its section and the layout version now in force. The assertion
    // stops the test before an empty record is dereferenced.
    ASSERT_TRUE(model->foldTurn);
    EXPECT_EQ(model->foldTurn->section, mustSee);
    EXPECT_EQ(model->foldTurn->version, model->layoutVersion.get());

    model->perform(InboxCommand::expand);
    EXPECT_FALSE(model->collapsed->contains(mustSee));
    // t2 has its row back, but the selection is still on the header, and the open that follows
    // relies on that.
    EXPECT_EQ(model->layout->thread(threadRow(1)), threadNamed("t2"));

    // Return on a header folds it too; a single-section list folds nothing.
    model->perform(InboxCommand::open);
    EXPECT_TRUE(model->collapsed->contains(mustSee));
    // Cleared by hand, so that an empty set at the end shows the last collapse did nothing.
    model->collapsed.set({});
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1")})});
    model->selectRow(threadRow(0), false);
    model->perform(InboxCommand::collapse);
    EXPECT_TRUE(model->collapsed->empty());
}

TEST_F(InboxCommandsTest, CloseTakesOneStepAtATimeFromExtraRowsToTheEndOfTheSearch) {
    // Taken before the search opens, as this is the query the last close has to bring back.
    const ThreadQuery before = model->query.get();
    model->search.openSearch("lunch");
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1"), threadNamed("t2"), threadNamed("t3")})});
    // Together with the search, this stacks up five things to undo: the extra rows, the expanded
    // reading pane, the open thread, the search text and the search itself. The five closes below
    // each take off one, in that order, and leave the rest.
    model->selectRow(threadRow(0), true);
    model->triageModel.extendedRows.set({threadRow(1), threadRow(2)});
    model->isReadingExpanded.set(true);

    model->perform(InboxCommand::close);
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    EXPECT_EQ(model->triageModel.selectionAnchor, threadRow(0));
    EXPECT_TRUE(model->isReadingExpanded.get());

    model->perform(InboxCommand::close);
    EXPECT_FALSE(model->isReadingExpanded.get());
    EXPECT_EQ(model->openThread.get(), threadNamed("t1"));

    model->perform(InboxCommand::close);
    EXPECT_EQ(model->openThread.get(), std::nullopt);

    // With no thread open, close empties the search text but keeps the session and puts the
    // keyboard in the field. It takes one more close to end the search.
    model->perform(InboxCommand::close);
    ASSERT_TRUE(model->search.session.get());
    EXPECT_EQ(searchText(), "");
    EXPECT_TRUE(model->search.session.get()->keyboardInField);

    std::vector<std::string> spoken;
    // Announcements are collected from here on, so the list holds just what the last close says.
    model->announce = [&spoken](std::string text) { spoken.push_back(std::move(text)); };
    model->perform(InboxCommand::close);
    EXPECT_EQ(model->search.session.get(), std::nullopt);
    EXPECT_EQ(model->query.get(), before);
    EXPECT_EQ(spoken, std::vector<std::string>{"Search closed"});
}

TEST_F(InboxCommandsTest, AccountCommandsStepWithoutWrappingAndOnlyWithSeveralAccounts) {
    // With a single account there is nothing to choose between, so neither the tray nor a step
    // reacts.
    showSidebar({accountWithID("a")});
    model->perform(InboxCommand::chooseAccount);
    model->perform(InboxCommand::nextAccount);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_EQ(model->query->accountID, std::nullopt);
    EXPECT_FALSE(model->hasSeveralAccounts());

    showSidebar({accountWithID("a"), accountWithID("b")});
    // The steps run from all accounts to a and then b, without wrapping: there is no way back from
    // the first and none on from the last. The argument is the direction, true for onwards.
    EXPECT_FALSE(model->canCycleAccount(false));
    model->perform(InboxCommand::previousAccount);  // from "All accounts"
    EXPECT_EQ(model->query->accountID, std::nullopt);

    model->perform(InboxCommand::nextAccount);
    model->perform(InboxCommand::nextAccount);
    EXPECT_EQ(model->query->accountID, "b");
    EXPECT_FALSE(model->canCycleAccount(true));
    model->perform(InboxCommand::nextAccount);
    EXPECT_EQ(model->query->accountID, "b");

    model->perform(InboxCommand::previousAccount);
    model->perform(InboxCommand::previousAccount);
    EXPECT_EQ(model->query->accountID, std::nullopt);
    // The steps before were reported too, so only the last pair is looked at: from account a back
    // to all.
    EXPECT_EQ(placeChanges.back(), std::make_pair(Place::account("a"), Place::all()));

    model->perform(InboxCommand::chooseAccount);
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Accounts{}});
    model->perform(InboxCommand::nextAccount);  // not while a tray is open
    EXPECT_EQ(model->query->accountID, std::nullopt);
}

TEST_F(InboxCommandsTest, OpenOnAFailedListStartsOneRetryAndEveryCommandDropsAPendingReveal) {
    // start asks for the list, and the executor has to run before that request can be found in
    // source->lists.
    model->start();
    main.runUntilIdle();
    // The last entry is the read the model is waiting for. Failing it changes the phase only once
    // the executor has run again.
    source->lists.back().continuation.fail(std::make_exception_ptr(std::runtime_error("disk I/O error")));
    main.runUntilIdle();
    ASSERT_EQ(model->phase.get(), ListPhase::failed());
    ASSERT_EQ(source->lists.size(), 1u);

    // t9 is in no list here, so this reveal would wait until a command drops it.
    model->pendingReveal.set(ThreadID{"a", "t9"});
    model->perform(InboxCommand::open);
    EXPECT_EQ(model->pendingReveal.get(), std::nullopt);
    EXPECT_TRUE(model->isRetrying.get());
    main.runUntilIdle();
    // Sent while the first retry is still marked as running, so it must not start another.
    model->perform(InboxCommand::open);
    main.runUntilIdle();
    EXPECT_EQ(source->retries, 1);
    EXPECT_EQ(source->lists.size(), 2u);  // the failed list is read again without its back-off
    // The second read has not been answered, so the model still counts as retrying although the
    // source's retry has returned.
    EXPECT_TRUE(model->isRetrying.get());

    model->pendingReveal.set(ThreadID{"a", "t9"});
    model->perform(InboxCommand::nextAccount);  // does nothing else with no accounts
    EXPECT_EQ(model->pendingReveal.get(), std::nullopt);
}

TEST_F(InboxCommandsTest, AListFailedOnADamagedDatabaseIsToldAndOffersTheRepairInsteadOfAnotherTry) {
    int repairs = 0;
    // Setting this handler is what makes a repair possible. The next test leaves it unset and gets
    // a plain retry from the same command.
    model->onRepairStore = [&repairs] { ++repairs; };
    std::vector<std::string> spoken;
    model->announce = [&spoken](std::string text) { spoken.push_back(std::move(text)); };
    model->start();
    main.runUntilIdle();
    // The error itself decides what follows: the test above fails the same read with a plain
    // runtime_error and ends in a retry.
    source->lists.back().continuation.fail(
        std::make_exception_ptr(SqliteError(SQLITE_CORRUPT, "database disk image is malformed")));
    main.runUntilIdle();
    ASSERT_EQ(model->phase.get(), ListPhase::failed());
    EXPECT_EQ(model->storeDamage.get(), StoreDamage::found);
    EXPECT_EQ(model->status.liveStatusLine.get(), "The mail database is damaged.");
    EXPECT_EQ(model->status.syncStatus(), std::nullopt) << "never \"Up to date\" over a damaged database";
    EXPECT_EQ(spoken, std::vector<std::string>{"The mail database is damaged."});

    // Two opens but one repair: the first marks the model as retrying, and the second must add
    // nothing while that mark stands.
    model->perform(InboxCommand::open);
    model->perform(InboxCommand::open);
    main.runUntilIdle();
    EXPECT_EQ(repairs, 1);
    EXPECT_EQ(source->retries, 0) << "reading the damaged file again mends nothing";
    EXPECT_TRUE(model->isRetrying.get());
}

TEST_F(InboxCommandsTest, ADamagedDatabaseNoSessionRepairsIsStillToldAndTriedAgain) {
    model->start();
    main.runUntilIdle();
    // SQLITE_NOTADB counts as damage just as SQLITE_CORRUPT does, so the same line is shown.
    source->lists.back().continuation.fail(std::make_exception_ptr(SqliteError(SQLITE_NOTADB, "not a database")));
    main.runUntilIdle();
    EXPECT_EQ(model->status.liveStatusLine.get(), "The mail database is damaged.");
    // The column's facts say false although the damage is told, because onRepairStore is not set
    // here.
    EXPECT_FALSE(ThreadListColumnFacts::read(*model).storeIsDamaged) << "no repair is offered that would do nothing";
    model->perform(InboxCommand::open);
    main.runUntilIdle();
    EXPECT_EQ(source->retries, 1);
}

TEST_F(InboxCommandsTest, TriageShortcutsOpenAndCloseTheirTraysOnlyWhenTriageCanRun) {
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1")})});
    model->perform(InboxCommand::snooze);  // nothing to act on yet
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);

    // Rows alone are not enough for snooze; it needs a selected thread. The command then opens its
    // tray, and closes it again if it is the one showing.
    model->selectRow(threadRow(0), false);
    model->perform(InboxCommand::snooze);
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});
    model->perform(InboxCommand::showStack(StackKind::low));  // not while a tray is open
    EXPECT_EQ(model->query->destination, Destination::inbox());
    model->perform(InboxCommand::snooze);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);

    // With a different tray open, snooze replaces it instead of closing it.
    model->trays.openTray(InboxTray{InboxTray::From{}});
    model->perform(InboxCommand::snooze);
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});

    model->trays.closeTray();
    model->perform(InboxCommand::addToSpace);  // no spaces, no space editing
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    // One space in the sidebar is enough to make the command work; the row selected earlier is
    // still selected.
    showSidebar({}, {spaceWithID("s1")});
    model->perform(InboxCommand::addToSpace);
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Space{}});

    model->trays.closeTray();
    // The same command that was ignored under the open tray now changes the place.
    model->perform(InboxCommand::showStack(StackKind::low));
    EXPECT_EQ(model->query->destination, Destination::stack(StackKind::low));
}

TEST_F(InboxCommandsTest, AShownTodoPlaceTakesTheMovesAndIgnoresFoldsAndAccounts) {
    auto list = storedTodoList(main.executor());
    showLocalTodos(*list, {listedTodo("t1", 1), listedTodo("t2", 2), listedTodo("t3", 3)});
    list->place.set(TodoPlace::todos);
    // From here the commands go to the to-do list, whose place is already set, instead of the
    // thread list.
    model->todos.set(list);
    showSidebar({accountWithID("a"), accountWithID("b")});

    model->perform(InboxCommand::selectNext);
    EXPECT_EQ(list->selectedID.get(), "t1");
    model->perform(InboxCommand::selectNext);
    // The false means upwards: the two steps before ended on t2, and this one goes back to t1.
    model->perform(InboxCommand::extendSelection(false));
    EXPECT_EQ(list->selectedID.get(), "t1");
    // The to-do stays selected, and no thread may open, since the key belongs to the to-do list
    // while its place is shown.
    model->perform(InboxCommand::open);
    EXPECT_EQ(list->selectedID.get(), "t1");
    EXPECT_EQ(model->openThread.get(), std::nullopt);

    // Two accounts are in the sidebar, enough for both commands over the thread list. It is the
    // to-do place that keeps them off.
    model->perform(InboxCommand::nextAccount);
    model->perform(InboxCommand::chooseAccount);
    EXPECT_EQ(model->query->accountID, std::nullopt);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);

    const TodoPaneState inPane{.todoID = "t1", .hasKeyboard = true, .stepID = "s1"};
    list->pane.set(inPane);
    model->perform(InboxCommand::close);
    EXPECT_EQ(list->pane.get(), TodoPaneState{.todoID = "t1"});

    // With a tray open the keys go to the tray, as over the thread list.
    list->pane.set(inPane);
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    model->perform(InboxCommand::close);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_EQ(list->pane.get(), inPane);
}

// Requests from the window

TEST_F(InboxCommandsTest, RevealingAThreadGoesToThePlainInboxAndWaitsForIt) {
    model->start();
    main.runUntilIdle();
    // Starts in a space, with a filter on and a search open. The reveal has to undo all three, as
    // each could keep the thread out of the list.
    ThreadQuery inSpace;
    inSpace.spaceID = "s1";
    inSpace.filters.unreadOnly = true;
    model->query.set(inSpace);
    model->search.openSearch("lunch");

    // Counted first, because only the read that the reveal adds is of interest.
    const auto sidebarReads = source->sidebars.size();
    model->revealThread({"a", "t2"});
    EXPECT_EQ(model->search.session.get(), std::nullopt);
    EXPECT_EQ(model->query.get(), ThreadQuery{});
    // The plain inbox has not arrived yet, so the id is kept until its rows are there to select
    // from.
    EXPECT_EQ(model->pendingReveal.get(), (ThreadID{"a", "t2"}));
    EXPECT_EQ(source->sidebars.size(), sidebarReads + 1);
    EXPECT_EQ(placeChanges.back(), std::make_pair(Place::space("s1"), Place::all()));

    // The plain inbox shown: the thread is selected at once, or stays pending.
    model->phase.set(ListPhase::ready(false));
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1"), threadNamed("t2")})});
    // t3 is not among the rows and stays pending. The reveal after it takes over that wait, and as
    // t2 has a row it opens at once and leaves nothing pending.
    model->revealThread({"a", "t3"});
    EXPECT_EQ(model->pendingReveal.get(), (ThreadID{"a", "t3"}));
    model->revealThread({"a", "t2"});
    EXPECT_EQ(model->pendingReveal.get(), std::nullopt);
    EXPECT_EQ(model->openThread.get(), threadNamed("t2"));
}

TEST_F(InboxCommandsTest, RevealingASpaceLandsOnItsPlainInboxUnlessTheSidebarLostIt) {
    showSidebar({}, {spaceWithID("s1")});
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    model->pendingReveal.set(ThreadID{"a", "t1"});
    // A space the sidebar does not know leaves the query alone, yet the tray and the older pending
    // reveal are cleared all the same.
    model->revealSpace("gone");
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_EQ(model->pendingReveal.get(), std::nullopt);
    EXPECT_EQ(model->query.get(), ThreadQuery{});

    // A destination and a filter that must not carry over: afterwards the query holds the space
    // and nothing else.
    ThreadQuery filtered;
    filtered.destination = Destination::later();
    filtered.filters.hasAttachment = true;
    model->query.set(filtered);
    model->revealSpace("s1");
    ThreadQuery expected;
    expected.spaceID = "s1";
    EXPECT_EQ(model->query.get(), expected);
    // Comparing the whole vector shows that one change was reported: neither the unknown space nor
    // the query set by hand adds another.
    EXPECT_EQ(placeChanges, (std::vector<std::pair<Place, Place>>{{Place::all(), Place::space("s1")}}));
}

TEST_F(InboxCommandsTest, DigitsAndArrowsStepThroughSpacesAndDestinationsWithinTheirEnds) {
    showSidebar({}, {spaceWithID("s1"), spaceWithID("s2"), spaceWithID("s3"), spaceWithID("s4"), spaceWithID("s5")});
    // Spaces are numbered from one, and 0 leaves them: 2 is s2, while 9 lies past the five spaces
    // and is ignored.
    model->showSpace(9);
    EXPECT_EQ(model->query->spaceID, std::nullopt);
    model->showSpace(2);
    EXPECT_EQ(model->query->spaceID, "s2");
    model->showSpace(0);
    EXPECT_EQ(model->query->spaceID, std::nullopt);

    // The destinations form a line from the inbox through the stacks to later, without wrapping. A
    // step back from the inbox stays there, the low stack is followed by later, and a step on from
    // later stays too.
    model->showAdjacentDestination(false);
    EXPECT_EQ(model->query->destination, Destination::inbox());
    model->showAdjacentDestination(true);
    EXPECT_EQ(model->query->destination, Destination::stack(StackKind::mustSee));
    model->showAdjacentDestination(false);
    EXPECT_EQ(model->query->destination, Destination::inbox());
    model->showDestination(Destination::stack(StackKind::low));
    model->showAdjacentDestination(true);
    EXPECT_EQ(model->query->destination, Destination::later());
    model->showAdjacentDestination(true);
    EXPECT_EQ(model->query->destination, Destination::later());
}

TEST_F(InboxCommandsTest, UpcomingThreadsAndTheToolbarFollowTheListFromTheSelectedRow) {
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1"), threadNamed("t2")}),
              stackSection(StackKind::fyi, {threadNamed("tx")}), stackSection(StackKind::low, {threadNamed("t3")})});
    // Folding fyi takes tx out of the rows, so it must not turn up among the upcoming threads. The
    // layout is rebuilt by hand because the set is changed directly.
    model->collapsed.set({ThreadSection::ID::stack(StackKind::fyi)});
    model->rebuildLayout();
    EXPECT_EQ(model->toolbar(), std::nullopt);

    model->selectRow(threadRow(0), true);
    // Two threads after t1: t2 from the same section, then t3 from beyond the folded one. The
    // selected thread is not counted.
    EXPECT_EQ(model->upcomingThreads(2), (std::vector<ThreadSummary>{threadNamed("t2"), threadNamed("t3")}));
    EXPECT_EQ(model->upcomingThreads(0), std::vector<ThreadSummary>{});
    model->selectRow(threadRow(0, 2), true);
    EXPECT_EQ(model->upcomingThreads(2), std::vector<ThreadSummary>{});

    // The toolbar's steps are the list's: none back from the first row, none on from the last.
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1"), threadNamed("t3")})});
    model->selectRow(threadRow(0), true);
    auto toolbar = model->toolbar();
    ASSERT_TRUE(toolbar);
    // The first two flags are the steps back and on: t1 has only the one on, and t3 below only the
    // one back.
    EXPECT_EQ(*toolbar, ThreadToolbar(threadNamed("t1"), model->threadPane->availableActions(), false, true, false, false));
    model->selectRow(threadRow(1), true);
    EXPECT_EQ(*model->toolbar(), ThreadToolbar(threadNamed("t3"), model->threadPane->availableActions(), true, false, false, false));

    // In a to-do place the to-do list decides the steps and the link.
    auto list = storedTodoList(main.executor());
    // The address has capitals here and none in the linked to-do, so the link holds only if case
    // is ignored.
    list->setAccounts({listedAccount("a", "Ann@Example.com")});
    showLocalTodos(*list, {listedTodo("first", 1), listedTodo("linked", 2, "ann@example.com", "t3")});
    list->place.set(TodoPlace::todos);
    list->selectedID.set("linked");
    model->todos.set(list);
    // linked is the second of two to-dos, so there is a step back but none on. The last flag is
    // set now because the to-do links to the open thread.
    EXPECT_EQ(*model->toolbar(), ThreadToolbar(threadNamed("t3"), model->threadPane->availableActions(), true, false, false, true));
}

// The palette's entries that are commands of the table show the table's first key and run that
// command, each key of it reaches the same command, and each is available where the palette
// offers it: the key and the palette agree for every command the palette lists. Running an entry
// reaches the table's performer of its call and nothing else.
TEST_F(InboxCommandsTest, ThePalettesCommandsAreTheTablesWithItsKeys) {
    // Gives the commands something to act on: accounts and spaces to step between, two sections to
    // fold, an open thread and filters to clear. An entry that needs such a state could otherwise
    // be absent, and the check of ids further down would fail.
    showSidebar({accountWithID("a"), accountWithID("b")}, {spaceWithID("s1"), spaceWithID("s2")});
    model->phase.set(ListPhase::ready(false));
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1"), threadNamed("t2", true)}),
              stackSection(StackKind::low, {threadNamed("t3")})});
    model->selectRow(threadRow(0), true);
    ThreadQuery filtered = model->query.get();
    filtered.filters.unreadOnly = true;
    filtered.filters.hasAttachment = true;
    model->query.set(filtered);
    // Read once the whole state is set up, so the entries can be held against what the table says
    // of the same state.
    const std::vector<PaletteCommand> palette = model->paletteCommands();

    std::set<std::string_view> listed;
    for (const PaletteCommand& command : palette) {
        // Entries without a table command have no key or performer to compare and are passed over.
        if (!command.command) continue;
        SCOPED_TRACE(command.id);
        const CommandCall call = *command.command;
        listed.insert(call.id);
        ASSERT_NE(CommandTable::find(call.id), nullptr);
        EXPECT_TRUE(model->commands.isAvailable(call));
        const auto keys = CommandTable::keys(call);
        // The list's own arrows show on the fold of the selection's section; the table lists them
        // with no stroke of the shortcut table.
        if (keys.empty()) {
            if (call.id != "fold-section" && call.id != "unfold-section") EXPECT_EQ(command.key, std::nullopt);
        } else if (call.id != "show-space" || call.number <= 9) {
            // A command with several keys shows the first of them. Spaces numbered above 9 are
            // left out of this check.
            EXPECT_EQ(command.key, keys.front().hint());
        }
        // Goes the way of a key press, from the key to its action and from there to the call,
        // which must equal the one the entry carries.
        for (const auto& key : keys) EXPECT_EQ(CommandCall::of(*Shortcuts::action(key)), call) << key.hint();
    }
    // The families the palette runs through the table: the thread, triage, stacks, accounts,
    // spaces, filters and folds.
    for (const std::string_view id : {"close-thread", "expand-thread", "reply", "reply-all", "forward", "archive",
                                      "trash", "snooze", "add-to-space", "toggle-read", "show-stack", "choose-account",
                                      "next-account", "show-space", "filter-unread", "filter-attachment", "filter-from",
                                      "filter-needs-reply", "clear-filters", "fold-section", "toggle-fold"}) {
        // The loop above passes over an entry that has lost its command, so this is where such a
        // loss would show.
        EXPECT_TRUE(listed.contains(id)) << id;
    }
    // Each entry runs exactly its call: the table's performer hears it with its number.
    for (const PaletteCommand& command : palette) {
        if (!command.command) continue;
        SCOPED_TRACE(command.id);
        std::vector<CommandCall> heard;
        const std::string_view id = command.command->id;
        // Puts a listener in place of the real performer, so the entry's effect is not carried
        // out. An id that comes up again is bound anew, because the earlier listener refers to the
        // heard of a pass that has ended.
        model->commands.bind(id, {.isAvailable = [](int) { return true; },
                                  .perform = [&heard, id](int number) { heard.push_back({id, number}); }});
        command.run();
        EXPECT_EQ(heard, std::vector<CommandCall>{*command.command});
    }
}

// The palette's entry and the key run one command: the palette opens the snooze tray, and the
// key of the same entry, through the table, closes it again.
TEST_F(InboxCommandsTest, TheKeyAndThePaletteRunOneCommand) {
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1"), threadNamed("t2")})});
    model->selectRow(threadRow(0), false);
    const auto palette = model->paletteCommands();
    // Looked up by the palette's own id, which differs from the id of its command in the table,
    // "snooze".
    const auto snooze = std::find_if(palette.begin(), palette.end(),
                                     [](const PaletteCommand& command) { return command.id == "action.snooze"; });
    ASSERT_NE(snooze, palette.end());
    snooze->run();
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});
    // Takes the first key the table has for the entry's command, then turns it back into a call,
    // as a key press would.
    const auto key = CommandTable::keys(*snooze->command).front();
    EXPECT_TRUE(model->commands.perform(CommandCall::of(*Shortcuts::action(key))));
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
}

// The replies run wherever the reading pane can answer its open thread: a tray keeps their keys
// (the window's routing) but not the toolbar's buttons, which run through the same command.
TEST_F(InboxCommandsTest, TheRepliesGoToTheReadingPaneWhileItCanAnswerTheOpenThread) {
    showRows({stackSection(StackKind::mustSee, {threadNamed("t1")})});
    const auto forward = CommandCall::of(ShortcutAction::forward);
    // No thread is open yet, so the command is refused, and perform says so by returning false.
    EXPECT_FALSE(model->commands.perform(forward));
    model->selectRow(threadRow(0), true);
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    // Performed through the table directly, past the routing of keys, so the open tray must not
    // stop it.
    EXPECT_TRUE(model->commands.perform(CommandCall::of(ShortcutAction::replyAll)));
    model->trays.closeTray();
    main.runUntilIdle();
    // The list must hold the replyAll alone: the refused forward never reached the pane.
    EXPECT_EQ(composer->calls, (std::vector<ScriptedPaneActions::Call>{
                                   {ThreadPaneAction::replyAll, threadNamed("t1").id, std::nullopt}}));
    // An action the pane does not offer stays off, as its button is.
    composer->supported.erase(ThreadPaneAction::forward);
    // Support is asked for each action by itself, so reply stays available when forward is gone.
    EXPECT_FALSE(model->commands.isAvailable(forward));
    EXPECT_TRUE(model->commands.isAvailable(CommandCall::of(ShortcutAction::reply)));
}

}  // namespace
}  // namespace velmo
