#include "ui/threadlist/thread_table_controller.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/threadlist/recording_table_host.hpp"
#include "ui/listlayout/list_reveal.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using TableEvent = RecordingTableHost::Event;
using TableRow = ThreadTableController::Row;

const Calendar kTableYork = *Calendar::gregorian("America/New_York", "en_US");
const InboxModel::Date kTableNow = *kTableYork.dateFrom({2026, 11, 2, 12, 0, 0});
const ThreadSection::ID kTableMustSee = ThreadSection::ID::stack(StackKind::mustSee);
const ThreadSection::ID kTableFYI = ThreadSection::ID::stack(StackKind::fyi);

// A section of `count` threads of this morning, ids "<name>k".
ThreadSection tableSection(ThreadSection::ID id, int count, const std::string& name) {
    std::vector<ThreadSummary> threads;
    for (int k = 0; k < count; ++k) {
        ThreadSummary thread;
        thread.id = {"a", name + std::to_string(k)};
        thread.lastDate = kTableNow - std::chrono::minutes(k + 1);
        threads.push_back(std::move(thread));
    }
    return {std::move(id), name, ThreadSlice(std::move(threads))};
}

// Must see with `mustSee` threads, FYI with 20, and the list's end.
ThreadListLayout tableLayout(int mustSee = 30) {
    return ThreadListLayout({tableSection(kTableMustSee, mustSee, "m"), tableSection(kTableFYI, 20, "f")}, {},
                            ThreadListLayout::Footer::end(), kTableNow, kTableYork);
}

ThreadQuery tableSpaceQuery(std::string id) {
    ThreadQuery query;
    query.spaceID = std::move(id);
    return query;
}

class ThreadTableControllerTest : public ::testing::Test {
protected:
    ThreadTableControllerTest() {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = kTableYork,
            .locale = *Locale::named("en_US"),
            .clock = [] { return kTableNow; },
            .actionClock = [] { return kTableNow; },
            .mainExecutor = main.executor(),
        });
        controller = std::make_unique<ThreadTableController>(model, environment(), Layout::RowDensity::twoLine);
        host = std::make_unique<RecordingTableHost>(*controller, 400, ThreadTableController::kBottomInset);
        controller->attach(*host);
    }

    void TearDown() override {
        controller.reset();
        model.reset();
        main.runUntilNoWork();
    }

    ThreadTableController::Environment environment() {
        ThreadTableController::Environment made;
        made.mainExecutor = main.executor();
        made.sleep = clock.sleep();
        made.reducesMotion = [this] { return reducesMotion; };
        made.momentSlowdown = 2;
        made.opensAtEnd = [this] { return opensAtEnd; };
        made.keyboardHeldElsewhere = [this] { return keyboardHeldElsewhere; };
        made.markRowsLoaded = [this](std::int64_t threads) { rowsLoaded.push_back(threads); };
        made.markShown = [this] { ++shownMarks; };
        made.timesSearchQuery = [this] { return timesSearchQuery; };
        return made;
    }

    // The model moves to `version` with `layout`, then the table is updated from it.
    void show(int version, ThreadListLayout layout, std::optional<ListChange> change = std::nullopt,
              std::optional<TableRow> selected = std::nullopt) {
        model->layout.set(std::move(layout));
        model->layoutVersion.set(version);
        model->triageModel.listChange.set(std::move(change));
        controller->apply(version, selected, {}, false);
    }

    // A first list, shown and settled, with nothing recorded.
    void settle(ThreadListLayout layout = tableLayout()) {
        show(0, std::move(layout));
        (void)host->take();
        rowsLoaded.clear();
        shownMarks = 0;
    }

    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<InboxModel> model;
    std::unique_ptr<ThreadTableController> controller;
    std::unique_ptr<RecordingTableHost> host;
    bool reducesMotion = false;
    bool opensAtEnd = false;
    bool keyboardHeldElsewhere = false;
    std::vector<std::int64_t> rowsLoaded;
    int shownMarks = 0;
    bool timesSearchQuery = false;
};

