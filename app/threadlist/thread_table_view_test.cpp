#include "app/threadlist/thread_table_view.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design/render_node_fixture.hpp"
#include "app/design/sync_progress_views.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/threadlist/label_row_view.hpp"
#include "app/threadlist/row_swipe_frame.hpp"
#include "app/threadlist/thread_row_view.hpp"
#include "app/threadlist/thread_table_swipes.hpp"
#include "app/trays/stack_header.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

const Calendar kTableViewYork = *Calendar::gregorian("America/New_York", "en_US");
const InboxModel::Date kTableViewNow = *kTableViewYork.dateFrom({2026, 11, 2, 12, 0, 0});

// `count` threads named after `name`, without the one at `without`, the one at `edited` with
// another subject.
ThreadSection tableViewSection(StackKind stack, int count, const std::string& name, int without = -1,
                               int edited = -1) {
    std::vector<ThreadSummary> threads;
    for (int k = 0; k < count; ++k) {
        if (k == without) continue;
        ThreadSummary thread;
        thread.id = {"a", name + std::to_string(k)};
        thread.subject = name + " subject " + std::to_string(k) + (k == edited ? " edited" : "");
        thread.lastDate = kTableViewNow - std::chrono::minutes(k + 1);
        threads.push_back(std::move(thread));
    }
    return {ThreadSection::ID::stack(stack), name, ThreadSlice(std::move(threads))};
}

// The layout passes of each frame the clock paints while this is attached, counted through GTK.
class LayoutPassesPerFrame {
public:
    explicit LayoutPassesPerFrame(GdkFrameClock* clock)
        : clock_(clock),
          layout_(g_signal_connect(clock, "layout",
                                   G_CALLBACK(+[](GdkFrameClock*, LayoutPassesPerFrame* self) { ++self->inFrame_; }),
                                   this)),
          painted_(g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, LayoutPassesPerFrame* self) {
                                        self->frames.push_back(std::exchange(self->inFrame_, 0));
                                    }),
                                    this)) {}
    ~LayoutPassesPerFrame() {
        g_signal_handler_disconnect(clock_, layout_);
        g_signal_handler_disconnect(clock_, painted_);
    }
    LayoutPassesPerFrame(const LayoutPassesPerFrame&) = delete;
    LayoutPassesPerFrame& operator=(const LayoutPassesPerFrame&) = delete;

    [[nodiscard]] int most() const { return frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()); }

    std::vector<int> frames;

private:
    GdkFrameClock* clock_;
    int inFrame_ = 0;
    gulong layout_;
    gulong painted_;
};

class ThreadTableViewTest : public ::testing::Test, protected GtkStarted {
protected:
    ThreadTableViewTest() {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = kTableViewYork,
            .locale = *Locale::named("en_US"),
            .clock = [] { return kTableViewNow; },
            .actionClock = [] { return kTableViewNow; },
            .mainExecutor = main.executor(),
        });
        ThreadTableController::Environment environment;
        environment.mainExecutor = main.executor();
        environment.sleep = clock.sleep();
        environment.markRowsLoaded = [](std::int64_t) {};
        environment.markShown = [] {};
        view = std::make_unique<ThreadTableView>(model, environment);
        window.set_default_size(400, 500);
        window.set_child(*view);
    }

    ~ThreadTableViewTest() override {
        window.unset_child();
        view.reset();
        model.reset();
        main.runUntilNoWork();
    }

    void showList(int mustSee = 600, const std::string& name = "m", int without = -1, int edited = -1) {
        showSections({tableViewSection(StackKind::mustSee, mustSee, name, without, edited),
                      tableViewSection(StackKind::fyi, 600, "f")});
    }

    void showSections(std::vector<ThreadSection> sections) {
        model->sections.set(std::move(sections));
        model->layout.set(ThreadListLayout(model->sections.get(), {}, ThreadListLayout::Footer::end(), kTableViewNow,
                                           kTableViewYork));
        model->layoutVersion.set(model->layoutVersion.get() + 1);
        const auto count = model->layout.get().count();
        // The table takes the model's step on the main loop (each list here has a count of its own).
        ASSERT_TRUE(iterateMainLoopUntil([this, count] { return view->controller().layout().count() == count; }));
    }

    // The list shown with the row at `row` selected: the list item the list marks selected, or null
    // (with a failure) when none shows.
    Gtk::Widget* presentWithRowSelected(unsigned row) {
        showList();
        presentAndSettle();
        model->selectedRow.set(static_cast<int>(row));
        EXPECT_TRUE(iterateMainLoopUntil([&] { return view->list().get_model()->is_selected(row); }));
        for (auto* item = view->list().get_first_child(); item != nullptr; item = item->get_next_sibling()) {
            if ((item->get_state_flags() & Gtk::StateFlags::SELECTED) == Gtk::StateFlags::SELECTED) return item;
        }
        return nullptr;
    }

    // The row views the list holds, in the list's order, with the text each shows.
    std::vector<std::pair<Gtk::Widget*, std::string>> rowViews() {
        std::vector<std::pair<Gtk::Widget*, std::string>> views;
        for (auto* item = view->list().get_first_child(); item != nullptr; item = item->get_next_sibling()) {
            auto* slot = item->get_first_child();
            if (!slot) continue;
            std::string text;
            // A thread row shows its subject through its drawn row inside the swipe frame.
            for (auto* child = slot->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
                auto* frame = dynamic_cast<RowSwipeFrame*>(child);
                auto* row = frame && frame->get_visible() ? dynamic_cast<ThreadRowView*>(frame->child()) : nullptr;
                if (row && row->canvas().presentation()) text = row->canvas().presentation()->subject;
            }
            views.emplace_back(slot, text);
        }
        return views;
    }

    void presentAndSettle() {
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view->scroller().get_vadjustment()->get_page_size() > 0; }));
        drainMainLoop();
    }

    // Runs what the main loop has ready. A frame clock or an X event can make it ready again at any
    // moment, so an idle loop is no state to wait for, only work to run.
    static void drainMainLoop() {
        for (int turn = 0; turn < 1000 && g_main_context_pending(nullptr); ++turn) g_main_context_iteration(nullptr, FALSE);
    }

    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<InboxModel> model;
    std::unique_ptr<ThreadTableView> view;
    Gtk::Window window;
};

