/*
 * Drives a ThreadTableController by hand, with presses, drags, hovers and row fills, and checks
 * what reaches the InboxModel, the fake row views, the clipboard and the announcements. The
 * fixture puts a list into the model and hands it to the controller through update; until that
 * call the controller keeps working from the layout it took before. Row views are fakes that a
 * test either fills directly with configure or registers in the host's views, where the controller
 * finds them to redraw. Time is split in two: the model reads the fixture's now, while the
 * controller sleeps on a virtual clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/threadlist/recording_table_host.hpp"
#include "ui/threadlist/table_row_view.hpp"
#include "ui/threadlist/thread_table_controller.hpp"
#include "ui/notifications/login_code_clipboard.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using RowsRow = ThreadTableController::Row;
using Modifiers = ThreadTableController::PointerModifiers;

// A fixed noon keeps the lists' threads, at most 23 minutes old, on one calendar day, so they fall
// under a "Today" header whenever the tests run.
const Calendar kTableRowsYork = *Calendar::gregorian("America/New_York", "en_US");
const InboxModel::Date kTableRowsNow = *kTableRowsYork.dateFrom({2026, 11, 2, 12, 0, 0});

// A thread row's view as the controller sees it: what it was shown and what it was asked.
class FakeThreadRow final : public ThreadRowFace {
public:
    // Empty until the first showRow, so tests check that a state exists before they read it.
    const std::optional<ThreadRowState>& rowState() const override { return state; }
    void showRow(const ThreadRowState& shown) override {
        state = shown;
        ++draws;
    }
    // The controller compares this with the row's own thread to tell a swipe that belongs here
    // from one left over by a reused view.
    std::optional<ThreadID> swipeThread() const override { return swiped; }
    void endSwipe() override { swiped.reset(); }
    void fadeHoverOut() override { ++fades; }
    std::optional<Rect> codeChipRect() const override { return chip; }

    std::optional<ThreadRowState> state;
    std::optional<ThreadID> swiped;
    // In the row's own coordinates; a test adds the row's origin before pressing on it.
    std::optional<Rect> chip;
    // Counts draws and not changes, so a skipped fill can be told from a second draw of equal
    // content.
    int draws = 0;
    // Tells a hover that moved with a fade from one that just moved, since both end in the same
    // row state.
    int fades = 0;
};

// Stands in for date headers and footers alike. The button flag is kept beside the content because
// showLabel receives it separately.
class FakeLabelRow final : public LabelRowFace {
public:
    const std::optional<LabelRowContent>& labelContent() const override { return content; }
    void showLabel(const LabelRowContent& shown, bool button) override {
        content = shown;
        isButton = button;
        ++draws;
    }

    std::optional<LabelRowContent> content;
    bool isButton = false;
    int draws = 0;
};

// Keeps just the last content shown, without counting draws, so a test sees a header fill by what
// it changed.
class FakeHeaderRow final : public SectionHeaderFace {
public:
    void showHeader(SectionHeaderContent shown) override { content = std::move(shown); }
    std::optional<SectionHeaderContent> content;
};

// `count` threads of this morning ids "<name>k"; the first carries a login code sent a minute ago.
ThreadSection rowsSection(StackKind stack, int count, const std::string& name, InboxModel::Date first) {
    // The count must be at least 1, because the code is put on the front thread of the vector.
    std::vector<ThreadSummary> threads;
    for (int k = 0; k < count; ++k) {
        ThreadSummary thread;
        thread.id = {"a", name + std::to_string(k)};
        thread.subject = name + " subject " + std::to_string(k);
        // Newest first, one minute apart: six threads starting at 11:59 run down to 11:54.
        thread.lastDate = first - std::chrono::minutes(k);
        threads.push_back(std::move(thread));
    }
    // Whether this code is fresh follows from the thread's date and the model's clock, not from a
    // field set here.
    threads.front().loginCode = "123456";
    return {ThreadSection::ID::stack(stack), name, ThreadSlice(std::move(threads))};
}

// Owns the model, the controller and the host for one test, with helpers that turn thread ids into
// rows and rows into points. No work runs by itself: a test drains the executor or advances the
// clock.
class ThreadTableRowsTest : public ::testing::Test {
protected:
    ThreadTableRowsTest() {
        // Both model clocks read the member now through this, so assigning it ages the codes at
        // once. It does not wake the controller's sleeps, which follow the virtual clock.
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = kTableRowsYork,
            .locale = *Locale::named("en_US"),
            .clock = [this] { return now; },
            .actionClock = [this] { return now; },
            .mainExecutor = main.executor(),
        });
        model->announce = [this](std::string text) { announced.push_back(std::move(text)); };
        ThreadTableController::Environment environment;
        environment.mainExecutor = main.executor();
        environment.sleep = clock.sleep();
        environment.markRowsLoaded = [](std::int64_t) {};
        environment.markShown = [] {};
        environment.clipboard = clipboard;
        controller = std::make_unique<ThreadTableController>(model, std::move(environment), Layout::RowDensity::twoLine);
        // The host is built on the controller and then attached to it, so the controller has to
        // exist first.
        host = std::make_unique<RecordingTableHost>(*controller, 600, ThreadTableController::kBottomInset);
        controller->attach(*host);
    }

    void TearDown() override {
        // Scripted actions are finished before their users go, then the executor is drained, so
        // nothing left in its queue outlives the test's objects.
        if (actions) actions->finishAll();
        controller.reset();
        model.reset();
        main.runUntilNoWork();
    }

    // Must see with a fresh code on its first thread, FYI with an expired one, and `footer`.
    void showList(ThreadListLayout::Footer footer = ThreadListLayout::Footer::end()) {
        // At noon m0 is 1 minute old and f0 is 20, which puts the two codes on either side of
        // their expiry.
        model->sections.set({rowsSection(StackKind::mustSee, 6, "m", kTableRowsNow - 1min),
                             rowsSection(StackKind::fyi, 4, "f", kTableRowsNow - 20min)});
        // Built from the sections just set, so the model's sections and its layout describe the
        // same rows.
        model->layout.set(ThreadListLayout(model->sections.get(), {}, footer, kTableRowsNow, kTableRowsYork));
        // Raised for each list, even one with equal content, so the update below presents it as a
        // new layout.
        model->layoutVersion.set(model->layoutVersion.get() + 1);
        // The selected and extended rows stay at their defaults here; mirror passes them.
        controller->update({.layoutVersion = model->layoutVersion.get(), .isReachable = reachable});
        (void)host->take();
        // Counting starts after the list is shown, so the tests can expect exact numbers of
        // keyboard takes.
        host->keyboardTakes = 0;
    }

    // The model's selection reaches the table, as the view's update does.
    void mirror() {
        // Passes the layout version unchanged, so this update brings over the selection and not a
        // new list.
        controller->update({.layoutVersion = model->layoutVersion.get(),
                            .selectedRow = model->selectedRow.get(),
                            .extendedRows = model->triageModel.extendedRows.get(),
                            .isReachable = reachable});
    }

    // Before this call the triage model has no actions, and archiving is neither offered nor done.
    // It can follow showList, as the controller notices the actions without a new layout.
    void withActions() {
        actions = std::make_shared<ScriptedThreadActions>();
        model->triageModel.actions = actions;
    }

    // Looks in the controller's layout, not the model's, so the result fits what the table shows
    // now. Headers take up rows too, which is why m0 is not row 0. An id that is not there gives
    // -1.
    [[nodiscard]] RowsRow rowOf(const std::string& id) const {
        const auto& layout = controller->layout();
        for (RowsRow row = 0; row < layout.count(); ++row) {
            if (const auto thread = layout.thread(row); thread && thread->id.threadID == id) return row;
        }
        return -1;
    }
    // The vertical middle of the row. The default x of 40 lies left of both a header's archive
    // target and the code chip, which starts at 200, so a plain click hits neither.
    [[nodiscard]] Point inRow(RowsRow row, double x = 40) const {
        const Rect rect = host->rectOfRow(row);
        return {x, rect.origin.y + rect.size.height / 2};
    }
    // Selection happens on the press; the release ends the gesture, so that the next press starts
    // afresh.
    void click(RowsRow row, Modifiers modifiers = {}, int count = 1) {
        controller->press(inRow(row), modifiers, count);
        controller->release();
    }

    // Declared before the clock, which is built on this executor's context; members are
    // initialised in order of declaration.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    InboxModel::Date now = kTableRowsNow;
    std::shared_ptr<InMemoryClipboard> clipboard = std::make_shared<InMemoryClipboard>();
    std::shared_ptr<ScriptedThreadActions> actions;
    std::shared_ptr<InboxModel> model;
    std::unique_ptr<ThreadTableController> controller;
    std::unique_ptr<RecordingTableHost> host;
    std::vector<std::string> announced;
    // Sent with each update from showList and mirror, so a change takes effect at the next of
    // those calls.
    bool reachable = true;
};

TEST_F(ThreadTableRowsTest, APressIsAClickUntilItMovesFourPointsThenOneDragOfThePressedRow) {
    showList();
    const RowsRow row = rowOf("m2");
    const Point start = inRow(row);
    controller->press(start, {}, 1);
    EXPECT_EQ(model->selectedRow.get(), row);
    EXPECT_EQ(host->keyboardTakes, 1);
    // 3.9 points to the right is still short of the four that make a drag.
    EXPECT_FALSE(controller->dragTo({start.x + 3.9, start.y}));
    // Distance is measured from the press, not added up along the way: this point is exactly 4
    // below the start and back at its x, and 4 is enough.
    const auto drag = controller->dragTo({start.x, start.y + 4});
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->row, row);
    EXPECT_EQ(drag->threads, (std::vector<ThreadID>{{"a", "m2"}}));
    EXPECT_EQ(drag->subject, "m subject 2");
    // The image sits 12 points left of and above the pointer, not the press: for a start at (40,
    // y) the pointer is at (40, y + 4) and the image at (28, y - 8).
    EXPECT_EQ(drag->imageOrigin, (Point{start.x - 12, start.y + 4 - 12}));
    // One press starts at most one drag.
    EXPECT_FALSE(controller->dragTo({start.x, start.y + 40}));
    controller->release();

    // Pressed with Shift, the row joins a multi-row selection and the drag carries all of it.
    const Point shifted = inRow(rowOf("m4"));
    // The first press left m2 selected, so Shift on m4 takes in m2, m3 and m4.
    controller->press(shifted, {.shift = true}, 1);
    const auto all = controller->dragTo({shifted.x + 5, shifted.y});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->threads, (std::vector<ThreadID>{{"a", "m2"}, {"a", "m3"}, {"a", "m4"}}));
    controller->release();

    // A plain press on another row makes it the selection, and its drag carries that thread only.
    const Point single = inRow(rowOf("m1"));
    controller->press(single, {}, 1);
    // Six points upwards count as well: the threshold holds whichever way the pointer goes.
    const auto one = controller->dragTo({single.x, single.y - 6});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->threads, (std::vector<ThreadID>{{"a", "m1"}}));
}

TEST_F(ThreadTableRowsTest, BelowTheLastRowOrWhileUnreachableAPressOnlyTakesTheKeyboardItMay) {
    showList();
    // Ten points under the content, where there is no row to select or to drag, however far the
    // pointer moves.
    const Point below{40, host->contentHeight() + 10};
    controller->press(below, {}, 1);
    EXPECT_EQ(host->keyboardTakes, 1);
    EXPECT_FALSE(model->selectedRow.get());
    EXPECT_FALSE(controller->dragTo({below.x, below.y + 30}));

    reachable = false;
    // Shown again so that the controller's update carries the new flag; this also sets the count
    // of keyboard takes back to zero.
    showList();
    click(rowOf("m1"));
    EXPECT_EQ(host->keyboardTakes, 0);  // no keyboard, even from a click
    // Being unreachable withholds the keyboard, not the selection.
    EXPECT_EQ(model->selectedRow.get(), rowOf("m1"));
}

TEST_F(ThreadTableRowsTest, ModifiersExtendOrToggleAndADoubleClickExpandsOnlyWithoutThem) {
    showList();
    click(rowOf("m1"));
    EXPECT_EQ(model->selectedRow.get(), rowOf("m1"));
    ASSERT_TRUE(model->openThread.get());
    EXPECT_EQ(model->openThread.get()->id.threadID, "m1");
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);

    // The range runs from the selected m1 to the clicked m3 and includes both ends.
    click(rowOf("m3"), {.shift = true});
    EXPECT_EQ(model->triageModel.extendedRows.get(), (ThreadListLayout::RowSet{rowOf("m1"), rowOf("m2"), rowOf("m3")}));
    // Ctrl takes m2 out of the middle, so the extended rows may have gaps and are not a plain
    // range.
    click(rowOf("m2"), {.ctrl = true});
    EXPECT_EQ(model->triageModel.extendedRows.get(), (ThreadListLayout::RowSet{rowOf("m1"), rowOf("m3")}));

    // A count of 2 marks the second press of a double click; with Shift held it still just
    // extends.
    click(rowOf("m4"), {.shift = true}, 2);
    EXPECT_FALSE(model->isReadingExpanded.get());
    // A real double click arrives as a press with count 1 and then one with count 2, so both are
    // sent.
    click(rowOf("m4"));
    click(rowOf("m4"), {}, 2);
    EXPECT_TRUE(model->isReadingExpanded.get());
}

TEST_F(ThreadTableRowsTest, ClicksOnHeadersAndFootersActByTheirKind) {
    // A search whose results say Gmail can be asked: its footer row offers that search.
    model->search.openSearch("invoice");
    // Puts the search into the finished state by hand, with a provider that can be asked, as no
    // real search runs here.
    model->search.session.edit([](std::optional<SearchSession>& open) {
        open->isPending = false;
        open->summary = SearchSummary{};
        open->summary->provider = SearchSummary::Provider::available;
    });
    showList(ThreadListLayout::Footer::search(SearchFooter::providerOffer));
    const auto& layout = controller->layout();
    // Sections are numbered from 0, so 1 is the FYI section.
    const RowsRow fyiHeader = *layout.rowOfHeader(1);
    click(fyiHeader);
    EXPECT_EQ(model->collapsed.get().size(), 1u);
    ASSERT_FALSE(model->query->search->asksProvider);
    // The footer is the last row. The collapse above changed the model, but no update has passed
    // it on, so the count still fits the table.
    click(layout.count() - 1);
    EXPECT_TRUE(model->query->search->asksProvider);
    EXPECT_EQ(announced.back(), "Searching the rest of your mail in Gmail.");
    // Moved away first, so the check below shows that the click itself brought the region back to
    // the list.
    model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
    click(rowOf("m0") - 1);  // the date header, left of its target
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);
    EXPECT_FALSE(model->selectedRow.get());
}

// Between the model's emptied list and the update that takes it, the rows are still the table's: a
// header row filled then keeps what it showed rather than asking the model for a section it lost.
TEST_F(ThreadTableRowsTest, AHeaderFilledBeforeTheTableTakesAnEmptiedListKeepsWhatItShowed) {
    showList();
    FakeHeaderRow section;
    const RowsRow fyiHeader = *controller->layout().rowOfHeader(1);
    // Fills the view from the list that is still whole, which gives the later fill something to
    // keep.
    controller->configure(section, fyiHeader);
    ASSERT_TRUE(section.content);
    EXPECT_EQ(section.content->header.title, "f");

    // The model is now empty and its version raised, but the controller has not been told:
    // fyiHeader is a valid row for the table and has no section in the model.
    model->sections.set({});
    model->layout.set(ThreadListLayout({}, {}, ThreadListLayout::Footer::end(), kTableRowsNow, kTableRowsYork));
    model->layoutVersion.set(model->layoutVersion.get() + 1);
    controller->configure(section, fyiHeader);
    EXPECT_EQ(section.content->header.title, "f");

    // This update makes the controller take the empty list; from here both layouts have the same
    // number of rows.
    controller->update({.layoutVersion = model->layoutVersion.get(), .isReachable = reachable});
    EXPECT_EQ(controller->layout().count(), model->layout.get().count());
}

TEST_F(ThreadTableRowsTest, ASecondaryClickAsksForTheRowsMenuUnselectedAndShowsItHovered) {
    showList();
    // An offset window makes window coordinates differ from the table's, so mixing them up would
    // fail the checks below.
    host->windowOrigin = {200, 50};
    std::vector<ThreadTableController::ContextMenuRequest> asked;
    const RowsRow row = rowOf("m2");
    EXPECT_FALSE(controller->secondaryPress(inRow(row)));  // nobody builds menus: nothing opens
    EXPECT_FALSE(controller->hoveredRow());

    controller->setContextMenuHandler([&asked](const ThreadTableController::ContextMenuRequest& request) {
        asked.push_back(request);
        // Returning true reports that a menu opened, and secondaryPress passes that on.
        return true;
    });
    EXPECT_TRUE(controller->secondaryPress(inRow(row, 100)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rows, (ThreadListLayout::RowSet{row}));
    // The point stays in the table's coordinates, while the anchor below is in the window's: x is
    // 200 + 32 = 232 and y is 50 plus the row's top, with the row's full size.
    EXPECT_EQ(asked[0].at, inRow(row, 100));
    const Rect rect = host->rectOfRow(row);
    EXPECT_EQ(asked[0].anchor, (Rect{{200 + 32, 50 + rect.origin.y}, rect.size}));
    EXPECT_EQ(controller->hoveredRow(), row);
    EXPECT_FALSE(model->selectedRow.get());

    // The Menu key: nothing without a selection, else just under the selected row, 32 points in.
    controller->setHoveredRow(std::nullopt, false);
    controller->showContextMenuForSelection();
    EXPECT_EQ(asked.size(), 1u);
    click(rowOf("m4"));
    // Brings the click's selection from the model back to the controller before the Menu key asks
    // about it.
    mirror();
    controller->showContextMenuForSelection();
    ASSERT_EQ(asked.size(), 2u);
    const Rect selected = host->rectOfRow(rowOf("m4"));
    // The row's top plus its height is its bottom edge, so the menu hangs below the row without
    // covering it.
    EXPECT_EQ(asked[1].at, (Point{32, selected.origin.y + selected.size.height}));
    EXPECT_EQ(controller->hoveredRow(), rowOf("m4"));
}

TEST_F(ThreadTableRowsTest, HoverMovesWithAFadeOfTheOldRowAndLeavingClearsIt) {
    showList();
    FakeThreadRow first;
    FakeThreadRow second;
    const RowsRow a = rowOf("m1");
    const RowsRow b = rowOf("m2");
    // Registered views let the controller redraw a row when the hover changes, without a configure
    // call from the test.
    host->views = {{a, &first}, {b, &second}};
    controller->updateHover(inRow(a), true);
    EXPECT_TRUE(first.state && first.state->isHovered);
    controller->updateHover(inRow(b), true);
    // The old row gets both a fade and a redraw as not hovered; the fade does not replace the new
    // state.
    EXPECT_EQ(first.fades, 1);
    EXPECT_FALSE(first.state->isHovered);
    EXPECT_TRUE(second.state->isHovered);
    controller->updateHover(std::nullopt, true);
    EXPECT_EQ(second.fades, 1);
    EXPECT_FALSE(second.state->isHovered);
    EXPECT_FALSE(controller->hoveredRow());
    // The re-check after a scroll moves the hover without a fade.
    controller->setHoveredRow(a, false);
    controller->setHoveredRow(b, false);
    // Still the one fade from the move above: passing false moves the hover from a to b without
    // another.
    EXPECT_EQ(first.fades, 1);
}

TEST_F(ThreadTableRowsTest, AFillThatChangesNothingLeavesTheViewUnlessItFollowsAFreshCode) {
    showList();
    FakeThreadRow row;
    const RowsRow plain = rowOf("m1");
    controller->configure(row, plain);
    controller->configure(row, plain);
    // The second fill found an equal state and did not draw.
    EXPECT_EQ(row.draws, 1);
    EXPECT_EQ(row.state->presentation.subject, "m subject 1");

    // A hovered row with a code draws on every fill; its code's chip follows the expiry.
    const RowsRow coded = rowOf("m0");
    host->views = {{coded, &row}};
    controller->setHoveredRow(coded, true);
    // Read after the hover has drawn the row, so the two fills below account for the whole
    // difference.
    const int drawn = row.draws;
    controller->configure(row, coded);
    controller->configure(row, coded);
    EXPECT_EQ(row.draws, drawn + 2);

    // A reused view still carrying another thread's swipe loses it.
    row.swiped = ThreadID{"a", "m5"};
    // The row shows m0 while the view carries m5's swipe, so the fill ends it. The same thread's
    // swipe further down stays, or an ordinary refill would interrupt the user.
    controller->configure(row, coded);
    EXPECT_FALSE(row.swiped);
    row.swiped = ThreadID{"a", "m0"};
    controller->configure(row, coded);
    EXPECT_TRUE(row.swiped);

    // A view of the wrong kind for its row is left alone.
    FakeLabelRow label;
    // A label view offered for a thread row is not drawn at all.
    controller->configure(label, plain);
    EXPECT_EQ(label.draws, 0);
    // The row above m0 is a date header, so this thread view keeps the subject it had.
    controller->configure(row, coded - 1);
    EXPECT_EQ(row.state->presentation.subject, "m subject 0");
}

TEST_F(ThreadTableRowsTest, DateHeadersOfferArchiveAllOnlyHoveredAndWhileTheModelCanAct) {
    showList();
    FakeLabelRow header;
    // The date header sits directly above the first thread of its day.
    const RowsRow today = rowOf("m0") - 1;
    host->views = {{today, &header}};
    controller->configure(header, today);
    EXPECT_EQ(header.content, (LabelRowContent{.text = "Today", .isHeader = true}));
    controller->setHoveredRow(today, true);
    EXPECT_FALSE(header.content->action);  // nothing can act

    withActions();
    // Attaching actions draws nothing by itself; the next fill picks them up.
    controller->configure(header, today);
    EXPECT_EQ(header.content->action, "Archive all");
    const int drawn = header.draws;
    controller->configure(header, today);
    // The content did not change, so the fill is skipped, as for a thread row without a code.
    EXPECT_EQ(header.draws, drawn);
    // The next row is m0; when the hover leaves the header, its action goes too.
    controller->setHoveredRow(today + 1, true);
    EXPECT_FALSE(header.content->action);

    FakeHeaderRow section;
    // Row 0 is the first section's header, which offers both of its controls without being
    // hovered.
    controller->configure(section, 0);
    ASSERT_TRUE(section.content);
    EXPECT_TRUE(section.content->archiveAll);
    EXPECT_TRUE(section.content->toggle);
}

TEST_F(ThreadTableRowsTest, FootersShowTheirLineAndOnlyTheGmailOfferHasAKey) {
    struct Case {
        ThreadListLayout::Footer footer;
        std::string text;
        std::optional<std::string> key;
    };
    const std::vector<Case> cases{
        {ThreadListLayout::Footer::end(), "That’s everything.", std::nullopt},
        {ThreadListLayout::Footer::loadingMore(), "Loading earlier mail.", std::nullopt},
        {ThreadListLayout::Footer::search(SearchFooter::truncated),
         "These are the first 200. Add a word to narrow it.", std::nullopt},
        {ThreadListLayout::Footer::search(SearchFooter::offline),
         "Offline. These are the results on this computer.", std::nullopt},
        {ThreadListLayout::Footer::search(SearchFooter::providerOffer), "Search Gmail too", "Ctrl+G"},
        {ThreadListLayout::Footer::search(SearchFooter::providerFailed),
         "Couldn’t reach Gmail. These are the results on this computer.", std::nullopt},
    };
    // The search footers are shown without opening a search in the model, so their text depends on
    // the layout's footer alone.
    for (const auto& c : cases) {
        showList(c.footer);
        // A new view per case, so content from the case before cannot pass for this one's.
        FakeLabelRow footer;
        controller->configure(footer, controller->layout().count() - 1);
        ASSERT_TRUE(footer.content) << c.text;
        EXPECT_EQ(footer.content->text, c.text);
        EXPECT_FALSE(footer.content->isHeader);
        EXPECT_EQ(footer.content->key, c.key);
        // A footer is a button exactly when it has a key; the other lines are plain text.
        EXPECT_EQ(footer.isButton, c.key.has_value()) << c.text;
    }
}

TEST_F(ThreadTableRowsTest, TheChipCopiesAFreshCodeAndShowsCopiedUntilLongAfterTheLastCopy) {
    showList();
    FakeThreadRow row;
    row.chip = Rect{{200, 10}, {80, 20}};
    const RowsRow coded = rowOf("m0");
    host->views = {{coded, &row}};
    controller->configure(row, coded);
    // The chip covers x 200 to 280 and y 10 to 30 inside the row, so (210, 15) falls within it
    // once the row's origin is added.
    const Point onChip{host->rectOfRow(coded).origin.x + 210, host->rectOfRow(coded).origin.y + 15};

    controller->press(onChip, {}, 1);
    EXPECT_FALSE(model->selectedRow.get());  // the click went to the chip only
    ASSERT_TRUE(clipboard->content());
    EXPECT_EQ(clipboard->content()->text, "123456");
    const ClipboardItem hint{std::string(LoginCodeClipboard::passwordManagerHintType),
                             std::string(LoginCodeClipboard::passwordManagerHintSecret)};
    // The code goes to the clipboard together with an item that marks it as a secret for password
    // managers.
    EXPECT_NE(std::find(clipboard->content()->items.begin(), clipboard->content()->items.end(), hint),
              clipboard->content()->items.end());
    EXPECT_EQ(announced, (std::vector<std::string>{"Copied"}));
    EXPECT_TRUE(row.state->isCodeCopied);

    // A click on "Copied" copies nothing again; a copy from the menu at 1.0 s holds it to 2.2 s.
    clipboard->setText("other");
    controller->press(onChip, {}, 1);
    EXPECT_EQ(clipboard->text(), "other");
    clock.advance(1000ms);
    EXPECT_TRUE(controller->copyLoginCode(coded, {"a", "m0"}));
    // Now at 2.1 s, which is 1.1 s after the second copy. The first copy's own 1.2 s ended at 1.2
    // s and must not have cleared the mark.
    clock.advance(1100ms);
    EXPECT_TRUE(row.state->isCodeCopied);
    clock.advance(100ms);
    // At 2.2 s, 1.2 s after the last copy, the mark goes and the row is redrawn.
    EXPECT_FALSE(controller->copiedCodeThread());
    EXPECT_FALSE(row.state->isCodeCopied);

    // An expired code copies nothing and the click selects and opens the thread instead.
    clipboard->setText("kept");
    FakeThreadRow old;
    old.chip = row.chip;
    const RowsRow expired = rowOf("f0");
    host->views = {{expired, &old}};
    EXPECT_FALSE(controller->copyLoginCode(expired, {"a", "f0"}));
    // The same spot on a chip as before, but f0's code is 20 minutes old, so the press falls
    // through to the row.
    controller->press({host->rectOfRow(expired).origin.x + 210, host->rectOfRow(expired).origin.y + 15}, {}, 1);
    EXPECT_EQ(clipboard->text(), "kept");
    EXPECT_EQ(model->selectedRow.get(), expired);
    // The first press and the copy from the menu; the press on "Copied" and the expired code
    // announced nothing.
    EXPECT_EQ(announced.size(), 2u);

    // Once the code's time is over, the chip's row copies nothing either.
    now = kTableRowsNow + 15min;
    EXPECT_FALSE(controller->copyLoginCode(coded, {"a", "m0"}));
}

TEST_F(ThreadTableRowsTest, ArchiveAllAndSwipeActionsActOnlyWhileTheModelCan) {
    showList();
    const RowsRow today = rowOf("m0") - 1;
    const Rect header = host->rectOfRow(today);
    // Measured from the header's right edge: 119 points in is on the target, and 121 points in,
    // tried below, is already off it.
    const Point target{header.origin.x + header.size.width - 119, header.origin.y + 5};
    EXPECT_FALSE(controller->archiveAllIfHit(today, target));
    EXPECT_FALSE(controller->performSwipeAction(RowSwipeAction::archive, rowOf("m1")));

    withActions();
    EXPECT_FALSE(controller->archiveAllIfHit(today, {target.x - 2, target.y}));
    // The point alone does not decide: a thread row has no such target.
    EXPECT_FALSE(controller->archiveAllIfHit(rowOf("m1"), target));
    controller->press(target, {}, 1);  // not hovered: the target answers all the same
    // The archive runs on the main executor, so its call is recorded once the queue has been
    // drained.
    main.runUntilIdle();
    ASSERT_EQ(actions->calls.size(), 1u);
    // The six "m" threads; those of the FYI section are left out.
    EXPECT_EQ(actions->calls[0].threads.size(), 6u);

    EXPECT_TRUE(controller->performSwipeAction(RowSwipeAction::archive, rowOf("m2")));
    main.runUntilIdle();
    ASSERT_EQ(actions->calls.size(), 2u);
    EXPECT_EQ(actions->calls[1].threads, (std::vector<ThreadID>{{"a", "m2"}}));

    host->windowOrigin = {240, 60};
    EXPECT_TRUE(controller->performSwipeAction(RowSwipeAction::snooze, rowOf("m3")));
    // Snooze opens a tray instead of calling an action right away, as the time is still to be
    // picked.
    EXPECT_EQ(model->trays.tray.get(), InboxModel::Tray{InboxTray::Snooze{}});
    const Rect row = host->rectOfRow(rowOf("m3"));
    // In window coordinates, like the context menu's anchor: x is 240 + 32 = 272.
    EXPECT_EQ(model->trays.trayOrigin.get(), (Rect{{240 + 32, 60 + row.origin.y}, row.size}));
    // A row past the end and a header row are both refused, since neither holds a thread.
    EXPECT_FALSE(controller->performSwipeAction(RowSwipeAction::snooze, controller->layout().count()));
    EXPECT_FALSE(controller->performSwipeAction(RowSwipeAction::archive, today));
}

}  // namespace
}  // namespace velmo
