/*
 * Runs an inbox model against a scripted source and an executor that moves only when told to, then
 * compares what the source was asked for with what the model's properties hold. The usual path is
 * a loop: change the query or start the model, run the executor, push a snapshot or a failure
 * through a continuation the source recorded, and run the executor again before reading the
 * result. Both clocks return one fixed noon, and the fixture records restart waits instead of
 * sleeping them. Frame hooks are replaced by lists of closures that a test calls itself, which
 * shows the state before and after a frame.
 */
#include "ui/inbox/inbox_model.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Must stay above the date below, which is computed from it while the globals of this file are
// initialized in order.
const Calendar kInboxYork = *Calendar::gregorian("America/New_York", "en_US");
// Noon on the day after New York leaves daylight saving time, so subtracting 72h lands at 13:00
// local time on October 30, not at noon.
const InboxModel::Date kInboxNow = *kInboxYork.dateFrom({2026, 11, 2, 12, 0, 0});

// By default the thread is dated 11:00 on the fixed day, which files it under today. Two calls
// with the same arguments give equal summaries, and the tests rely on that when they compare whole
// threads.
ThreadSummary inboxThread(std::string id, InboxModel::Date lastDate = kInboxNow - 1h) {
    ThreadSummary thread;
    thread.id = {"a", std::move(id)};
    thread.subject = "Subject";
    thread.lastDate = lastDate;
    return thread;
}

ThreadQuery spaceQuery(std::string spaceID) {
    ThreadQuery query;
    query.spaceID = std::move(spaceID);
    return query;
}

// The snapshot names the query it answers because the model drops one whose query is not its
// current one. A test must therefore pass the query the model holds at that moment, or mean the
// snapshot to be ignored.
ThreadListSnapshot listSnapshot(ThreadQuery query, ListPhase phase = ListPhase::ready(false)) {
    ThreadListSnapshot snapshot;
    snapshot.query = std::move(query);
    snapshot.sections.push_back({ThreadSection::ID::stack(StackKind::mustSee), "Must see",
                                 ThreadSlice(std::vector<ThreadSummary>{inboxThread("t1")})});
    snapshot.phase = phase;
    return snapshot;
}

// Writes a copy of the current value back and returns how often subscribers were told: 0 for a
// property that compares before it announces, 1 for one that announces regardless. The
// subscription is local, so counting ends with the call.
template <class T, Announce kPolicy>
int announcementsOfEqualWrite(Observable<T, kPolicy>& property) {
    int told = 0;
    auto subscription = property.subscribe([&told] { ++told; });
    property.set(T(property.get()));
    return told;
}

// Members are destroyed from the bottom up, so the executor, declared first, goes last. The
// model's wait callback writes to restartWaits through this, which is why the model is reset and
// its work drained in TearDown, while all members still exist.
class InboxModelTest : public ::testing::Test {
protected:
    // Cancelled tasks end their waits on the executor, which must see them through first.
    void TearDown() override {
        model.reset();
        main.runUntilNoWork();
    }

    // Both clocks give the same constant, so ages, day headers and due times come out alike on
    // each run.
    InboxModel::Options options(std::shared_ptr<InboxSource> from) {
        return InboxModel::Options{
            .source = std::move(from),
            .calendar = kInboxYork,
            .locale = *Locale::named("en_US"),
            .clock = [] { return kInboxNow; },
            .actionClock = [] { return kInboxNow; },
            .mainExecutor = main.executor(),
            .streamRestartWait =
                [this](Duration wait) -> asio::awaitable<void> {
                // Records the wait and returns at once, so a single runUntilIdle carries a failed
                // stream through to its next request. The coroutine reaches this through the
                // stored closure, which must still exist when the coroutine runs.
                restartWaits.push_back(wait);
                co_return;
            },
        };
    }

    std::shared_ptr<InboxModel> make() { return InboxModel::make(options(source)); }
    std::shared_ptr<InboxModel> make(std::shared_ptr<InboxSource> from) { return InboxModel::make(options(from)); }

    ManualMainExecutor main;
    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<InboxModel> model;
    std::vector<Duration> restartWaits;
};