TEST_F(ThreadTableViewTest, ListsTheLayoutLazilyUnderTheNameThreads) {
    const auto before = threadTableRowsMade();
    showList();
    window.present();
    auto selection = view->list().get_model();
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(selection->gobj())), static_cast<guint>(view->controller().layout().count()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return threadTableRowsMade() > before; }));
    // Only the rows near the screen were made, not all of them.
    EXPECT_LT(threadTableRowsMade() - before, view->controller().layout().count());
}

// Rows coming into an emptied list (a search's first key after a blank field) build the row views
// of the page first and the rest once that frame is painted: all two hundred at once would hold
// the first rows' frame back.
TEST_F(ThreadTableViewTest, RowsComingIntoAnEmptiedListBuildThePagesRowViewsBeforeTheRest) {
    showList(200);
    presentAndSettle();
    const auto empty = [&] {
        model->sections.set({});
        model->layout.set(ThreadListLayout({}, {}, ThreadListLayout::Footer::end(), kTableViewNow, kTableViewYork));
        model->layoutVersion.set(model->layoutVersion.get() + 1);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view->controller().layout().count() == 0; }));
        drainMainLoop();
    };
    const auto items = [&] { return g_list_model_get_n_items(G_LIST_MODEL(view->list().get_model()->gobj())); };
    const double page = view->scroller().get_vadjustment()->get_page_size();
    for (const auto selected : {std::optional<ThreadListLayout::Row>(), std::optional<ThreadListLayout::Row>(150)}) {
        SCOPED_TRACE(selected ? "a selection far down" : "no selection");
        empty();
        const auto before = threadTableRowViewsBuilt();
        model->selectedRow.set(selected);
        showList(200, selected ? "s" : "n");
        const auto count = view->controller().layout().count();
        if (selected) {
            // The selection's row is told at once.
            EXPECT_EQ(items(), static_cast<guint>(count));
            EXPECT_TRUE(view->list().get_model()->is_selected(150));
            continue;
        }
        ThreadListLayout::Row onPage = 0;
        while (view->controller().topOfRow(onPage) < page) ++onPage;
        EXPECT_LE(threadTableRowViewsBuilt() - before, onPage + 6);
        EXPECT_LT(items(), static_cast<guint>(count));
        // The rest come after the frame, in the layout's order.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return items() == static_cast<guint>(count); }));
        drainMainLoop();
        const auto views = rowViews();
        const auto first = std::find_if(views.begin(), views.end(), [](const auto& v) { return !v.second.empty(); });
        ASSERT_GE(views.end() - first, 5);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(first[k].second, "n subject " + std::to_string(k));
    }
}

// A frame that starts before the idle turn shows the model's waiting change: the table takes it as
// the frame begins, and the idle turn then finds nothing left to do.
TEST_F(ThreadTableViewTest, AFrameStartingBeforeTheIdleTurnTakesTheModelsChange) {
    showList();
    presentAndSettle();
    model->sections.set({tableViewSection(StackKind::mustSee, 599, "m"), tableViewSection(StackKind::fyi, 600, "f")});
    model->layout.set(ThreadListLayout(model->sections.get(), {}, ThreadListLayout::Footer::end(), kTableViewNow,
                                       kTableViewYork));
    model->layoutVersion.set(model->layoutVersion.get() + 1);
    const auto count = model->layout.get().count();
    ASSERT_NE(view->controller().layout().count(), count);  // the idle turn has not come

    g_signal_emit_by_name(view->list().get_frame_clock()->gobj(), "before-paint");
    EXPECT_EQ(view->controller().layout().count(), count);
    drainMainLoop();
    EXPECT_EQ(view->controller().layout().count(), count);
}

// The list scrolls (its rows went) after the model emptied its list and before the table took that:
// the floating header then asks nothing of the model's sections for the table's older ones.
TEST_F(ThreadTableViewTest, AScrollBeforeTheTableTakesAnEmptiedListLeavesTheModelsGoneSectionsAlone) {
    showList();
    presentAndSettle();
    view->scroller().get_vadjustment()->set_value(300);
    ASSERT_EQ(view->floatingSection(), 0);
    const auto fyi = *view->controller().layout().rowOfHeader(1);

    model->sections.set({});
    model->layout.set(ThreadListLayout({}, {}, ThreadListLayout::Footer::end(), kTableViewNow, kTableViewYork));
    model->layoutVersion.set(model->layoutVersion.get() + 1);
    ASSERT_EQ(view->controller().layout().sections().size(), 2u);  // the idle turn has not come
    // Into the table's second section, whose header the floating one would take.
    view->scroller().get_vadjustment()->set_value(view->controller().topOfRow(fyi) + 100);

    drainMainLoop();
    EXPECT_EQ(view->controller().layout().count(), model->layout.get().count());
    EXPECT_EQ(view->floatingSection(), std::nullopt);
}

