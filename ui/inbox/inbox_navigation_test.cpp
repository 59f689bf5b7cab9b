// Names, places and the reading pane of the inbox model.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/reading/scripted_pane_actions_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

const Calendar kNavYork = *Calendar::gregorian("America/New_York", "en_US");
// An hour before this noon is still the same day, so threads made by navThread share a single date
// header within a section.
const InboxModel::Date kNavNow = *kNavYork.dateFrom({2026, 11, 2, 12, 0, 0});

// Tests compare whole summaries, so a thread built again with the same id and snippet equals the
// one on show, and a different snippet makes a newer version of the same thread.
ThreadSummary navThread(std::string id, std::string snippet = "") {
    ThreadSummary made;
    made.id = {"a", std::move(id)};
    made.subject = "Subject";
    made.snippet = std::move(snippet);
    made.lastDate = kNavNow - 1h;
    return made;
}

// The title is the same for each section, so tests find sections by position or stack.
ThreadSection navSection(StackKind stack, std::vector<ThreadSummary> threads) {
    return {ThreadSection::ID::stack(stack), "Stack", ThreadSlice(std::move(threads))};
}

SidebarSnapshot navSidebar(std::vector<SpaceSummary> spaces, std::vector<AccountSummary> accounts) {
    SidebarSnapshot snapshot;
    snapshot.spaces = std::move(spaces);
    snapshot.accounts = std::move(accounts);
    return snapshot;
}

// The model is made for each test but not started, so tests about rows and selection work on it
// without streams. Moves between places are collected as pairs of before and after.
class InboxNavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = source,
            .calendar = kNavYork,
            .locale = *Locale::named("en_US"),
            .clock = [] { return kNavNow; },
            .actionClock = [] { return kNavNow; },
            .mainExecutor = main.executor(),
        });
        // Subscribed before any test acts, so an empty placeChanges proves that no move was
        // announced.
        placeSubscription = model->onPlaceChange.subscribe(
            [this](const Place& before, const Place& after) { placeChanges.emplace_back(before, after); });
    }
    void TearDown() override {
        model.reset();
        main.runUntilNoWork();
    }

    // The query is set before start, so the first streams already ask for it. The sidebar is
    // applied directly once they are running, which makes its spaces and accounts known at once; a
    // move to a place it doesn't list is refused.
    void startAt(ThreadQuery query, SidebarSnapshot sidebar) {
        model->query.set(std::move(query));
        model->start();
        main.runUntilIdle();
        model->applySidebarSnapshot(std::move(sidebar));
    }

    // A search opened over the current query, as the search field leaves it.
    void openSearch(std::string text) {
        SearchSession session;
        session.text = text;
        // The origin must be taken before the search is written to the query, as ending the search
        // goes back to it.
        session.origin.query = model->query.get();
        session.origin.collapsed = model->collapsed.get();
        model->search.session.set(session);
        ThreadQuery searching = model->query.get();
        // The text is moved here, so the session had to take its copy earlier. The list isn't
        // restarted; a test that wants a stream for the search calls queryDidChange itself.
        searching.search = ThreadSearch{std::move(text)};
        model->query.set(std::move(searching));
    }

    // Sections and layout are separate properties, so both are written from the same data. The
    // sections are copied first and only then moved into the layout.
    void showRows(std::vector<ThreadSection> sections) {
        model->sections.set(sections);
        model->layout.set(ThreadListLayout(std::move(sections), {}, std::nullopt, kNavNow, kNavYork));
    }

    ManualMainExecutor main;
    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<InboxModel> model;
    std::vector<std::pair<Place, Place>> placeChanges;
    Subscription placeSubscription;
};

// Names