TEST_F(ThreadTableControllerTest, TheFirstUpdateReloadsAtTheTopEvenWithAListChange) {
    host->top = 300;
    show(0, tableLayout(), ListChange{.version = 0, .removed = {}, .inserted = {3}});
    const auto events = host->take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, TableEvent::Kind::reload);
    for (const auto& event : events) EXPECT_NE(event.kind, TableEvent::Kind::change);
    EXPECT_EQ(host->top, 0);
    EXPECT_EQ(host->rowCount(), tableLayout().count());
    EXPECT_EQ(shownMarks, 1);
}

TEST_F(ThreadTableControllerTest, ATypedQueryIsShownOnlyOnceItsFirstResultsArrive) {
    settle();
    model->search.session.set(SearchSession{.text = "invoice", .isPending = true});
    timesSearchQuery = true;
    // The list the old query left, rebuilt while the new one runs, is not the new query shown.
    show(1, tableLayout(12));
    controller->apply(1, 3, {}, false);
    EXPECT_EQ(shownMarks, 0);

    model->search.session.edit([](std::optional<SearchSession>& open) { open->isPending = false; });
    show(2, tableLayout(4));
    EXPECT_EQ(shownMarks, 1);

    // Other jumps are shown as they are applied, results or not.
    model->search.session.edit([](std::optional<SearchSession>& open) { open->isPending = true; });
    timesSearchQuery = false;
    controller->apply(2, 1, {}, false);
    EXPECT_EQ(shownMarks, 2);
}

TEST_F(ThreadTableControllerTest, UnchangedInputsDoNothingNotEvenTheShownMark) {
    settle();
    controller->apply(0, std::nullopt, {}, false);
    EXPECT_TRUE(host->take().empty());
    EXPECT_EQ(shownMarks, 0);
}

TEST_F(ThreadTableControllerTest, MovingTheSelectionRefreshesOnlyTheTwoRowsAndRevealsTheNewOne) {
    settle();
    controller->apply(0, 3, {}, false);
    (void)host->take();
    controller->apply(0, 5, {}, false);
    EXPECT_EQ(host->refreshedRows(), (std::vector<TableRow>{3, 5}));
    EXPECT_EQ(host->selectedRows(), (ThreadListLayout::RowSet{5}));
    EXPECT_EQ(shownMarks, 2);
    (void)host->take();

    // A selection far below the visible rows is revealed above the bars at the foot.
    controller->apply(0, 25, {}, false);
    const Rect row = host->rectOfRow(25);
    const double bottomBars = ListReveal::bottomClearance(model->triageModel.floatingBarCount());
    EXPECT_DOUBLE_EQ(row.origin.y + row.size.height, host->top + 400 - bottomBars);
}

TEST_F(ThreadTableControllerTest, ChangedExtendedRowsRefreshAndMirrorButTheModelAlwaysWins) {
    settle();
    controller->apply(0, 4, {4, 6}, false);
    EXPECT_EQ(host->selectedRows(), (ThreadListLayout::RowSet{4, 6}));
    EXPECT_EQ(host->refreshedRows(), (std::vector<TableRow>{4, 6}));

    // The table's own one-row selection goes to the model, unopened; two rows are not reported.
    host->userSelects({7});
    EXPECT_EQ(model->selectedRow.get(), TableRow{7});
    EXPECT_FALSE(model->openThread.get());
    host->userSelects({8, 9});
    EXPECT_EQ(model->selectedRow.get(), TableRow{7});
    controller->apply(0, 7, {}, false);
    EXPECT_EQ(host->selectedRows(), (ThreadListLayout::RowSet{7}));
}