TEST_F(ThreadTableViewTest, MirrorsTheModelsSelectionAndFloatsTheCurrentSectionsHeader) {
    showList();
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->scroller().get_vadjustment()->get_page_size() > 0; }));
    model->selectedRow.set(3);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->list().get_model()->is_selected(3); }));
    EXPECT_EQ(view->floatingSection(), 0);

    view->setDensity(Layout::RowDensity::compact);
    EXPECT_EQ(view->controller().heightOfRow(3), 36);
    EXPECT_TRUE(view->list().get_model()->is_selected(3));

    const auto fyi = *view->controller().layout().rowOfHeader(1);
    view->scroller().get_vadjustment()->set_value(view->controller().topOfRow(fyi) + 100);
    EXPECT_EQ(view->floatingSection(), 1);
}

// The first header took "Up to date" with a list that came during the moment after a sync. The
// moment's end, or Gmail going out of reach, changes no list: the header must still drop the line.
TEST_F(ThreadTableViewTest, TheFirstHeaderDropsUpToDateWhenTheMomentEndsOrGmailIsOutOfReach) {
    AccountSummary account;
    account.id = "a";
    account.email = "a@example.com";
    SidebarSnapshot synced;
    synced.accounts = {account};
    SidebarSnapshot unreachable = synced;
    unreachable.accounts[0].cannotReachGmail = true;
    // What the first section's header, as drawn in the list, shows under its title.
    const auto drawnStatus = [&]() -> std::optional<std::string> {
        for (auto* item = view->list().get_first_child(); item != nullptr; item = item->get_next_sibling()) {
            auto* header =
                item->get_first_child() ? dynamic_cast<StackHeader*>(item->get_first_child()->get_first_child()) : nullptr;
            if (!header || !item->get_mapped() ||
                header->inputs().header.id != ThreadSection::ID::stack(StackKind::mustSee)) {
                continue;
            }
            if (!header->status().get_visible()) return std::nullopt;
            return std::string(header->status().get_text());
        }
        return "no header";
    };
    showList(8);
    presentAndSettle();

    const std::pair<std::string, std::function<void()>> endings[] = {
        {"the moment ends", [&] { model->status.isShowingUpToDate.set(false); }},
        {"Gmail is out of reach", [&] { model->sidebar.set(unreachable); }},
    };
    for (int k = 0; k < 2; ++k) {
        const auto& [ending, end] = endings[k];
        model->sidebar.set(synced);
        model->status.isShowingUpToDate.set(true);
        // A list of its own length, which the table takes with the moment on.
        showList(9 + k);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return drawnStatus() == "Up to date"; })) << ending;
        ASSERT_EQ(model->status.stackStatus(), "Up to date");

        end();
        ASSERT_EQ(model->status.stackStatus(), std::nullopt) << ending;
        EXPECT_TRUE(iterateMainLoopUntil([&] { return drawnStatus() == std::nullopt; }))
            << ending << ": " << drawnStatus().value_or("none");
        EXPECT_EQ(view->controller().stackStatus(), std::nullopt) << ending;
    }
}

TEST_F(ThreadTableViewTest, ASelectedRowShowsOnlyItsDrawnCardWithoutTheThemesRowGround) {
    Gtk::Widget* selected = presentWithRowSelected(3);
    ASSERT_NE(selected, nullptr);
    GskRenderNode* drawn = widgetRenderNode(*selected);
    ASSERT_NE(drawn, nullptr);
    // The theme paints a selected list row's ground as a colour across the row; the card is drawn.
    const auto rowWidth = static_cast<float>(selected->get_width());
    for (GskRenderNode* colour : renderNodes(drawn, GSK_COLOR_NODE)) {
        graphene_rect_t bounds;
        gsk_render_node_get_bounds(colour, &bounds);
        EXPECT_LT(bounds.size.width, rowWidth - 1);
    }
    gsk_render_node_unref(drawn);
}

// The row draws the window's keyboard ring around its card; the theme's outline of a focused list
// row around the whole row would be a second ring beside it.
TEST_F(ThreadTableViewTest, AFocusedRowIsOutlinedOnlyByItsOwnRing) {
    Gtk::Widget* selected = presentWithRowSelected(3);
    ASSERT_NE(selected, nullptr);
    // As a key press leaves it: the focus on the row, shown.
    window.set_focus_visible(true);
    ASSERT_TRUE(selected->grab_focus());
    ASSERT_TRUE(iterateMainLoopUntil(
        [&] { return (selected->get_state_flags() & Gtk::StateFlags::FOCUS_VISIBLE) == Gtk::StateFlags::FOCUS_VISIBLE; }));
    waitForFrames(*selected);
    GskRenderNode* drawn = widgetRenderNode(*selected);
    ASSERT_NE(drawn, nullptr);
    const auto rowWidth = static_cast<float>(selected->get_width());
    for (GskRenderNode* border : renderNodes(drawn, GSK_BORDER_NODE)) {
        graphene_rect_t bounds;
        gsk_render_node_get_bounds(border, &bounds);
        EXPECT_LT(bounds.size.width, rowWidth - 1) << "a border across the whole row";
    }
    gsk_render_node_unref(drawn);
}

TEST_F(ThreadTableViewTest, ALeavingRowIsDrawnOverTheListUntilItHasGone) {
    showList();
    window.present();
    const auto row = *view->controller().layout().firstThreadRow() + 1;
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->scroller().get_vadjustment()->get_page_size() > 0; }));
    model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1, .removed = {row},
                                     .action = ThreadAction::archive()});
    const auto before = g_list_model_get_n_items(G_LIST_MODEL(view->list().get_model()->gobj()));
    showList(599);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(view->list().get_model()->gobj())), before - 1);
    EXPECT_NE(view->effects().get_first_child(), nullptr);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return view->effects().get_first_child() == nullptr; }));
}