TEST_F(InboxNavigationTest, OnlyARealChangeOfNamesStepsTheLayoutVersionAndOnlyOnceAListIsShown) {
    auto snapshot = navSidebar({{"s1", "Home"}, {"s1", "Shadow"}, {"s2", "Work"}},
                              {{"a", "ann@mail.example.com"}, {"a", "other@else.org"}});
    model->applySidebarSnapshot(snapshot);
    // For a repeated id the first entry counts: "Shadow" doesn't replace "Home", and the label
    // comes from "mail.example.com" and not from "else.org".
    EXPECT_EQ(model->spaceNames, (InboxModel::Names{{"s1", "Home"}, {"s2", "Work"}}));
    EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", "mail"}}));

    // Before the first list snapshot the maps follow the sidebar and the version stays.
    snapshot.spaces[2].name = "Office";
    model->applySidebarSnapshot(snapshot);
    EXPECT_EQ(model->spaceName("s2"), "Office");
    EXPECT_EQ(model->layoutVersion.get(), 0);

    model->phase.set(ListPhase::ready(false));
    int told = 0;
    auto subscription = model->layoutVersion.subscribe([&told] { ++told; });
    // Counts change with almost any mail, but no name does, so the rows need no new layout and the
    // version stays.
    snapshot.spaces[0].unreadCount = 9;
    snapshot.accounts[0].unreadCount = 4;
    snapshot.allUnreadCount = 13;
    model->applySidebarSnapshot(snapshot);
    EXPECT_EQ(told, 0);

    // One visible name changes, which steps the version from 0 to 1 and is told once.
    snapshot.spaces[0].name = "House";
    model->applySidebarSnapshot(snapshot);
    EXPECT_EQ(model->spaceName("s1"), "House");
    EXPECT_EQ(model->layoutVersion.get(), 1);
    EXPECT_EQ(told, 1);
}