// How a second layout reaches the table, by what the model's change says.
TEST_F(ThreadTableControllerTest, AMatchingChangeAnimatesAndAnyMismatchReloads) {
    struct Case {
        std::string name;
        int version;
        bool otherQuery;
        ListChange change;
        bool swipeDeparture;
        std::optional<RowChanges> animated;  // none: a reload
    };
    const ThreadListLayout::RowSet one{5};
    const std::vector<Case> cases = {
        {"archive slides right", 1, false, {1, one, {}, ThreadAction::archive()}, false,
         RowChanges{one, {}, RowEffect::slideRight, RowEffect::slideRight, 0.22}},
        {"a swiped archive fades", 1, false, {1, one, {}, ThreadAction::archive()}, true,
         RowChanges{one, {}, RowEffect::fade, RowEffect::slideRight, 0.22}},
        {"snooze slides left", 1, false, {1, one, {}, ThreadAction::snooze(kTableNow)}, false,
         RowChanges{one, {}, RowEffect::slideLeft, RowEffect::slideLeft, 0.22}},
        {"unsubscribe takes longer", 1, false, {1, one, {}, ThreadAction::unsubscribe()}, false,
         RowChanges{one, {}, RowEffect::slideUp, RowEffect::slideDown, 0.32 * 2}},
        {"no action fades", 1, false, {1, one, {}, std::nullopt}, false,
         RowChanges{one, {}, RowEffect::fade, RowEffect::fade, 0.22}},
        {"mark read fades", 1, false, {1, one, {}, ThreadAction::markRead()}, false,
         RowChanges{one, {}, RowEffect::fade, RowEffect::fade, 0.22}},
        {"a version gap", 2, false, {2, one, {}, ThreadAction::archive()}, false, std::nullopt},
        {"another query", 1, true, {1, one, {}, ThreadAction::archive()}, false, std::nullopt},
        {"counts that do not add up", 1, false, {1, {5, 6}, {}, ThreadAction::archive()}, false, std::nullopt},
        {"a change for another version", 1, false, {2, one, {}, ThreadAction::archive()}, false, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        controller = std::make_unique<ThreadTableController>(model, environment(), Layout::RowDensity::twoLine);
        host = std::make_unique<RecordingTableHost>(*controller, 400, ThreadTableController::kBottomInset);
        controller->attach(*host);
        model->query.set(ThreadQuery{});
        settle(tableLayout(30));
        if (test.otherQuery) model->query.set(tableSpaceQuery("s1"));
        controller->setSwipeDeparture(test.swipeDeparture);
        show(test.version, tableLayout(29), test.change);
        const auto events = host->take();
        ASSERT_FALSE(events.empty());
        if (test.animated) {
            EXPECT_EQ(events.front(), (TableEvent{.kind = TableEvent::Kind::change, .changes = *test.animated}));
            EXPECT_EQ(events.at(1).kind, TableEvent::Kind::refreshVisible);
        } else {
            EXPECT_EQ(events.front().kind, TableEvent::Kind::reload);
        }
        EXPECT_EQ(host->rowCount(), tableLayout(29).count());
    }
}

TEST_F(ThreadTableControllerTest, ReducedMotionCrossFadesAndAnEmptyChangeOnlyRefreshesVisibleRows) {
    settle();
    show(1, tableLayout(), ListChange{.version = 1});
    EXPECT_EQ(host->take().front(), TableEvent{.kind = TableEvent::Kind::refreshVisible});

    reducesMotion = true;
    show(2, tableLayout(29), ListChange{.version = 2, .removed = {5}, .action = ThreadAction::archive()});
    EXPECT_EQ(host->take().front(), (TableEvent{.kind = TableEvent::Kind::crossFade, .value = 0.15}));
    EXPECT_EQ(host->rowCount(), tableLayout(29).count());
}

TEST_F(ThreadTableControllerTest, RevealKeepsRowsClearOfTheFloatingHeaderAndTheBars) {
    settle();
    const TableRow row = *tableLayout().firstThreadRow() + 10;
    host->userScrolls(host->rectOfRow(row).origin.y - 10);
    controller->reveal(row);
    EXPECT_DOUBLE_EQ(host->rectOfRow(row).origin.y - host->top, 56);

    controller->setStackStatus("Syncing");
    host->userScrolls(host->rectOfRow(row).origin.y - 10);
    controller->reveal(row);
    EXPECT_DOUBLE_EQ(host->rectOfRow(row).origin.y - host->top, 76);
    controller->setStackStatus(std::nullopt);

    // A section header is revealed without the header's inset.
    const TableRow fyiHeader = *tableLayout().rowOfHeader(1);
    host->userScrolls(host->rectOfRow(fyiHeader).origin.y + 10);
    controller->reveal(fyiHeader);
    EXPECT_DOUBLE_EQ(host->rectOfRow(fyiHeader).origin.y, host->top);

    // Two bars at the foot: a selection's triage bar and an action notice.
    model->selectedRow.set(row);
    model->triageModel.actionNotice.set("Archived");
    ASSERT_EQ(model->triageModel.floatingBarCount(), 2);
    host->userScrolls(0);
    const TableRow low = row + 6;
    controller->reveal(low);
    const Rect lowRect = host->rectOfRow(low);
    EXPECT_DOUBLE_EQ(host->top + 400 - (lowRect.origin.y + lowRect.size.height), 116);
}

TEST_F(ThreadTableControllerTest, ClosingASearchRestoresTheStoredOffsetClamped) {
    settle();
    model->pendingScrollRestore.set(500);
    show(1, tableLayout(30));
    EXPECT_DOUBLE_EQ(host->top, 500);
    EXPECT_FALSE(model->pendingScrollRestore.get());

    model->pendingScrollRestore.set(1e6);
    show(2, tableLayout(30));
    EXPECT_DOUBLE_EQ(host->top, host->contentHeight() + ThreadTableController::kBottomInset - 400);

    // An empty layout keeps the restore for the list that follows.
    model->pendingScrollRestore.set(100);
    show(3, ThreadListLayout::empty());
    EXPECT_EQ(model->pendingScrollRestore.get(), 100);
}

TEST_F(ThreadTableControllerTest, ADensitySwitchKeepsTheAnchorRowInPlace) {
    settle();
    host->userScrolls(700);
    const TableRow top = *host->rowAt({0, 700 + 56});
    const double before = host->rectOfRow(top).origin.y - host->top;
    controller->setDensity(Layout::RowDensity::compact);
    EXPECT_EQ(host->take().front().kind, TableEvent::Kind::reload);
    EXPECT_DOUBLE_EQ(host->rectOfRow(top).origin.y - host->top, before);

    // A visible selected row is the anchor instead.
    controller->apply(0, top + 4, {}, false);
    const double selectedBefore = host->rectOfRow(top + 4).origin.y - host->top;
    controller->setDensity(Layout::RowDensity::twoLine);
    EXPECT_DOUBLE_EQ(host->rectOfRow(top + 4).origin.y - host->top, selectedBefore);
    EXPECT_EQ(controller->heightOfRow(top + 4), 56);
}

TEST_F(ThreadTableControllerTest, ADensitySwitchOnAnEmptyListOnlyChangesTheHeight) {
    controller->setDensity(Layout::RowDensity::compact);
    EXPECT_TRUE(host->take().empty());
    EXPECT_EQ(controller->threadRowHeight(), 36);
}

TEST_F(ThreadTableControllerTest, TheStatusLineResizesTheFirstHeaderAtOnce) {
    settle();
    controller->setStackStatus("Getting older mail");
    EXPECT_EQ(host->take(), (std::vector<TableEvent>{{.kind = TableEvent::Kind::heightChanged, .row = 0},
                                                     {.kind = TableEvent::Kind::refresh, .row = 0}}));
    EXPECT_EQ(controller->heightOfRow(0), 76);
    EXPECT_EQ(controller->heightOfRow(*tableLayout().rowOfHeader(1)), 56);

    controller->setStackStatus("Up to date");
    EXPECT_EQ(host->take(), (std::vector<TableEvent>{{.kind = TableEvent::Kind::refresh, .row = 0}}));
    controller->setStackStatus(std::nullopt);
    EXPECT_EQ(controller->heightOfRow(0), 56);
}

TEST_F(ThreadTableControllerTest, RowHeightsFollowTheKindOfRow) {
    settle();
    const auto& layout = controller->layout();
    const TableRow last = layout.count() - 1;
    EXPECT_EQ(controller->heightOfRow(0), 56);
    EXPECT_EQ(controller->heightOfRow(*layout.firstThreadRow()), 56);
    EXPECT_EQ(controller->heightOfRow(last), 64);  // the footer
    for (TableRow row = 0; row < layout.count(); ++row) {
        if (std::holds_alternative<ThreadListLayout::Item::DateHeader>(layout.item(row).value)) {
            EXPECT_EQ(controller->heightOfRow(row), 32);
        }
    }
    double sum = 0;
    for (TableRow row = 0; row < layout.count(); ++row) {
        EXPECT_DOUBLE_EQ(controller->topOfRow(row), sum);
        EXPECT_EQ(controller->rowAtHeight(sum + 1), row);
        sum += controller->heightOfRow(row);
    }
    EXPECT_FALSE(controller->rowAtHeight(sum));
}

TEST_F(ThreadTableControllerTest, TheStartStateRunsOnceWithTheThreadCount) {
    opensAtEnd = true;
    show(0, ThreadListLayout::empty());
    EXPECT_TRUE(rowsLoaded.empty());
    show(1, tableLayout());
    show(2, tableLayout(29));
    EXPECT_EQ(rowsLoaded, (std::vector<std::int64_t>{50}));
    const Rect last = host->rectOfRow(tableLayout().count() - 1);
    EXPECT_GE(host->top + 400, last.origin.y + last.size.height);
    EXPECT_EQ(host->keyboardTakes, 1);
}

TEST_F(ThreadTableControllerTest, TheStartLeavesTheKeyboardWithASurfaceOpenedBeforeTheRowsCame) {
    keyboardHeldElsewhere = true;
    show(0, tableLayout());
    EXPECT_EQ(rowsLoaded, (std::vector<std::int64_t>{50}));
    EXPECT_EQ(host->keyboardTakes, 0);
    // The start is over: closing that surface later is not the list's start again.
    keyboardHeldElsewhere = false;
    show(1, tableLayout(29));
    EXPECT_EQ(host->keyboardTakes, 0);
}

TEST_F(ThreadTableControllerTest, FocusRetriesUntilTheListIsInAWindowAndThenGivesUp) {
    host->inWindow = false;
    show(0, tableLayout());
    clock.advance(20ms * 10);
    EXPECT_EQ(host->keyboardTakes, 0);
    host->inWindow = true;
    clock.advance(20ms);
    EXPECT_EQ(host->keyboardTakes, 1);

    controller = std::make_unique<ThreadTableController>(model, environment(), Layout::RowDensity::twoLine);
    host = std::make_unique<RecordingTableHost>(*controller, 400, ThreadTableController::kBottomInset);
    controller->attach(*host);
    host->inWindow = false;
    show(0, tableLayout());
    clock.advance(20ms * 50);
    EXPECT_EQ(clock.sleeperCount(), 0U);
    host->inWindow = true;
    clock.advance(1s);
    EXPECT_EQ(host->keyboardTakes, 0);
}

TEST_F(ThreadTableControllerTest, ScrollingClearsHoverAndItSettlesUnderThePointer) {
    settle();
    controller->setHoveredRow(4, true);
    host->pointer = Point{10, 300 + 10};
    host->userScrolls(300);
    EXPECT_FALSE(controller->hoveredRow());
    EXPECT_DOUBLE_EQ(model->listScrollOffset, 300);
    EXPECT_FALSE(model->isListAtTop.get());
    clock.advance(100ms);
    host->userScrolls(310);  // a later step starts the wait again
    clock.advance(100ms);
    EXPECT_FALSE(controller->hoveredRow());
    clock.advance(20ms);
    EXPECT_EQ(controller->hoveredRow(), host->rowAt({10, 310}));

    // Near the top counts as the top; a pending restore keeps the stored offset.
    model->pendingScrollRestore.set(40);
    host->userScrolls(0.4);
    EXPECT_TRUE(model->isListAtTop.get());
    EXPECT_DOUBLE_EQ(model->listScrollOffset, 310);
}

}  // namespace
}  // namespace velmo