// The first frame after the change already moves the leaving row: a first step at its start would
// draw the row as it was, and the change would show a frame later.
TEST_F(ThreadTableViewTest, TheFirstFrameAfterADepartureAlreadyMovesTheLeavingRow) {
    showList();
    presentAndSettle();
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view->list().gobj()));
    ASSERT_NE(clock, nullptr);
    const auto row = *view->controller().layout().firstThreadRow() + 1;
    model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1, .removed = {row},
                                     .action = ThreadAction::archive()});
    struct FirstPaint {
        Gtk::Widget* effects;
        std::optional<double> opacity;
    } first{&view->effects(), std::nullopt};
    const gulong painted = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, FirstPaint* f) {
                                                auto* picture = f->effects->get_first_child();
                                                if (picture && !f->opacity) f->opacity = picture->get_opacity();
                                            }),
                                            &first);
    showList(599);
    ASSERT_NE(view->effects().get_first_child(), nullptr);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return first.opacity.has_value(); }));
    g_signal_handler_disconnect(clock, painted);
    EXPECT_LT(first.opacity.value_or(1), 1) << "the first frame drew the leaving row as it stood";
}

// A row that only moved is not drawn again, nor compared again once the list view handed it its
// new position, and every row shows its own thread after a row above it left (the list view hands
// a moved row view its new position, never a new row).
TEST_F(ThreadTableViewTest, RowsThatMoveUpAfterADepartureShowTheirOwnThreadsWithoutBeingDrawnAgain) {
    showList();
    presentAndSettle();
    const auto row = *view->controller().layout().firstThreadRow() + 1;
    const auto departing = model->layout.get().thread(row)->subject;
    model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1, .removed = {row},
                                     .action = ThreadAction::archive()});
    const auto held = static_cast<std::int64_t>(rowViews().size());
    const auto before = threadTableRowsMade();
    const auto comparedBefore = threadTableRowsCompared();
    showList(600, "m", 1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->effects().get_first_child() == nullptr; }));
    // Only the row the departure brings on screen at the bottom and the header whose count fell.
    EXPECT_LE(threadTableRowsMade() - before, 2);
    // Each held row view once as the list moves it, the few on screen once more as they are drawn.
    EXPECT_LT(threadTableRowsCompared() - comparedBefore, held + held / 2) << held << " row views held";
    const auto& layout = view->controller().layout();
    const auto views = rowViews();
    const auto first = std::find_if(views.begin(), views.end(),
                                    [&](const auto& v) { return v.second == layout.thread(row)->subject; });
    ASSERT_NE(first, views.end());
    ASSERT_GE(views.end() - first, 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(first[k].second, layout.thread(row + k)->subject);
    EXPECT_TRUE(std::none_of(views.begin(), views.end(), [&](const auto& v) { return v.second == departing; }));
}

// An undone archive puts its thread back at the ring's row: the keyboard, left on the item the
// next thread had moved into, follows the ring to the row again, as a screen reader is told.

// The keyboard moving to a row in full view leaves the list where it stands. GTK's list anchors the
// focused row at its top as a fraction of the page and truncates that back to whole points: with
// this page (428) the row 239 points down its view at offset 241 made the list drop a point.
TEST_F(ThreadTableViewTest, TheKeyboardMovingToARowInFullViewLeavesTheListsOffsetInEveryFrame) {
    showList();
    presentAndSettle();
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    model->showsFocusRing.set(true);
    const auto adjustment = view->scroller().get_vadjustment();
    GdkFrameClock* frames = view->list().get_frame_clock()->gobj();
    ASSERT_EQ(adjustment->get_page_size(), 428);
    model->selectedRow.set(7);
    ASSERT_TRUE(waitForQuietFrames(frames, std::chrono::milliseconds(50)));
    adjustment->set_value(241);
    ASSERT_TRUE(waitForQuietFrames(frames, std::chrono::milliseconds(50)));
    ASSERT_EQ(adjustment->get_value(), 241);
    const ThreadListLayout::Row row = 9;
    ASSERT_EQ(view->controller().topOfRow(row) - 241, 239);

    std::vector<double> painted;
    const auto recorder = [](GdkFrameClock*, gpointer data) {
        auto& record = *static_cast<std::pair<std::vector<double>*, Gtk::Adjustment*>*>(data);
        record.first->push_back(record.second->get_value());
    };
    std::pair<std::vector<double>*, Gtk::Adjustment*> record{&painted, adjustment.get()};
    const gulong handler = g_signal_connect(frames, "after-paint", G_CALLBACK(+recorder), &record);
    model->selectedRow.set(row);
    const auto focus = [&] { return gtk_root_get_focus(GTK_ROOT(window.gobj())); };
    EXPECT_TRUE(iterateMainLoopUntil([&] {
        return focus() != nullptr && view->list().get_model()->is_selected(row) &&
               gtk_widget_is_ancestor(focus(), GTK_WIDGET(view->list().gobj()));
    }));
    // The frames after the keyboard's move, laid out and painted, however late a busy machine brings them.
    EXPECT_TRUE(waitForPaintedFrames(GTK_WIDGET(view->list().gobj()), 2));
    EXPECT_TRUE(waitForQuietFrames(frames, std::chrono::milliseconds(50)));
    g_signal_handler_disconnect(frames, handler);
    EXPECT_EQ(adjustment->get_value(), 241);
    EXPECT_FALSE(painted.empty());
    for (const double value : painted) EXPECT_EQ(value, 241);
}