TEST_F(InboxModelTest, StartsOneTaskOfEachKindOnceWithTheQueryCurrentThen) {
    model = make();
    model->query.set(spaceQuery("s1"));
    // Before start a query change opens no stream; it only decides what the first streams will ask
    // for.
    model->queryDidChange();
    main.runUntilIdle();
    EXPECT_TRUE(source->lists.empty());
    EXPECT_FALSE(model->listTask.get());

    model->start();
    main.runUntilIdle();
    // The task handles are kept to compare identity: a second start that replaced a task would
    // show here even if the source had been asked only once.
    const auto firstList = model->listTask.get();
    const auto firstSidebar = model->sidebarTask.get();
    model->start();
    main.runUntilIdle();

    ASSERT_EQ(source->sidebars.size(), 1u);
    ASSERT_EQ(source->lists.size(), 1u);
    // The space comes from the query set after construction, so the model reads the query at start
    // and not when it is made.
    EXPECT_EQ(source->sidebars[0].spaceID, "s1");
    EXPECT_EQ(source->lists[0].query, spaceQuery("s1"));
    EXPECT_EQ(model->listTask.get(), firstList);
    EXPECT_EQ(model->sidebarTask.get(), firstSidebar);
    EXPECT_TRUE(model->hasStarted.get());
}

TEST_F(InboxModelTest, ASpaceChangeRestartsTheSidebarAloneAndSnapshotsReachTheModel) {
    model = make();
    model->start();
    main.runUntilIdle();
    // Copied out of the vector, because the second observation appends to it and could move its
    // elements.
    const auto oldSidebar = source->sidebars[0].continuation;

    model->query.set(spaceQuery("s2"));
    model->startSidebarObservation();
    main.runUntilIdle();
    ASSERT_EQ(source->sidebars.size(), 2u);
    EXPECT_EQ(source->sidebars[1].spaceID, "s2");
    // Writing the query and restarting the sidebar leaves the list stream alone; that needs
    // queryDidChange, called further down.
    EXPECT_EQ(source->lists.size(), 1u);
    // A yield returns false once nobody consumes the stream, which is how these tests see that an
    // observation has ended.
    EXPECT_FALSE(oldSidebar.yield(SidebarSnapshot{}));

    SidebarSnapshot snapshot;
    snapshot.spaces = {{"s2", "Home"}};
    EXPECT_TRUE(source->sidebars[1].continuation.yield(snapshot));
    main.runUntilIdle();
    EXPECT_EQ(model->sidebar.get(), snapshot);
    EXPECT_TRUE(model->hasSidebar.get());
    // The id-to-name map is rebuilt from the snapshot's spaces as part of applying it.
    EXPECT_EQ(model->spaceNames, (InboxModel::Names{{"s2", "Home"}}));

    // The list task still reads the query it started with; its snapshots no longer match.
    EXPECT_TRUE(source->lists[0].continuation.yield(listSnapshot(ThreadQuery{}, ListPhase::failed())));
    main.runUntilIdle();
    // The yield was accepted, as the stream is still open, but its empty query differs from the
    // current s2, so not even the failed phase is taken over.
    EXPECT_EQ(model->phase.get(), std::nullopt);
    // Ends the old list stream and opens one for the query as it is now, after which a snapshot
    // for s2 matches and is applied.
    model->queryDidChange();
    main.runUntilIdle();
    ASSERT_EQ(source->lists.size(), 2u);
    EXPECT_TRUE(source->lists[1].continuation.yield(listSnapshot(spaceQuery("s2"))));
    main.runUntilIdle();
    EXPECT_EQ(model->phase.get(), ListPhase::ready(false));
    EXPECT_EQ(model->sections->size(), 1u);
}

TEST_F(InboxModelTest, SidebarSnapshotsAfterTheFirstWaitForTheListFrameAndTheLastOfThemIsApplied) {
    model = make();
    std::vector<std::function<void()>> frames;
    // Collects the work instead of running it, so the test decides when the list frame happens.
    model->afterListFrame = [&frames](std::function<void()> work) { frames.push_back(std::move(work)); };
    model->start();
    main.runUntilIdle();
    const auto named = [](const std::string& name) {
        SidebarSnapshot snapshot;
        snapshot.spaces = {{"s1", name}};
        return snapshot;
    };

    // The first shows at once: before it the window has no sidebar to show.
    EXPECT_TRUE(source->sidebars[0].continuation.yield(named("First")));
    main.runUntilIdle();
    EXPECT_EQ(model->sidebar.get(), named("First"));
    EXPECT_TRUE(frames.empty());

    EXPECT_TRUE(source->sidebars[0].continuation.yield(named("Second")));
    EXPECT_TRUE(source->sidebars[0].continuation.yield(named("Third")));
    main.runUntilIdle();
    EXPECT_EQ(model->sidebar.get(), named("First")) << "nothing before the frame";
    // Two snapshots asked for one frame: the later one replaced the one still waiting, so "Second"
    // is never shown.
    ASSERT_EQ(frames.size(), 1u);
    frames[0]();
    EXPECT_EQ(model->sidebar.get(), named("Third"));
    EXPECT_EQ(model->spaceNames, (InboxModel::Names{{"s1", "Third"}}));

    // A snapshot the old observation left waiting goes with it.
    EXPECT_TRUE(source->sidebars[0].continuation.yield(named("Stale")));
    main.runUntilIdle();
    // The first frame used up its request, so the next snapshot has to ask for another.
    ASSERT_EQ(frames.size(), 2u);
    model->startSidebarObservation();
    main.runUntilIdle();
    // The closure still runs, but restarting the observation discarded the waiting snapshot, so it
    // finds nothing to apply and "Third" stays.
    frames[1]();
    EXPECT_EQ(model->sidebar.get(), named("Third"));
}