TEST_F(InboxNavigationTest, AccountLabelsPreferTheUsersNameThenTheShortNameThenTheAddress) {
    // The rows follow the order of preference: a name the user stored, the account's short name,
    // the first part of the domain, and last the address as it is. An address without an at sign
    // is treated as a domain, and "ann@..." has no usable part, so it is shown whole.
    const struct {
        const char* name;
        AccountSummary account;
        std::optional<std::string> userName;
        std::string label;
    } cases[] = {
        {"a user's name wins", {"a", "ann@work.example.com", std::string("Ann")}, "Mine", "Mine"},
        {"an empty user's name skips the short name", {"a", "ann@work.example.com", std::string("Ann")}, "", "work"},
        {"no user's name: the short name", {"a", "ann@work.example.com", std::string("Ann")}, std::nullopt, "Ann"},
        {"a two-part domain", {"a", "ann@example.com"}, std::nullopt, "example"},
        {"no at sign: all domain", {"a", "mail.example.com"}, std::nullopt, "mail"},
        {"a domain of dots", {"a", "ann@..."}, std::nullopt, "ann@..."},
        {"no address", {"a", ""}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the name stored by the previous row, which would otherwise win over this row's
        // account.
        model->accountNames.set({});
        // Storing nothing and storing an empty name are different cases: only the empty one
        // suppresses the short name.
        if (c.userName) model->accountNames.set({{"a", *c.userName}});
        model->applySidebarSnapshot(navSidebar({}, {c.account}));
        EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", c.label}}));
    }
}

// Places

TEST_F(InboxNavigationTest, TheCurrentPlaceWhileSearchingEndsTheSearchAndRestartsTheListQuietly) {
    startAt(ThreadQuery{.spaceID = "s1"}, navSidebar({{"s1", "Home"}}, {}));
    openSearch("invoice");
    model->queryDidChange();
    // Taken before the executor runs again. Exactly one more list follows, for the query without
    // the search.
    const auto lists = source->lists.size();

    // The place itself is already current, so only the search is ended: the list is read again,
    // but no change of place is announced and the sidebar keeps its stream.
    model->showPlace(Place::space("s1"));
    main.runUntilIdle();
    EXPECT_FALSE(model->isSearching());
    EXPECT_EQ(model->query.get(), ThreadQuery{.spaceID = "s1"});
    ASSERT_EQ(source->lists.size(), lists + 1);
    EXPECT_EQ(source->lists.back().query, ThreadQuery{.spaceID = "s1"});
    EXPECT_TRUE(placeChanges.empty());
    EXPECT_EQ(source->sidebars.size(), 1u);

    // With no search and no to-do place the same move does nothing, not even to the selection.
    model->selectedRow.set(3);
    model->showPlace(Place::space("s1"));
    main.runUntilIdle();
    EXPECT_EQ(model->selectedRow.get(), 3);
    EXPECT_EQ(source->lists.size(), lists + 1);
}

TEST_F(InboxNavigationTest, AMoveToAnotherPlaceRestartsTheSidebarOnlyWhenTheSpaceChanges) {
    // The unread filter is set to show that it survives the move, and account b is listed because
    // the model doesn't move to an account the sidebar lacks.
    startAt(ThreadQuery{.spaceID = "s1", .filters = {.unreadOnly = true}},
            navSidebar({{"s1", "Home"}}, {{"b", "bob@example.com"}}));
    int queryWrites = 0;
    auto subscription = model->query.subscribe([&queryWrites] { ++queryWrites; });

    model->showPlace(Place::account("b"));
    main.runUntilIdle();
    EXPECT_EQ(queryWrites, 2);  // the space, then the account
    // The account replaces the space rather than narrowing it, while the filter stays.
    EXPECT_EQ(model->query.get(), (ThreadQuery{.filters = {.unreadOnly = true}, .accountID = "b"}));
    ASSERT_EQ(source->sidebars.size(), 2u);
    // The sidebar follows the space, and going from s1 to an account leaves none.
    EXPECT_EQ(source->sidebars[1].spaceID, std::nullopt);
    EXPECT_EQ(source->lists.back().query, model->query.get());
    ASSERT_EQ(placeChanges.size(), 1u);
    EXPECT_EQ(placeChanges[0], std::make_pair(Place::space("s1"), Place::account("b")));
    EXPECT_EQ(model->currentAccount()->email, "bob@example.com");

    model->showSpace(std::nullopt);
    model->showPlace(Place::account("b"));  // all mail to an account: no space before or after
    main.runUntilIdle();
    EXPECT_EQ(source->sidebars.size(), 2u);
    // The first move, the step to all mail and the step back to the account make three.
    EXPECT_EQ(placeChanges.size(), 3u);
    EXPECT_EQ(model->currentSpaceName(), "All");
    model->query.set(ThreadQuery{.spaceID = "unnamed"});
    // A space id without a known name reads like all mail, so the title is never blank.
    EXPECT_EQ(model->currentSpaceName(), "All");
    model->query.set(ThreadQuery{.accountID = "gone"});
    // An account the sidebar doesn't list gives no value, so callers must allow for an empty
    // result.
    EXPECT_EQ(model->currentAccount(), std::nullopt);
}

TEST_F(InboxNavigationTest, EveryPartyThatSubscribedHearsAChangeOfPlaceUntilItsSubscriptionEnds) {
    startAt(ThreadQuery{}, navSidebar({{"s1", "Home"}}, {{"b", "bob@example.com"}}));
    std::vector<std::pair<Place, Place>> heardBySecond;
    auto second = model->onPlaceChange.subscribe(
        [&heardBySecond](const Place& before, const Place& after) { heardBySecond.emplace_back(before, after); });

    model->showPlace(Place::space("s1"));
    const std::vector<std::pair<Place, Place>> toSpace{{Place::all(), Place::space("s1")}};
    // The event carries the place left and the place reached, in that order.
    EXPECT_EQ(placeChanges, toSpace);
    EXPECT_EQ(heardBySecond, toSpace);

    second.cancel();
    // Showing a thread of account b from space s1 moves to all mail first. That gives one more
    // change of place, which the cancelled subscription must not hear.
    model->revealThread(ThreadID{"b", "t1"});
    EXPECT_EQ(placeChanges.back(), std::make_pair(Place::space("s1"), Place::all()));
    EXPECT_EQ(heardBySecond, toSpace);
}

TEST_F(InboxNavigationTest, APlaceTheSidebarDoesNotListStaysButAClosedSearchStillRestartsTheList) {
    startAt(ThreadQuery{.spaceID = "s1"}, navSidebar({{"s1", "Home"}}, {}));
    const auto lists = source->lists.size();
    model->showPlace(Place::account("gone"));
    main.runUntilIdle();
    // A refused move leaves the list stream untouched as well, so the user sees no reload.
    EXPECT_EQ(source->lists.size(), lists);

    openSearch("invoice");
    model->queryDidChange();
    main.runUntilIdle();
    model->showPlace(Place::space("gone"));
    main.runUntilIdle();
    // The search is closed before the place is looked up, so it ends even though the move is then
    // refused.
    EXPECT_FALSE(model->isSearching());
    EXPECT_EQ(model->query.get(), ThreadQuery{.spaceID = "s1"});
    EXPECT_EQ(source->lists.back().query, ThreadQuery{.spaceID = "s1"});
    // One stream for the search and one for the return to s1.
    EXPECT_EQ(source->lists.size(), lists + 2);
    EXPECT_TRUE(placeChanges.empty());
}

TEST_F(InboxNavigationTest, DestinationsAndNeedsReplyKeepThePlaceAndTheOtherFilters) {
    const ThreadQuery mustSee{.spaceID = "s1", .destination = Destination::stack(StackKind::mustSee),
                              .filters = {.unreadOnly = true, .hasAttachment = true}};
    startAt(mustSee, navSidebar({{"s1", "Home"}}, {}));
    const auto lists = source->lists.size();
    // Already the current destination, so this is not a change and asks for nothing.
    model->showDestination(Destination::stack(StackKind::mustSee));
    EXPECT_EQ(source->lists.size(), lists);

    model->showNeedsReply();
    EXPECT_TRUE(model->isShowingNeedsReply());
    // The needs-reply view takes the place of the must-see destination and adds its own filter to
    // the two already set.
    EXPECT_EQ(model->query.get(), (ThreadQuery{.spaceID = "s1", .filters = {.unreadOnly = true,
                                                                          .hasAttachment = true,
                                                                          .needsReply = true}}));
    // A second call is no toggle: the view is already on show and stays.
    model->showNeedsReply();
    main.runUntilIdle();
    // Checked after the executor has run, so it also covers the first call above: three calls, one
    // real change, one new list.
    EXPECT_EQ(source->lists.size(), lists + 1);

    // A shown to-do place is left, with its pane and the open thread, and the list read again.
    auto todos = storedTodoList(main.executor());
    showLocalTodos(*todos, {listedTodo("t1")});
    todos->place.set(TodoPlace::todos);
    todos->selectedID.set("t1");
    todos->pane.set(TodoPaneState{.todoID = "t1", .hasKeyboard = true, .editing = TodoPaneState::Field::title()});
    model->todos.set(todos);
    model->openThread.set(navThread("t1"));
    // Leaving a to-do place counts as a move even if the thread query stays as it was, so the list
    // is read once more.
    model->showDestination(Destination::inbox());
    main.runUntilIdle();
    EXPECT_EQ(todos->place.get(), std::nullopt);
    // The pane keeps its to-do but loses the keyboard and the field being edited, so keys no
    // longer go to a pane that was left.
    EXPECT_EQ(todos->pane.get(), TodoPaneState{.todoID = "t1"});
    EXPECT_EQ(model->openThread.get(), std::nullopt);
    // One list for the needs-reply view and one for leaving the to-dos.
    EXPECT_EQ(source->lists.size(), lists + 2);
    EXPECT_TRUE(placeChanges.empty());
    EXPECT_EQ(source->sidebars.size(), 1u);
}

// Reading

TEST_F(InboxNavigationTest, ThePaneHearsOncePerFrameAndANewThreadAloneIsMarkedRead) {
    std::vector<std::function<void()>> frames;
    model->afterFrame = [&frames](std::function<void()> work) { frames.push_back(std::move(work)); };
    auto actions = std::make_shared<ScriptedThreadActions>();
    // Set directly on the triage model, because the plain scripted source performs no thread
    // actions and nothing would be recorded.
    model->triageModel.actions = actions;
    const auto unread = [](std::string id, std::string snippet = "") {
        auto made = navThread(std::move(id), std::move(snippet));
        made.isUnread = true;
        return made;
    };
    // Refers into the pane, which belongs to the model, so it must not be read after the reset at
    // the end.
    const auto& shown = model->threadPane->thread;

    model->openThread.set(unread("t1"));
    model->openThread.set(unread("t1"));
    // The second store is equal to the first, so there is one frame, and until it runs the pane
    // shows nothing.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(shown.get(), std::nullopt);
    frames[0]();
    EXPECT_EQ(shown.get(), unread("t1"));

    model->openThread.set(unread("t1", "a newer snippet"));
    ASSERT_EQ(frames.size(), 2u);
    frames[1]();
    EXPECT_EQ(shown.get(), unread("t1", "a newer snippet"));
    // Same thread id, so the newer summary reaches the pane without another request for the
    // detail.
    EXPECT_EQ(source->details.size(), 1u);
    main.runUntilIdle();
    // Two different summaries of t1 were stored, but only opening it counted, so one call was
    // made.
    ASSERT_EQ(actions->calls.size(), 1u);

    model->openThread.set(unread("t2"));
    main.runUntilIdle();
    // The frame for t2 hasn't run, yet its call is there: marking as read waits for the executor
    // and not for the frame.
    ASSERT_EQ(actions->calls.size(), 2u);
    EXPECT_EQ(actions->calls[1].threads, (std::vector<ThreadID>{ThreadID{"a", "t2"}}));
    actions->finishAll();
    // Work of a frame that comes after the model went does nothing.
    model.reset();
    frames[2]();
}

TEST_F(InboxNavigationTest, AnOutgoingSearchHitGoesToItsHookAndTheSearchIsKept) {
    auto outgoing = navThread("draft-row");
    // The row's own id and the outgoing id differ on purpose: the hook must receive "d7", not
    // "draft-row".
    outgoing.match = SearchMatch{.location = ThreadLocation::drafts, .outgoingID = "d7"};
    openSearch("lunch");
    showRows({navSection(StackKind::mustSee, {navThread("t1"), outgoing})});
    std::vector<std::string> opened;
    model->onOpenOutgoing = [&opened](std::string id) { opened.push_back(std::move(id)); };

    // Both threads fall on the same day, so no header stands between them and the second directly
    // follows the first.
    const InboxModel::Row outgoingRow = *model->layout->firstThreadRow() + 1;
    model->selectRow(outgoingRow, false);
    EXPECT_FALSE(model->canExpandReading());
    // Opened beforehand, to show that the outgoing row neither replaces the thread being read nor
    // expands it.
    model->openThread.set(navThread("t1"));
    model->openExpanded(outgoingRow);
    EXPECT_EQ(opened, std::vector<std::string>{"d7"});
    EXPECT_EQ(model->openThread.get(), navThread("t1"));
    EXPECT_FALSE(model->isReadingExpanded.get());
    // The session is still there, but the keyboard has left its field, and the text was stored as
    // a recent search because a hit was used.
    EXPECT_FALSE(model->search.session.get()->keyboardInField);
    EXPECT_EQ(model->search.recentSearches.get(), std::vector<std::string>{"lunch"});
}

TEST_F(InboxNavigationTest, ADoubleClickOpensAndExpandsAThreadRowAndOnlySelectsAHeader) {
    showRows({navSection(StackKind::mustSee, {navThread("t1"), navThread("t2")}), navSection(StackKind::low, {navThread("t3")})});
    const auto& layout = model->layout.get();
    // The rows are taken as plain numbers while this layout is current. Each section brings its
    // own header and date header, so the second header is row 4, its date header 5 and t3 row 6.
    const InboxModel::Row header = *layout.rowOfHeader(1);
    const InboxModel::Row dateHeader = header + 1;
    const InboxModel::Row lowThread = *layout.rowOfThread(0, 1);

    // Date headers only divide the rows: selecting one does nothing, even with the request to open
    // it.
    model->selectRow(dateHeader, true);
    EXPECT_EQ(model->selectedRow.get(), std::nullopt);

    // A section header can be selected, but there is no thread behind it to open or expand.
    model->openExpanded(header);
    EXPECT_EQ(model->selectedRow.get(), header);
    EXPECT_EQ(model->openThread.get(), std::nullopt);
    EXPECT_FALSE(model->isReadingExpanded.get());
    model->toggleExpandedReading();  // a header shows nothing to read
    EXPECT_FALSE(model->isReadingExpanded.get());

    model->openExpanded(lowThread);
    EXPECT_EQ(model->openThread.get(), navThread("t3"));
    EXPECT_TRUE(model->isReadingExpanded.get());
    // The same action works as a switch: it ends the expansion and leaves the thread open.
    model->performPaneAction(ThreadPaneAction::expand);
    EXPECT_FALSE(model->isReadingExpanded.get());
    EXPECT_EQ(model->openThread.get(), navThread("t3"));

    // A header of a single-section list is not selectable.
    showRows({navSection(StackKind::mustSee, {navThread("t1")})});
    model->selectRow(0, false);
    // The header was refused, so the earlier selection stays as it was.
    EXPECT_EQ(model->selectedRow.get(), lowThread);
}

TEST_F(InboxNavigationTest, ExpandingOpensTheSelectedThreadButNotWhileATrayIsOpen) {
    showRows({navSection(StackKind::mustSee, {navThread("t1"), navThread("t2")})});
    const InboxModel::Row second = *model->layout->firstThreadRow() + 1;
    // The false selects without opening, so the thread is opened only by the expansion below.
    model->selectRow(second, false);
    EXPECT_TRUE(model->canExpandReading());

    // An open tray has the keyboard, so expanding must change neither the open thread nor the
    // layout of the window.
    model->trays.tray.set(InboxTray{InboxTray::Snooze{}});
    model->toggleExpandedReading();
    EXPECT_EQ(model->openThread.get(), std::nullopt);
    EXPECT_FALSE(model->isReadingExpanded.get());

    model->trays.tray.set(std::nullopt);
    model->toggleExpandedReading();
    EXPECT_EQ(model->openThread.get(), navThread("t2"));
    EXPECT_TRUE(model->isReadingExpanded.get());

    // Closing the thread ends the expansion.
    model->queryDidChange();
    EXPECT_FALSE(model->isReadingExpanded.get());
}

TEST_F(InboxNavigationTest, ToolbarActionsGoToTheInboxOrThePane) {
    auto composer = std::make_shared<ScriptedPaneActions>();
    // Replaces the model from SetUp, since the composer is handed over at construction.
    model = InboxModel::make(InboxModel::Options{
        .source = source,
        .paneActions = composer,
        .calendar = kNavYork,
        .locale = *Locale::named("en_US"),
        .clock = [] { return kNavNow; },
        .mainExecutor = main.executor(),
    });
    showRows({navSection(StackKind::mustSee, {navThread("t1"), navThread("t2")})});
    // The true opens the row as well, which gives next and previous a thread to start from.
    model->selectRow(*model->layout->firstThreadRow(), true);
    model->performPaneAction(ThreadPaneAction::next);
    EXPECT_EQ(model->openThread.get(), navThread("t2"));
    model->performPaneAction(ThreadPaneAction::previous);
    EXPECT_EQ(model->openThread.get(), navThread("t1"));
    model->performPaneAction(ThreadPaneAction::reply);
    model->performPaneAction(ThreadPaneAction::archive);
    main.runUntilIdle();
    // The reply reaches the composer without a message id; the source performs no thread
    // actions, so the pane can only hint the archive.
    EXPECT_EQ(composer->calls,
              (std::vector<ScriptedPaneActions::Call>{{ThreadPaneAction::reply, navThread("t1").id, std::nullopt}}));
    EXPECT_EQ(model->threadPane->hintedAction.get(), ThreadPaneAction::archive);
    // Hinting an action and being able to perform it are separate: the archive was hinted because
    // nobody can carry it out, while the reply has the composer.
    EXPECT_FALSE(model->threadPane->canPerform(ThreadPaneAction::archive));
    EXPECT_TRUE(model->threadPane->canPerform(ThreadPaneAction::reply));
}

TEST_F(InboxNavigationTest, TheModelCountsInItsOwnLocale) {
    // The grouping comma comes from the en_US locale given in the options, and the plural is added
    // for any count that isn't one, as the second line shows.
    EXPECT_EQ(model->countPhrase(1234, "thread"), "1,234 threads");
    EXPECT_EQ(model->countPhrase(1, "space"), "1 space");
}

}  // namespace
}  // namespace velmo