TEST_F(ThreadTableViewTest, AThreadPutBackUnderTheRingTakesTheKeyboardFromTheRowThatMovedOn) {
    showList();
    presentAndSettle();
    const auto row = *view->controller().layout().firstThreadRow() + 1;
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    model->showsFocusRing.set(true);
    model->selectedRow.set(row);
    const auto ringedItem = [&]() -> GtkWidget* {
        for (const auto& [slot, subject] : rowViews()) {
            if (subject == model->layout.get().thread(row)->subject) return gtk_widget_get_parent(slot->gobj());
        }
        return nullptr;
    };
    const auto focus = [&] { return gtk_root_get_focus(GTK_ROOT(window.gobj())); };
    ASSERT_TRUE(iterateMainLoopUntil([&] { return focus() != nullptr && focus() == ringedItem(); }));

    model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1, .removed = {row},
                                                 .action = ThreadAction::archive()});
    showList(600, "m", 1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->effects().get_first_child() == nullptr; }));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return focus() != nullptr && focus() == ringedItem(); }));

    model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1, .inserted = {row}});
    showList();
    EXPECT_TRUE(iterateMainLoopUntil([&] { return focus() != nullptr && focus() == ringedItem(); }))
        << "the keyboard is on " << (focus() ? G_OBJECT_TYPE_NAME(focus()) : "nothing");
}

// The last thread of the top date group leaves with its date header: the rows below keep their
// row views and pictures, as after a departure of one row.
TEST_F(ThreadTableViewTest, ALeavingDateGroupLeavesTheRowsBelowUndrawn) {
    // Thread 0 alone today, the others yesterday; without thread 0 once `departed`.
    const auto show = [&](bool departed) {
        auto section = tableViewSection(StackKind::mustSee, 60, "m");
        std::vector<ThreadSummary> threads;
        for (int k = departed ? 1 : 0; k < 60; ++k) {
            ThreadSummary thread = section.threads[k];
            if (k > 0) thread.lastDate = kTableViewNow - std::chrono::hours(24) - std::chrono::minutes(k);
            threads.push_back(std::move(thread));
        }
        model->sections.set({ThreadSection{section.id, section.title, ThreadSlice(std::move(threads))}});
        model->layout.set(ThreadListLayout(model->sections.get(), {}, ThreadListLayout::Footer::end(), kTableViewNow,
                                           kTableViewYork));
        model->layoutVersion.set(model->layoutVersion.get() + 1);
        const auto count = model->layout.get().count();
        ASSERT_TRUE(iterateMainLoopUntil([this, count] { return view->controller().layout().count() == count; }));
    };
    show(false);
    presentAndSettle();
    const auto thread = *view->controller().layout().firstThreadRow();
    const ThreadListLayout::RowSet leaving{thread - 1, thread};
    ASSERT_EQ(view->controller().layout().rowsLeaving({thread}), leaving);
    std::set<Gtk::Widget*> held;
    for (const auto& [slot, text] : rowViews()) held.insert(slot);

    model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1, .removed = leaving,
                                     .action = ThreadAction::archive()});
    const auto before = threadTableRowsMade();
    show(true);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->effects().get_first_child() == nullptr; }));
    // The header whose count fell and the two rows the departure brings on screen at the bottom.
    EXPECT_LE(threadTableRowsMade() - before, 3);
    // The row views that show threads show the remaining ones in order, from views the list held.
    std::vector<std::string> subjects;
    for (const auto& [slot, text] : rowViews()) {
        if (text.empty()) continue;
        EXPECT_TRUE(held.contains(slot)) << text;
        subjects.push_back(text);
    }
    ASSERT_GE(subjects.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(subjects[k], "m subject " + std::to_string(k + 1));
}

// Rows that come on screen after a departure, new row views and ones that showed a date before,
// take their views before the list is laid out: no frame of the departure lays the window out
// twice. The leaving row slides by its drawing alone, so the frames after the rows moved lay
// nothing out.
TEST_F(ThreadTableViewTest, ADepartureLaysTheWindowOutOnceWhereTheRowsMoveAndNotWhileTheRowSlides) {
    // Threads three hours apart: a date header every few rows, so row views change kind as rows
    // move up.
    // 60 threads without those at 1 to `departed`.
    const auto spread = [](int departed) {
        auto section = tableViewSection(StackKind::mustSee, 60, "m");
        std::vector<ThreadSummary> threads;
        for (int k = 0; k < 60; ++k) {
            if (k >= 1 && k <= departed) continue;
            ThreadSummary thread = section.threads[k];
            thread.lastDate = kTableViewNow - std::chrono::hours(3 * k + 1);
            threads.push_back(std::move(thread));
        }
        return ThreadSection{section.id, section.title, ThreadSlice(std::move(threads))};
    };
    constexpr std::ptrdiff_t departures = 3;
    showSections({spread(0)});
    presentAndSettle();
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view->list().gobj()));
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(300)));
    LayoutPassesPerFrame passes(clock);
    for (int k = 0; k < departures; ++k) {
        const auto row = *view->controller().layout().firstThreadRow() + 1;
        model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1, .removed = {row},
                                         .action = ThreadAction::archive()});
        showSections({spread(k + 1)});
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view->effects().get_first_child() == nullptr; }));
    }
    ASSERT_FALSE(passes.frames.empty());
    EXPECT_LE(passes.most(), 1) << "frames' layout passes: " << ::testing::PrintToString(passes.frames);
    // A departure lays out where the rows move, where its picture goes and where it goes away, however
    // many frames its slide takes: a slower machine only draws fewer of them.
    EXPECT_LE(std::count(passes.frames.begin(), passes.frames.end(), 1), 3 * departures)
        << "frames that laid the window out: " << ::testing::PrintToString(passes.frames);
}