// What the pane may hand over depends on two things: whether the source implements the thread
// actions, and whether a to-do list is set. The plain scripted source offers none, so the model
// starts with null actions and an empty set.
TEST_F(InboxModelTest, ThreadActionsComeFromTheSourceOnlyWhenItPerformsThem) {
    model = make();
    EXPECT_EQ(model->triageModel.actions, nullptr);
    EXPECT_EQ(model->triageModel.spaceEditing, nullptr);
    EXPECT_TRUE(model->threadPane->hostActions->empty());
    model->todos.set(storedTodoList(main.executor()));
    // Works the set out again now that a to-do list exists. It gains the to-do action alone, since
    // the source still performs no thread actions.
    model->updatePaneHostActions();
    EXPECT_EQ(model->threadPane->hostActions.get(), (std::set<ThreadPaneAction>{ThreadPaneAction::todo}));

    auto acting = std::make_shared<ActingInboxSource>();
    auto actingModel = InboxModel::make(options(acting));
    // The cast yields the address of the ThreadActions base, which can differ from the address of
    // the whole object when a class has several bases.
    EXPECT_EQ(actingModel->triageModel.actions.get(), static_cast<ThreadActions*>(acting.get()));
    // The to-do action is absent because this second model was given no to-do list.
    const std::set<ThreadPaneAction> triage{ThreadPaneAction::archive, ThreadPaneAction::trash,
                                            ThreadPaneAction::toggleRead, ThreadPaneAction::snooze,
                                            ThreadPaneAction::addToSpace};
    EXPECT_EQ(actingModel->threadPane->hostActions.get(), triage);

    // Given actions win over the source's.
    auto given = std::make_shared<ActingInboxSource>();
    // The local variable hides the method of the same name, hence the call through this.
    auto options = this->options(acting);
    options.actions = given;
    EXPECT_EQ(InboxModel::make(options)->triageModel.actions.get(), static_cast<ThreadActions*>(given.get()));
}

TEST_F(InboxModelTest, ThePaneHandsItsHostActionsToTheInboxWhileTheModelLives) {
    model = make(std::make_shared<ActingInboxSource>());
    int todoCommands = 0;
    model->performTodoCommand = [&todoCommands] { ++todoCommands; };
    // A to-do place is shown, so the open thread is what triage acts on.
    auto list = storedTodoList(main.executor());
    list->place.set(TodoPlace::today);
    model->todos.set(list);
    model->updatePaneHostActions();
    model->openThread.set(inboxThread("t1"));
    // A shared pointer of its own keeps the pane alive after the model is reset below.
    auto pane = model->threadPane;
    pane->perform(ThreadPaneAction::snooze, std::nullopt);
    // The pane doesn't snooze by itself; its handler opens the snooze tray of the inbox.
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});
    pane->perform(ThreadPaneAction::todo, std::nullopt);
    EXPECT_EQ(todoCommands, 1);
    // An action the inbox took over leaves no hint, and the hint is what tells a handled action
    // from an unhandled one.
    EXPECT_EQ(pane->hintedAction.get(), std::nullopt);
    // No performer was given, so a reply is only hinted.
    pane->perform(ThreadPaneAction::reply, std::nullopt);
    EXPECT_EQ(pane->hintedAction.get(), ThreadPaneAction::reply);

    // The pane may outlive the inbox; its handler then does nothing.
    model.reset();
    pane->perform(ThreadPaneAction::todo, std::nullopt);
    EXPECT_EQ(todoCommands, 1);
    // Opening nothing is another path that must work in a pane whose model is gone.
    pane->open(std::nullopt);
}