// A date header that a departure brings on screen, into a row view that never showed one, has its
// view before the list is laid out: made after, the view laid the window out again in that frame.
TEST_F(ThreadTableViewTest, ADateHeaderADepartureBringsOnScreenTakesItsViewBeforeTheLayout) {
    // Threads of today up to `today`, yesterday's after, without the one at `departed`.
    const auto split = [](int today, int departed) {
        auto section = tableViewSection(StackKind::mustSee, 300, "m");
        std::vector<ThreadSummary> threads;
        for (int k = 0; k < 300; ++k) {
            if (k == departed) continue;
            ThreadSummary thread = section.threads[k];
            if (k >= today) thread.lastDate = kTableViewNow - std::chrono::hours(24) - std::chrono::minutes(k);
            threads.push_back(std::move(thread));
        }
        return ThreadSection{section.id, section.title, ThreadSlice(std::move(threads))};
    };
    showSections({split(300, -1)});
    presentAndSettle();
    // Yesterday's header just below the page, where a departure above moves it on screen.
    const auto first = *view->controller().layout().firstThreadRow();
    const double page = view->scroller().get_vadjustment()->get_page_size();
    const auto lastOnScreen = *view->controller().rowAtHeight(page - 1);
    const auto today = static_cast<int>(lastOnScreen + 1 - first);
    showSections({split(today, -1)});
    ASSERT_TRUE(std::holds_alternative<ThreadListLayout::Item::DateHeader>(
        view->controller().layout().item(lastOnScreen + 1).value));
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view->list().gobj()));
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(300)));

    LayoutPassesPerFrame passes(clock);
    model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1, .removed = {first + 1},
                                     .action = ThreadAction::archive()});
    showSections({split(today, 1)});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->effects().get_first_child() == nullptr; }));
    ASSERT_FALSE(passes.frames.empty());
    EXPECT_LE(passes.most(), 1) << "frames' layout passes: " << ::testing::PrintToString(passes.frames);
    // And the header shows, drawn in that frame.
    bool headerShown = false;
    for (auto* item = view->list().get_first_child(); item != nullptr; item = item->get_next_sibling()) {
        auto* slot = item->get_first_child();
        for (auto* child = slot ? slot->get_first_child() : nullptr; child != nullptr; child = child->get_next_sibling()) {
            auto* label = dynamic_cast<LabelRowView*>(child);
            if (label && label->get_visible() && label->content().text == "Yesterday") headerShown = true;
        }
    }
    EXPECT_TRUE(headerShown);
}

// A change that moves the rows the list holds off screen leaves them as they are until they come on
// screen, where each shows what its thread is now.
TEST_F(ThreadTableViewTest, ARowHeldOffScreenShowsItsThreadsChangeOnceScrolledIntoView) {
    showList();
    presentAndSettle();
    const auto shows = [&](const std::string& subject) {
        const auto views = rowViews();
        return std::any_of(views.begin(), views.end(), [&](const auto& v) { return v.second == subject; });
    };
    // The row is drawn on screen once, then held off screen while the list is back at its top.
    const auto first = *view->controller().layout().firstThreadRow();
    auto adjustment = view->scroller().get_vadjustment();
    adjustment->set_value(view->controller().topOfRow(first + 40) - 100);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shows("m subject 40"); }));
    adjustment->set_value(0);
    drainMainLoop();

    model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1, .removed = {first + 1},
                                     .action = ThreadAction::archive()});
    showList(600, "m", 1, 40);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->effects().get_first_child() == nullptr; }));
    const auto row = first + 39;
    ASSERT_EQ(view->controller().layout().thread(row)->subject, "m subject 40 edited");

    view->scroller().get_vadjustment()->set_value(view->controller().topOfRow(row) - 100);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return shows("m subject 40 edited"); }));
    EXPECT_FALSE(shows("m subject 40"));
}

// The list holds about two hundred row views; each that had been on screen kept its picture, so
// reading down the list held one picture for every row passed. Rows far from the view let theirs
// go, and are drawn again as they come back.
TEST_F(ThreadTableViewTest, RowsScrolledFarFromTheViewLetGoOfTheirPicturesAndAreDrawnAgainOnTheWayBack) {
    showList();
    presentAndSettle();
    const auto threadRows = [&] {
        std::vector<ThreadRowView*> rows;
        for (auto* item = view->list().get_first_child(); item != nullptr; item = item->get_next_sibling()) {
            auto* slot = item->get_first_child();
            for (auto* child = slot ? slot->get_first_child() : nullptr; child; child = child->get_next_sibling()) {
                auto* frame = dynamic_cast<RowSwipeFrame*>(child);
                if (auto* row = frame ? dynamic_cast<ThreadRowView*>(frame->child()) : nullptr) rows.push_back(row);
            }
        }
        return rows;
    };
    const auto picturesHeld = [&] {
        const auto rows = threadRows();
        return std::count_if(rows.begin(), rows.end(),
                             [](auto* row) { return row->canvas().surface() || row->canvas().keepsPicture(); });
    };
    // Drawn on screen: the row of that subject is shown and holds its picture.
    const auto drawn = [&](const std::string& subject) {
        const auto rows = threadRows();
        return std::any_of(rows.begin(), rows.end(), [&](auto* row) {
            return row->get_mapped() && row->canvas().surface() && row->canvas().presentation() &&
                   row->canvas().presentation()->subject == subject;
        });
    };
    auto adjustment = view->scroller().get_vadjustment();
    const double page = adjustment->get_page_size();
    const auto first = *view->controller().layout().firstThreadRow();
    ThreadListLayout::Row onPage = 0;
    while (view->controller().topOfRow(first + onPage) < page) ++onPage;
    // Down a row's height at a time, as j moves the view at the page's foot, past 120 rows.
    for (int passed = 0; passed <= 120; passed += 3) {
        adjustment->set_value(view->controller().topOfRow(first + passed));
        const auto subject = view->controller().layout().thread(first + passed)->subject;
        ASSERT_TRUE(iterateMainLoopUntil([&] { return drawn(subject); })) << subject << " was never drawn";
    }
    drainMainLoop();
    // The page in view and a page either side, and the few rows that keep a picture from before.
    EXPECT_LE(picturesHeld(), 3 * (onPage + 1) + static_cast<int>(ThreadRowCanvas::kRowsKeepingPictures));

    adjustment->set_value(0);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return drawn("m subject 0") && drawn("m subject 1"); }));
}

// Another list redraws the rows in place: the list keeps the row views it holds and makes none.
TEST_F(ThreadTableViewTest, ANewListRedrawsTheRowViewsItHoldsWithoutMakingNewOnes) {
    showList();
    presentAndSettle();
    std::set<Gtk::Widget*> held;
    for (const auto& [slot, text] : rowViews()) held.insert(slot);
    ASSERT_FALSE(held.empty());

    ThreadQuery other;
    other.spaceID = "other";
    model->query.set(other);
    model->triageModel.listChange.set(std::nullopt);
    showList(400, "n");
    drainMainLoop();
    const auto views = rowViews();
    for (const auto& [slot, text] : views) EXPECT_TRUE(held.contains(slot));
    const auto first = *view->controller().layout().firstThreadRow();
    const auto subject = view->controller().layout().thread(first)->subject;
    EXPECT_TRUE(std::any_of(views.begin(), views.end(), [&](const auto& v) { return v.second == subject; }));
    EXPECT_TRUE(std::none_of(views.begin(), views.end(), [](const auto& v) { return v.second.starts_with("m subject"); }));
}


// A scrolled list whose next query finds nothing goes back to the top without asking GTK to scroll
// an empty list (which warns that it found no row there).
TEST_F(ThreadTableViewTest, AScrolledListWhoseNextQueryFindsNothingLeavesTheToolkitQuiet) {
    showList();
    presentAndSettle();
    view->scroller().get_vadjustment()->set_value(300);
    drainMainLoop();

    ToolkitComplaints complaints;
    ThreadQuery other;
    other.spaceID = "other";
    model->query.set(other);
    model->triageModel.listChange.set(std::nullopt);
    model->sections.set({});
    model->layout.set(ThreadListLayout({}, {}, ThreadListLayout::Footer::end(), kTableViewNow, kTableViewYork));
    model->layoutVersion.set(model->layoutVersion.get() + 1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->controller().layout().count() == model->layout.get().count(); }));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return view->scroller().get_vadjustment()->get_value() == 0; }));
    EXPECT_EQ(complaints.count(), 0);
}

// A list emptied and filled again within one frame has no measured row until the list is laid out
// again, and GTK refuses a scroll then (it warns and ignores it): the selected row the refilled list
// reveals is scrolled to once the list has been laid out.
TEST_F(ThreadTableViewTest, AListEmptiedAndRefilledWithinAFrameRevealsItsSelectedRowOnceLaidOut) {
    showList();
    presentAndSettle();
    view->scroller().get_vadjustment()->set_value(300);
    drainMainLoop();
    const auto beginFrame = [this] { g_signal_emit_by_name(view->list().get_frame_clock()->gobj(), "before-paint"); };

    ToolkitComplaints complaints;
    model->sections.set({});
    model->layout.set(ThreadListLayout({}, {}, ThreadListLayout::Footer::end(), kTableViewNow, kTableViewYork));
    model->layoutVersion.set(model->layoutVersion.get() + 1);
    beginFrame();
    ASSERT_EQ(view->controller().layout().count(), model->layout.get().count());
    // The same query's rows come back, with a row far below the top selected, before any layout.
    model->sections.set({tableViewSection(StackKind::mustSee, 600, "m"), tableViewSection(StackKind::fyi, 600, "f")});
    model->layout.set(ThreadListLayout(model->sections.get(), {}, ThreadListLayout::Footer::end(), kTableViewNow,
                                       kTableViewYork));
    const ThreadListLayout::Row selected = 400;
    model->selectedRow.set(selected);
    model->layoutVersion.set(model->layoutVersion.get() + 1);
    beginFrame();
    ASSERT_EQ(view->controller().layout().count(), model->layout.get().count());

    const auto adjustment = view->scroller().get_vadjustment();
    const auto inView = [&] {
        const double top = view->controller().topOfRow(selected);
        return top >= adjustment->get_value() &&
               top + view->controller().heightOfRow(selected) <= adjustment->get_value() + adjustment->get_page_size();
    };
    EXPECT_TRUE(iterateMainLoopUntil(inView));
    EXPECT_TRUE(waitForQuietFrames(view->list().get_frame_clock()->gobj(), std::chrono::milliseconds(200)));
    EXPECT_TRUE(inView());
    EXPECT_EQ(complaints.count(), 0);
}