// Snapshots are applied directly here, so neither the streams nor the executor take part and the
// pane must be up to date as soon as the call returns.
TEST_F(InboxModelTest, EachSidebarSnapshotTellsThePaneTheOfflineStateAndTheUsersOwnAddresses) {
    model = make();
    SidebarSnapshot snapshot;
    snapshot.isOffline = true;
    snapshot.accounts = {AccountSummary{"a", "Ann.Lee@Example.COM"}, AccountSummary{"b", "bo@example.org"}};
    model->applySidebarSnapshot(snapshot);
    EXPECT_TRUE(model->threadPane->isOffline.get());
    EXPECT_EQ(model->threadPane->myAddresses.get(),
              (std::set<std::string>{"ann.lee@example.com", "bo@example.org"}));

    // An equal set is stored quietly; coming back online is told.
    int told = 0;
    auto addresses = model->threadPane->myAddresses.subscribe([&told] { ++told; });
    auto offline = model->threadPane->isOffline.subscribe([&told] { ++told; });
    snapshot.isOffline = false;
    // Only the spelling changes, so the lowered set is equal to the stored one and is not
    // announced.
    snapshot.accounts[0].email = "ann.lee@example.com";
    model->applySidebarSnapshot(snapshot);
    EXPECT_FALSE(model->threadPane->isOffline.get());
    // Both subscriptions feed one counter: 0 from the addresses plus 1 from the change back to
    // online.
    EXPECT_EQ(told, 1);
}

// Both macros expect a local named m in the calling scope, and print the property's name on
// failure, since the long list below would otherwise be hard to read.
#define EXPECT_QUIET_ON_EQUAL_WRITE(property) EXPECT_EQ(announcementsOfEqualWrite(m.property), 0) << #property
#define EXPECT_ANNOUNCES_EQUAL_WRITE(property) EXPECT_EQ(announcementsOfEqualWrite(m.property), 1) << #property

TEST_F(InboxModelTest, EqualWritesStayQuietExceptOnTheAlwaysAnnouncingProperties) {
    model = make();
    auto& m = *model;
    // Several properties get a value first, so that the equal write compares filled optionals and
    // maps and not just empty ones.
    m.trays.tray.set(InboxTray{InboxTray::SpaceEditor{}});
    m.search.session.set(SearchSession{});
    m.openThread.set(inboxThread("t1"));
    m.phase.set(ListPhase::ready(true));
    m.accountNames.set({{"a", "Work"}});
    EXPECT_QUIET_ON_EQUAL_WRITE(sidebar);
    EXPECT_QUIET_ON_EQUAL_WRITE(query);
    EXPECT_QUIET_ON_EQUAL_WRITE(collapsed);
    EXPECT_QUIET_ON_EQUAL_WRITE(layoutVersion);
    EXPECT_QUIET_ON_EQUAL_WRITE(phase);
    EXPECT_QUIET_ON_EQUAL_WRITE(emptyInboxMoment);
    EXPECT_QUIET_ON_EQUAL_WRITE(hasEmptiedInbox);
    EXPECT_QUIET_ON_EQUAL_WRITE(selectedRow);
    EXPECT_QUIET_ON_EQUAL_WRITE(openThread);
    EXPECT_QUIET_ON_EQUAL_WRITE(isReadingExpanded);
    EXPECT_QUIET_ON_EQUAL_WRITE(trays.tray);
    EXPECT_QUIET_ON_EQUAL_WRITE(trays.trayHighlight);
    EXPECT_QUIET_ON_EQUAL_WRITE(trays.senderSuggestions);
    EXPECT_QUIET_ON_EQUAL_WRITE(isRetrying);
    EXPECT_QUIET_ON_EQUAL_WRITE(trays.senderSearch);
    EXPECT_QUIET_ON_EQUAL_WRITE(trays.iconSearch);
    EXPECT_QUIET_ON_EQUAL_WRITE(trays.accountSearch);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.spaceEditor);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.isNamingSpace);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.newSpaceName);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.newSpaceHint);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.alwaysForSender);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.alwaysForDomain);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.extendedRows);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.undoNotice);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.redoable);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.actionNotice);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.failures);
    EXPECT_QUIET_ON_EQUAL_WRITE(triageModel.listChange);
    EXPECT_QUIET_ON_EQUAL_WRITE(trays.trayOrigin);
    EXPECT_QUIET_ON_EQUAL_WRITE(trays.snoozeText);
    EXPECT_QUIET_ON_EQUAL_WRITE(search.session);
    EXPECT_QUIET_ON_EQUAL_WRITE(search.recentSearches);
    EXPECT_QUIET_ON_EQUAL_WRITE(search.searchSenders);
    EXPECT_QUIET_ON_EQUAL_WRITE(isListAtTop);
    EXPECT_QUIET_ON_EQUAL_WRITE(showsFocusRing);
    EXPECT_QUIET_ON_EQUAL_WRITE(keyboardRegion);
    EXPECT_QUIET_ON_EQUAL_WRITE(opensThreadAt);
    EXPECT_QUIET_ON_EQUAL_WRITE(listTask);
    EXPECT_QUIET_ON_EQUAL_WRITE(sidebarTask);
    EXPECT_QUIET_ON_EQUAL_WRITE(trays.suggestionTask);
    EXPECT_QUIET_ON_EQUAL_WRITE(hasStarted);
    EXPECT_QUIET_ON_EQUAL_WRITE(announcedQuery);
    EXPECT_QUIET_ON_EQUAL_WRITE(pendingReveal);
    EXPECT_QUIET_ON_EQUAL_WRITE(accountNames);
    EXPECT_QUIET_ON_EQUAL_WRITE(hasSidebar);
    EXPECT_QUIET_ON_EQUAL_WRITE(status.isShowingUpToDate);
    EXPECT_QUIET_ON_EQUAL_WRITE(status.liveSyncCount);
    EXPECT_QUIET_ON_EQUAL_WRITE(status.isProgressLineDue);

    // The to-do property is given a real list, so its equal write stores the same pointer again
    // and must still be announced.
    m.todos.set(storedTodoList(main.executor()));
    // For these an equal write is told exactly once. Moving one of them to a comparing policy
    // would fail here.
    EXPECT_ANNOUNCES_EQUAL_WRITE(layout);
    EXPECT_ANNOUNCES_EQUAL_WRITE(sections);
    EXPECT_ANNOUNCES_EQUAL_WRITE(time);
    EXPECT_ANNOUNCES_EQUAL_WRITE(whatsNew);
    EXPECT_ANNOUNCES_EQUAL_WRITE(todos);

    int told = 0;
    auto subscription = m.search.session.subscribe([&told] { ++told; });
    // An edit in place is told once, whatever number of fields it touches. The closure
    // dereferences the optional, so it depends on the session stored at the top of this test.
    m.search.session.edit([](std::optional<SearchSession>& search) { search->isPending = false; });
    EXPECT_EQ(told, 1);
}