// The list lays out its rows top down and hides those it moves out of view; GTK then finds what lies
// under the still pointer and tells a section header laid out a moment before that the pointer came
// in. A new layout the header asked then was lost to the list, which drew its row unallocated.
TEST_F(ThreadTableViewTest, AHeaderScrolledUnderTheStillPointerLeavesTheToolkitQuiet) {
    showList(8);
    presentAndSettle();
    ASSERT_TRUE(focusForKeys(window));
    const auto adjustment = view->scroller().get_vadjustment();
    const auto fyi = *view->controller().layout().rowOfHeader(1);
    // The pointer rests on the second section's header near the top; back at the top, the first
    // section's header lies under it and the second one below the view.
    const double pointerY = 20;
    ASSERT_GT(view->controller().topOfRow(fyi), adjustment->get_page_size() + pointerY);
    adjustment->set_value(view->controller().topOfRow(fyi) + view->controller().heightOfRow(fyi) / 2 - pointerY);
    drainMainLoop();
    StackHeader* pointed = nullptr;
    Gtk::Widget* pointedRow = nullptr;
    // The header's row as the list shows it now: on a loaded machine the scrolled rows can still be
    // taking their places, and the list can hand the header's row widget to another row meanwhile.
    const auto findPointed = [&] {
        pointed = nullptr;
        pointedRow = nullptr;
        for (auto* item = view->list().get_first_child(); item != nullptr; item = item->get_next_sibling()) {
            double x = 0;
            double y = 0;
            auto* header =
                item->get_first_child() ? dynamic_cast<StackHeader*>(item->get_first_child()->get_first_child()) : nullptr;
            if (header && item->get_mapped() && item->translate_coordinates(view->scroller(), 0, 0, x, y) &&
                y <= pointerY && pointerY < y + item->get_height()) {
                pointed = header;
                pointedRow = item;
            }
        }
        return pointed != nullptr;
    };
    ASSERT_TRUE(findPointed());
    // The pointer is moved again while it has not arrived, at the header found anew each time.
    const auto arrived = [&] {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0) {
                waitForQuietFrames(view->list().get_frame_clock()->gobj(), std::chrono::milliseconds(200));
                if (!findPointed()) continue;
            }
            if (!pointAtCentre(*pointedRow)) return false;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            iterateMainLoopUntil([&] { return pointed->isPointerOver() || std::chrono::steady_clock::now() > until; });
            if (pointed->isPointerOver()) return true;
        }
        return false;
    };
    // What lies at the header's centre, for a failure to name: the header, or what covers it.
    const auto pickedThere = [&]() -> std::string {
        double x = 0;
        double y = 0;
        if (!pointedRow || !pointedRow->translate_coordinates(window, pointedRow->get_width() / 2.0,
                                                              pointedRow->get_height() / 2.0, x, y)) {
            return "no header row";
        }
        std::string path;
        for (Gtk::Widget* at = window.pick(x, y); at != nullptr && at != &window; at = at->get_parent()) {
            path += std::string(path.empty() ? "" : " in ") + G_OBJECT_TYPE_NAME(at->gobj());
        }
        return path;
    };
    ASSERT_TRUE(arrived()) << "at the header's centre: " << pickedThere();

    ToolkitComplaints complaints;
    adjustment->set_value(0);
    EXPECT_TRUE(waitForQuietFrames(view->list().get_frame_clock()->gobj(), std::chrono::milliseconds(200)));
    EXPECT_EQ(view->controller().rowAtHeight(pointerY), 0);
    EXPECT_EQ(complaints.count(), 0);
}

TEST_F(ThreadTableViewTest, ARowSwipedInAnInactiveWindowShowsItsCardFillUntilTheSwipeEnds) {
    model->triageModel.actions = std::make_shared<ScriptedThreadActions>();
    showList(20);
    presentAndSettle();
    // Another window takes the keyboard.
    Gtk::Window other;
    other.set_default_size(100, 100);
    other.present();
    ASSERT_TRUE(focusForKeys(other));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return other.is_active() && !window.is_active(); }));
    const auto frames = view->swipes().frames();
    ASSERT_FALSE(frames.empty());
    RowSwipeFrame* frame = nullptr;
    for (const auto& [shown, row] : frames) {
        if (!frame && model->layout->thread(row)) frame = shown;
    }
    ASSERT_NE(frame, nullptr);
    auto& row = dynamic_cast<ThreadRowView&>(*frame->child());
    double x = 0;
    double y = 0;
    ASSERT_TRUE(frame->translate_coordinates(*view, frame->get_width() / 2.0, frame->get_height() / 2.0, x, y));
    EXPECT_FALSE(row.canvas().isHovered());

    // Fingers that move the row left, short of its arming point, then lift.
    auto& swipes = view->swipes();
    double time = 100;
    swipes.scrollBegan();
    for (int step = 0; step < 4; ++step) {
        swipes.scroll({.dx = 10, .dy = 0, .time = time}, {x, y});
        time += 0.01;
    }
    ASSERT_TRUE(frame->swipe()->hasLayers());
    EXPECT_TRUE(row.canvas().isHovered());
    swipes.scroll({.dx = 0, .dy = 0, .time = time, .isStop = true}, {x, y});
    swipes.scrollEnded();
    EXPECT_FALSE(row.canvas().isHovered());
    other.destroy();
}

// The table keeps GTK's repeated motions at a still pointer from its scrollbar; a pointer that
// moves over the list and a scroll still show the knob, and rows leaving do not.
TEST_F(ThreadTableViewTest, TheScrollbarShowsForAMovedPointerAndAScrollButNotForRowsLeaving) {
    showList();
    presentAndSettle();
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(view->scroller().gobj()));
    ASSERT_TRUE(pointAtCentre(view->list()));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return gtk_widget_get_opacity(bar) > 0; }));
    // Shown, it fades out once the pointer rests.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return gtk_widget_get_opacity(bar) == 0; }));
    double shown = 0;
    const gulong watched = g_signal_connect(bar, "notify::opacity", G_CALLBACK(+[](GtkWidget* w, GParamSpec*, double* most) {
                                                *most = std::max(*most, gtk_widget_get_opacity(w));
                                            }),
                                            &shown);
    model->triageModel.listChange.set(ListChange{.version = model->layoutVersion.get() + 1,
                                                 .removed = {*view->controller().layout().firstThreadRow()},
                                                 .action = ThreadAction::archive()});
    showList(600, "m", 0);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->effects().get_first_child() == nullptr; }));
    ASSERT_TRUE(waitForQuietFrames(gtk_widget_get_frame_clock(bar), std::chrono::milliseconds(200)));
    EXPECT_EQ(shown, 0) << "the knob showed after a row left";

    view->scroller().get_vadjustment()->set_value(200);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return shown > 0; }));
    g_signal_handler_disconnect(bar, watched);
}

}  // namespace
}  // namespace velmo