// Storing a thread and showing it in the pane are separate steps. Without an afterFrame hook the
// pane follows within the store itself; with one, the pane waits for the frame.
TEST_F(InboxModelTest, EveryStoreOfTheOpenThreadSchedulesThePane) {
    model = make();
    int told = 0;
    auto subscription = model->openThread.subscribe([&told] { ++told; });
    model->openThread.set(inboxThread("t1"));
    // An equal store, so subscribers hear of the pair once.
    model->openThread.set(inboxThread("t1"));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(model->threadPane->thread.get(), inboxThread("t1"));
    auto newer = inboxThread("t1");
    newer.snippet = "a newer snippet";
    model->openThread.set(newer);
    EXPECT_EQ(model->threadPane->thread.get(), newer);
    // The pane follows the thread's detail once, whatever the summary.
    ASSERT_EQ(source->details.size(), 1u);
    EXPECT_EQ(source->details[0], inboxThread("t1").id);

    // With frames, stores between two frames make one call with the thread open at the frame.
    std::vector<std::function<void()>> frames;
    model->afterFrame = [&frames](std::function<void()> work) { frames.push_back(std::move(work)); };
    model->isReadingExpanded.set(true);
    model->openThread.set(inboxThread("t2"));
    model->openThread.set(std::nullopt);
    // Ending the expansion doesn't wait for a frame: it happens in the store that leaves no thread
    // open.
    EXPECT_FALSE(model->isReadingExpanded.get());
    // The first store sets isPaneScheduled and asks for a frame. The second sees the flag and asks
    // for none, and the frame reads whatever is open when it runs.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(model->isPaneScheduled);
    EXPECT_EQ(model->threadPane->thread.get(), newer);
    frames[0]();
    // The flag must be cleared by the frame, or later stores would never ask for another one.
    EXPECT_FALSE(model->isPaneScheduled);
    EXPECT_EQ(model->threadPane->thread.get(), std::nullopt);
    // The thread open only between two frames never reached the pane.
    EXPECT_EQ(source->details.size(), 1u);
}

// Labels are derived from the sidebar's accounts and the user's own names, so a change of either
// rebuilds them. The layout version steps only if the labels differ and a list has been shown.
TEST_F(InboxModelTest, AccountNamesRebuildTheLabelsOnlyWhenTheyChange) {
    model = make();
    SidebarSnapshot snapshot;
    snapshot.accounts = {{"a", "ann@work.example.com", std::string("Ann")}};
    model->applySidebarSnapshot(snapshot);
    EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", "Ann"}}));
    EXPECT_EQ(model->layoutVersion.get(), 0);  // no list shown yet

    // Having a phase at all is what counts as a list being shown, so version steps are expected
    // from here on.
    model->phase.set(ListPhase::ready(false));
    model->accountNames.set({{"a", "Mine"}});
    EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", "Mine"}}));
    EXPECT_EQ(model->layoutVersion.get(), 1);
    // An equal map leaves the version at 1, so rows aren't laid out again for nothing.
    model->accountNames.set({{"a", "Mine"}});
    EXPECT_EQ(model->layoutVersion.get(), 1);
    model->accountNames.set({{"a", ""}});
    // An empty name doesn't bring "Ann" back: the label falls through to the first part of the
    // domain, "work" from "work.example.com".
    EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", "work"}}));
    EXPECT_EQ(model->layoutVersion.get(), 2);
}

TEST_F(InboxModelTest, TwoAccountsWhoseLabelsReadAlikeAreToldApartByTheirDomains) {
    model = make();
    SidebarSnapshot snapshot;
    snapshot.accounts = {{"a", "ann@example.com"}, {"b", "ann@example.org"}};
    model->applySidebarSnapshot(snapshot);
    // Each account alone would read "example", the first part of its domain. As the two collide,
    // both show the whole domain.
    EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", "example.com"}, {"b", "example.org"}}));
    // A name stored for one leaves the other its domain, which still reads apart from the name.
    model->accountNames.set({{"a", "example"}});
    // The stored name equals the short label the other account would have had, so that one keeps
    // "example.org".
    EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", "example"}, {"b", "example.org"}}));
    model->accountNames.set({{"a", "Work"}});
    // With "Work" stored nothing collides any more, and the other account returns to its short
    // label.
    EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", "Work"}, {"b", "example"}}));
}

TEST_F(InboxModelTest, ANewTrayTextResetsWhatDependsOnIt) {
    model = make();
    // The three texts share one rule: a real change moves the highlight back to the first row,
    // since the rows under it may differ, while an equal write leaves the highlight where it was.
    for (auto* text : {&model->trays.snoozeText, &model->trays.iconSearch, &model->trays.accountSearch}) {
        model->trays.trayHighlight.set(2);
        text->set("x");
        EXPECT_EQ(model->trays.trayHighlight.get(), 0);
        model->trays.trayHighlight.set(2);
        text->set("x");
        EXPECT_EQ(model->trays.trayHighlight.get(), 2);
        // Clears the text again, so that one tray's filter doesn't stay behind for the next round.
        text->set("");
    }

    model->triageModel.newSpaceHint.set("Give the space a name.");
    model->triageModel.newSpaceName.set("");
    // The hint survives a write that leaves the name empty, since it asks for just that name. The
    // first real text removes it.
    EXPECT_TRUE(model->triageModel.newSpaceHint.get());
    model->triageModel.newSpaceName.set("W");
    EXPECT_EQ(model->triageModel.newSpaceHint.get(), std::nullopt);

    // The from tray's text looks up at most six senders; an answer for an older text is dropped.
    model->trays.tray.set(InboxTray{InboxTray::From{}});
    // The executor isn't run between the two texts, so the first lookup is already out of date
    // when work resumes.
    model->trays.senderSearch.set("pa");
    model->trays.senderSearch.set("pat");
    main.runUntilIdle();
    EXPECT_EQ(source->senderLookups.back(), (std::pair<std::string, int>{"pat", 6}));
    EXPECT_EQ(model->trays.senderSuggestions.get(), (std::vector<Participant>{{"", "pat@example.com"}}));
}

TEST_F(InboxModelTest, AQueryChangeClearsTheListStateAndRestartsTheListOnceStarted) {
    model = make();
    int told = 0;
    auto s1 = model->selectedRow.subscribe([&told] { ++told; });
    auto s2 = model->triageModel.extendedRows.subscribe([&told] { ++told; });
    auto s3 = model->isListAtTop.subscribe([&told] { ++told; });
    // At this point there is nothing to clear, and the resets must be equal writes that no
    // subscriber hears.
    model->queryDidChange();
    EXPECT_EQ(told, 0);

    model->start();
    main.runUntilIdle();
    // Fills the selection, the extension, the anchor, the pending change, the open thread and the
    // scroll flag, so that each reset below has something to undo.
    model->selectedRow.set(3);
    model->triageModel.extendedRows.set({3, 4});
    model->triageModel.selectionAnchor = 3;
    model->triageModel.pendingChange = PendingListChange{PendingListChange::Departure{{3, 4}, ThreadAction::archive()}};
    model->openThread.set(inboxThread("t1"));
    model->isListAtTop.set(false);
    model->isReadingExpanded.set(true);
    model->query.set(spaceQuery("s1"));
    model->queryDidChange();
    main.runUntilIdle();

    EXPECT_EQ(model->selectedRow.get(), std::nullopt);
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    EXPECT_EQ(model->triageModel.selectionAnchor, std::nullopt);
    EXPECT_EQ(model->triageModel.pendingChange, std::nullopt);
    EXPECT_EQ(model->openThread.get(), std::nullopt);
    EXPECT_FALSE(model->isReadingExpanded.get());
    EXPECT_TRUE(model->isListAtTop.get());
    ASSERT_EQ(source->lists.size(), 2u);
    EXPECT_EQ(source->lists[1].query, spaceQuery("s1"));
    EXPECT_FALSE(source->lists[0].continuation.yield(listSnapshot(ThreadQuery{})));
    // The space did change, yet queryDidChange restarts the list only; restarting the sidebar is
    // left to the caller.
    EXPECT_EQ(source->sidebars.size(), 1u);
}

TEST_F(InboxModelTest, FocusingTheListSelectsTheFirstThreadRowAfterItsHeaders) {
    model = make();
    std::vector<ThreadSection> sections{
        {ThreadSection::ID::stack(StackKind::mustSee), "Must see",
         ThreadSlice(std::vector<ThreadSummary>{inboxThread("t1"), inboxThread("t2", kInboxNow - 72h)})},
        {ThreadSection::ID::stack(StackKind::fyi), "FYI", ThreadSlice(std::vector<ThreadSummary>{inboxThread("t3")})}};
    model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
    // With an empty layout the keyboard still moves to the list, but there is no row to select.
    model->focusList();
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);
    EXPECT_EQ(model->selectedRow.get(), std::nullopt);

    // Rows: the section header, the today header, then the first thread.
    model->layout.set(ThreadListLayout(sections, {}, std::nullopt, kInboxNow, kInboxYork));
    model->focusList();
    // Rows 0 and 1 are headers, so the first row holding a thread is 2.
    EXPECT_EQ(model->selectedRow.get(), 2);

    model->selectedRow.set(5);
    model->focusList();
    // An existing selection is kept, so coming back to the list doesn't lose the user's place.
    EXPECT_EQ(model->selectedRow.get(), 5);
}

TEST_F(InboxModelTest, DefaultsOfConstruction) {
    model = make();
    const std::regex spaceID("space-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    // Each call makes a new id: the prefix "space-" and lower-case hexadecimal groups of 8, 4, 4,
    // 4 and 12 digits.
    const auto first = model->triageModel.makeSpaceID();
    EXPECT_TRUE(std::regex_match(first, spaceID)) << first;
    EXPECT_NE(model->triageModel.makeSpaceID(), first);
    EXPECT_TRUE(model->layout->sections().empty());
    EXPECT_EQ(model->time->now(), kInboxNow);
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);
    EXPECT_TRUE(model->isListAtTop.get());
    EXPECT_EQ(model->search.recentSearchStore().key(), "VelmoRecentSearches");
    EXPECT_EQ(model->search.recentSearchStore().limit(), 8u);

    // A row given explicitly has precedence; opensFirstThread only supplies 0 when none was given.
    // With 3 and true the result is 3.
    const struct {
        const char* name;
        std::optional<int> opensThreadAt;
        bool opensFirstThread;
        std::optional<int> expected;
    } cases[] = {
        {"neither", std::nullopt, false, std::nullopt},
        {"the first thread", std::nullopt, true, 0},
        {"a given row wins", 3, true, 3},
        {"a given row alone", 3, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = this->options(source);
        options.opensThreadAt = c.opensThreadAt;
        options.opensFirstThread = c.opensFirstThread;
        // The options name stacks, while the model stores section ids, so the expected set is
        // built from the converted values.
        options.collapsedStacks = {StackKind::mustSee, StackKind::low};
        auto made = InboxModel::make(options);
        EXPECT_EQ(made->opensThreadAt.get(), c.expected);
        EXPECT_EQ(made->collapsed.get(), (std::unordered_set<ThreadSection::ID>{
                                             ThreadSection::ID::stack(StackKind::mustSee),
                                             ThreadSection::ID::stack(StackKind::low)}));
    }
}

TEST_F(InboxModelTest, TheUndoWaitReturnsAtOnceForAPastDateAndEndsQuietlyWhenCancelled) {
    model = make();
    // The action clock stands at kInboxNow, so a date one second earlier has already passed and
    // the run ends without a timer.
    main.run(model->waitForAction(kInboxNow - 1s));

    bool resumed = false;
    auto waiting = Task::spawn(main.executor(), [this, &resumed]() -> asio::awaitable<void> {
        co_await model->waitForAction(kInboxNow + 3s);
        resumed = true;
    });
    main.runUntilIdle();
    EXPECT_FALSE(resumed);
    waiting.cancel();
    ASSERT_TRUE(main.runUntil([&waiting] { return waiting.isFinished(); }, 10s));
    // Cancelling ends the wait without throwing, so the line after co_await runs. A caller must
    // therefore check for cancellation itself before it acts on the wait being over.
    EXPECT_TRUE(resumed);
    main.run(waiting.join());
}

TEST_F(InboxModelTest, AStreamThatFailsIsAskedForAgainAfterADoublingWait) {
    model = make();
    model->start();
    main.runUntilIdle();
    for (int failure = 0; failure < 8; ++failure) {
        // Each restart appends a stream, so back() is the live one that has to fail next.
        source->lists.back().continuation.fail(std::make_exception_ptr(std::runtime_error("disk I/O error")));
        main.runUntilIdle();
    }
    EXPECT_EQ(model->phase.get(), ListPhase::failed());
    // The wait doubles from 1s to 32s; the next step would be 64s and is held at 60s, where it
    // stays.
    EXPECT_EQ(restartWaits, (std::vector<Duration>{1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}));
    // The first request plus one after each of the eight failures.
    ASSERT_EQ(source->lists.size(), 9u);

    // A stream that delivered starts the waits over; the sidebar restarts alike.
    restartWaits.clear();
    EXPECT_TRUE(source->lists.back().continuation.yield(listSnapshot(ThreadQuery{})));
    main.runUntilIdle();
    EXPECT_EQ(model->phase.get(), ListPhase::ready(false));
    source->lists.back().continuation.fail(std::make_exception_ptr(std::runtime_error("disk I/O error")));
    source->sidebars.back().continuation.fail(std::make_exception_ptr(std::runtime_error("disk I/O error")));
    main.runUntilIdle();
    // One wait belongs to the list, whose count was reset by the delivered snapshot, and one to
    // the sidebar, which counts its own failures and had none before.
    EXPECT_EQ(restartWaits, (std::vector<Duration>{1s, 1s}));
    EXPECT_EQ(source->sidebars.size(), 2u);

    // A stream that ends without a cause is not asked for again.
    source->lists.back().continuation.finish();
    source->sidebars.back().continuation.finish();
    main.runUntilIdle();
    EXPECT_EQ(source->lists.size(), 10u);
    EXPECT_EQ(source->sidebars.size(), 2u);
    EXPECT_TRUE(model->listTask.get()->isFinished());
    // A finished task alone isn't enough for a manual restart: this stream ended in the ordinary
    // way, so there is nothing to retry.
    EXPECT_FALSE(model->restartEndedList());
}

TEST_F(InboxModelTest, RetryingAFailedListRestartsItsStreamAtOnce) {
    auto options = this->options(source);
    // Uses a real sleep in place of the recording one, so that the model is still in its wait when
    // the retry comes. With the recorded wait the stream would have restarted by itself.
    options.streamRestartWait = systemSleep();
    model = InboxModel::make(options);
    model->start();
    main.runUntilIdle();
    // While the stream is live a retry is refused, so it can't open a second one beside it.
    EXPECT_FALSE(model->restartEndedList());
    source->lists.back().continuation.fail(std::make_exception_ptr(std::runtime_error("disk I/O error")));
    main.runUntilIdle();
    EXPECT_EQ(model->phase.get(), ListPhase::failed());
    // The failure is already shown, but the wait is still running and no new stream has been
    // requested.
    EXPECT_EQ(source->lists.size(), 1u);

    EXPECT_TRUE(model->restartEndedList());
    main.runUntilIdle();
    EXPECT_EQ(source->lists.size(), 2u);
    EXPECT_FALSE(model->restartEndedList());
}

TEST_F(InboxModelTest, AModelThatGoesLeavesNoObservationBehind) {
    auto acting = std::make_shared<ActingInboxSource>();
    model = InboxModel::make(options(acting));
    model->start();
    // The second start must not subscribe to the failure feed again, which the count of one below
    // confirms.
    model->start();
    main.runUntilIdle();
    ASSERT_EQ(acting->failureFeeds.size(), 1u);
    const std::vector<ThreadActionFailure> failed{{"f1", {"a", "t1"}, ThreadAction::archive()}};
    EXPECT_TRUE(acting->failureFeeds[0].yield(failed));
    main.runUntilIdle();
    EXPECT_EQ(model->triageModel.failures.get(), failed);

    model.reset();
    // Dropping the model only cancels its tasks. They let go of their streams when the executor
    // runs, so the yields are tried after that.
    main.runUntilIdle();
    // All three streams, list, sidebar and failures, must refuse a value now; one still accepting
    // would mean a task had outlived its model.
    EXPECT_FALSE(acting->lists[0].continuation.yield(listSnapshot(ThreadQuery{})));
    EXPECT_FALSE(acting->sidebars[0].continuation.yield(SidebarSnapshot{}));
    EXPECT_FALSE(acting->failureFeeds[0].yield({}));
}

}  // namespace
}  // namespace velmo
