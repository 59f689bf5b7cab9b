#include "app/threadlist/thread_list_column.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/accounts/account_notices.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/list_state_views.hpp"
#include "app/design/morphing_text_view.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/sync_progress_views.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/search/search_field.hpp"
#include "app/threadlist/row_swipe_frame.hpp"
#include "app/threadlist/thread_row_view.hpp"
#include "app/threadlist/thread_context_menu_view.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/trays/connect_account_state_view.hpp"
#include "app/trays/triage_bar.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

const Calendar kListColumnYork = *Calendar::gregorian("America/New_York", "en_US");
const InboxModel::Date kListColumnNow = *kListColumnYork.dateFrom({2026, 11, 2, 12, 0, 0});

ThreadSection listColumnSection(int count) {
    std::vector<ThreadSummary> threads;
    for (int k = 0; k < count; ++k) {
        ThreadSummary thread;
        thread.id = {"a", "t" + std::to_string(k)};
        thread.subject = "Subject " + std::to_string(k);
        thread.participants = {{"Ann", "ann@example.com"}};
        thread.lastDate = kListColumnNow - std::chrono::minutes(k + 1);
        threads.push_back(std::move(thread));
    }
    return {ThreadSection::ID::stack(StackKind::mustSee), "Must see", ThreadSlice(std::move(threads))};
}

// The column over a model the test steers, with the accounts of a run that cannot sign in.
struct ListColumnRig {
    ListColumnRig() {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ActingInboxSource>(),
            .calendar = kListColumnYork,
            .locale = *Locale::named("en_US"),
            .clock = [this] { return now; },
            .actionClock = [] { return kListColumnNow; },
            .mainExecutor = main.executor(),
        });
        accounts = AccountsController::make(std::nullopt, AccountsController::Environment{.main = main.executor()});
        ThreadTableController::Environment environment;
        environment.mainExecutor = main.executor();
        environment.sleep = clock.sleep();
        environment.markRowsLoaded = [](std::int64_t) {};
        environment.markShown = [] {};
        column = std::make_unique<ThreadListColumn>(ThreadListColumn::Inputs{
            .model = model, .tableEnvironment = environment, .accounts = accounts, .clipboard = clipboard});
        window.set_default_size(420, 600);
        window.set_child(*column);
    }
    ~ListColumnRig() {
        window.unset_child();
        column.reset();
        model.reset();
        accounts.reset();
        main.runUntilNoWork();
    }
    void show(int threads, ListPhase phase = ListPhase::ready(false)) {
        model->sections.set(threads > 0 ? std::vector<ThreadSection>{listColumnSection(threads)}
                                        : std::vector<ThreadSection>{});
        model->phase.set(phase);
        model->rebuildLayout();
        column->refresh();
    }

    InboxModel::Date now = kListColumnNow;
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<AccountsController> accounts;
    std::shared_ptr<InMemoryClipboard> clipboard = std::make_shared<InMemoryClipboard>();
    std::unique_ptr<ThreadListColumn> column;
    Gtk::Window window;
};

// An attribute of a menu item as text; "-" when the item has none. Any other type reads as "?".
std::string menuItemAttribute(const Glib::RefPtr<Gio::MenuModel>& menu, int item, const char* name) {
    GVariant* value = g_menu_model_get_item_attribute_value(menu->gobj(), item, name, nullptr);
    if (!value) return "-";
    std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "?";
    g_variant_unref(value);
    return text;
}

class ThreadListColumnTest : public ::testing::Test, protected GtkStarted, protected ListColumnRig {};

TEST_F(ThreadListColumnTest, TheChipsRowKeepsItsHeightAndFadesOutOnceThePlainInboxScrolls) {
    show(30);
    auto& chips = column->filterChipsSlot();
    EXPECT_EQ(chips.get_opacity(), 1);
    EXPECT_TRUE(chips.get_sensitive());
    int width = 0;
    int height = 0;
    chips.get_size_request(width, height);
    EXPECT_EQ(height, 52);

    model->isListAtTop.set(false);
    column->refresh();
    EXPECT_EQ(chips.get_opacity(), 0);
    EXPECT_FALSE(chips.get_sensitive());
    EXPECT_FALSE(chips.get_can_target());
    EXPECT_TRUE(chips.get_visible());
    chips.get_size_request(width, height);
    EXPECT_EQ(height, 52);

    // A search shows its field above the chips, which shrink, and keeps the table built but unseen.
    model->search.openSearch("ann");
    column->refresh();
    EXPECT_TRUE(column->searchFieldSlot().get_visible());
    EXPECT_EQ(chips.get_opacity(), 1);
    chips.get_size_request(width, height);
    EXPECT_EQ(height, 36);
    EXPECT_TRUE(column->table().get_visible());
    EXPECT_EQ(column->table().get_opacity(), 0);
    EXPECT_FALSE(column->table().get_can_target());
}

// The list of a closed search comes back as a frame begins, before the idle turn: the search
// field gives its room back in that same frame, so the list is laid out once, at its final height,
// and stands exactly at the offset it had (laid out under the field first, the toolkit keeps its
// anchor row at the same fraction of the taller view, a few pixels off).
TEST_F(ThreadListColumnTest, AClosedSearchsListComesBackAtItsOffsetWhenAFrameBeginsFirst) {
    window.present();
    show(80);
    auto adjustment = column->table().scroller().get_vadjustment();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return adjustment->get_upper() > adjustment->get_page_size() + 1000; }));
    adjustment->set_value(438);
    GdkFrameClock* clock = column->get_frame_clock()->gobj();
    ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(200)));
    const double offset = adjustment->get_value();
    ASSERT_GT(offset, 400);

    model->search.openSearch("ann");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return column->searchFieldSlot().get_mapped(); }));
    ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(200)));

    model->search.dismissSearch();
    model->applyListSnapshot(
        {.query = model->query.get(), .sections = {listColumnSection(80)}, .phase = ListPhase::ready(false)});
    g_signal_emit_by_name(clock, "before-paint");
    g_signal_emit_by_name(clock, "layout");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !column->searchFieldSlot().get_mapped(); }));
    ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(200)));
    EXPECT_EQ(adjustment->get_value(), offset);
}

// A search that found rows leaves the list measured for them, under the search field. Closed while
// the list stood at its end, the list comes back at the end of the origin's rows, clamped by the
// page it has once the field has gone, and no frame draws it anywhere else.
TEST_F(ThreadListColumnTest, ASearchClosedAtTheListsEndComesBackAtItsEndInEveryFrame) {
    const struct {
        const char* name;
        int found;     // the rows the search found
        int returned;  // the origin's rows when the search closes
    } cases[] = {
        {"a search that found few rows", 3, 80},
        {"a search that found as many rows", 80, 80},
        {"an origin that lost rows meanwhile", 80, 76},
    };
    window.present();
    GdkFrameClock* clock = column->get_frame_clock()->gobj();
    auto adjustment = column->table().scroller().get_vadjustment();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(80);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return adjustment->get_upper() > adjustment->get_page_size() + 1000; }));
        adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
        ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(200)));
        const double page = adjustment->get_page_size();
        const double end = adjustment->get_value();
        ASSERT_EQ(end, adjustment->get_upper() - page);

        model->search.openSearch("ann");
        model->applyListSnapshot(
            {.query = model->query.get(), .sections = {listColumnSection(c.found)}, .phase = ListPhase::ready(false)});
        ASSERT_TRUE(iterateMainLoopUntil([&] { return column->searchFieldSlot().get_mapped(); }));
        ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(200)));
        ASSERT_EQ(column->table().controller().layout().count(), model->layout.get().count());
        ASSERT_LT(adjustment->get_page_size(), page);

        // The offset each frame drew.
        struct Watch {
            Glib::RefPtr<Gtk::Adjustment> adjustment;
            std::vector<double> values;
        } watch{adjustment, {}};
        const gulong watching = g_signal_connect_swapped(
            clock, "after-paint",
            G_CALLBACK(+[](Watch* w, GdkFrameClock*) { w->values.push_back(w->adjustment->get_value()); }), &watch);

        model->search.dismissSearch();
        model->applyListSnapshot({.query = model->query.get(),
                                  .sections = {listColumnSection(c.returned)},
                                  .phase = ListPhase::ready(false)});
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !column->searchFieldSlot().get_mapped(); }));
        ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(200)));
        g_signal_handler_disconnect(clock, watching);

        const double largest = adjustment->get_upper() - adjustment->get_page_size();
        EXPECT_EQ(adjustment->get_page_size(), page);
        EXPECT_EQ(adjustment->get_value(), std::min(end, largest));
        ASSERT_FALSE(watch.values.empty());
        for (const double value : watch.values) EXPECT_EQ(value, adjustment->get_value());
    }
}

TEST_F(ThreadListColumnTest, TheListAreaShowsTheStateOfTheContent) {
    window.present();
    show(0, ListPhase::firstSync());
    EXPECT_NE(dynamic_cast<SkeletonList*>(column->stateView()), nullptr);
    EXPECT_FALSE(column->table().get_visible());

    show(0, ListPhase::failed());
    ASSERT_NE(column->failedState(), nullptr);
    EXPECT_EQ(column->stateView(), column->failedState());
    column->failedState()->button().button().activate();
    EXPECT_TRUE(iterateMainLoopUntil([&] { return model->isRetrying.get(); }));

    // A list failed on a damaged database the session can repair offers the repair instead.
    int repairs = 0;
    model->onRepairStore = [&repairs] { ++repairs; };
    model->isRetrying.set(false);
    model->storeDamage.set(StoreDamage::found);
    column->refresh();
    ASSERT_NE(column->failedState(), nullptr);
    EXPECT_EQ(column->failedState()->buttonText().text(), "Repair");
    column->failedState()->button().button().activate();
    EXPECT_TRUE(iterateMainLoopUntil([&] { return repairs == 1; }));
    EXPECT_TRUE(iterateMainLoopUntil([&] {
        column->refresh();
        return column->failedState()->buttonText().text() == "Repairing";
    }));
    model->storeDamage.set(StoreDamage::none);

    show(3);
    EXPECT_EQ(column->stateView(), nullptr);
    EXPECT_TRUE(column->table().get_visible());
    EXPECT_TRUE(iterateMainLoopUntil([&] { return column->table().get_opacity() == 1; }));

    // No account yet: the offer to add one.
    model->onAddAccount = [] {};
    model->hasSidebar.set(true);
    show(0);
    ASSERT_NE(column->connectAccount(), nullptr);
    EXPECT_EQ(column->stateView(), column->connectAccount());
}

TEST_F(ThreadListColumnTest, ASecondAddWhileSigningInStartsNothingAndKeepsTheFailure) {
    const AccountsController::Failure failed{"Couldn’t sign in.", "Try again."};
    accounts->failure().set(failed);
    accounts->signingIn().set(true);
    column->addAccount();
    main.runUntilIdle();
    EXPECT_EQ(accounts->failure().get(), failed);

    accounts->signingIn().set(false);
    column->addAccount();
    // The old failure goes as the new attempt starts; the attempt reports its own outcome.
    EXPECT_EQ(accounts->failure().get(), std::nullopt);
    main.runUntilNoWork();
}

TEST_F(ThreadListColumnTest, TheStampLandsOncePerEmptying) {
    window.present();
    show(0);
    model->emptyInboxMoment.set(1);
    column->refresh();
    ASSERT_NE(column->emptyState(), nullptr);
    ASSERT_NE(column->emptyState()->stamp(), nullptr);
    // Landing, the stamp starts away from its resting scale.
    EXPECT_NE(column->emptyState()->stamp()->scale(), 1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return column->landedMoment().value() == 1; }));

    // Away and back: the stamp shows at rest, made not to land.
    show(2);
    EXPECT_EQ(column->emptyState(), nullptr);
    show(0);
    ASSERT_NE(column->emptyState(), nullptr);
    ASSERT_NE(column->emptyState()->stamp(), nullptr);
    EXPECT_EQ(column->emptyState()->stamp()->scale(), 1);
    EXPECT_EQ(column->landedMoment().value(), 1);

    // A second emptying lands again.
    model->emptyInboxMoment.set(2);
    column->refresh();
    EXPECT_NE(column->emptyState()->stamp()->scale(), 1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return column->landedMoment().value() == 2; }));
}

TEST_F(ThreadListColumnTest, ASearchsDrawnRowsCarryTheRangesOfItsWords) {
    SearchField field(std::shared_ptr<InboxSearch>(model, &model->search));
    column->searchFieldSlot().append(field);
    model->search.openSearch();
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return field.get_mapped(); }));
    field.entry().set_text("subject");
    EXPECT_EQ(model->search.searchText(), "subject");
    // The results arrive with the words to highlight.
    model->search.session.edit([](std::optional<SearchSession>& open) {
        SearchSummary summary;
        summary.terms = {"subject"};
        open->summary = std::move(summary);
        open->isPending = false;
    });
    show(3);

    // The matches of each drawn row: the subject's ranges, as "from-to".
    const auto drawnMatches = [&] {
        std::vector<std::string> found;
        auto& list = column->table().list();
        for (auto* item = list.get_first_child(); item != nullptr; item = item->get_next_sibling()) {
            for (auto* slot = item->get_first_child(); slot != nullptr; slot = slot->get_next_sibling()) {
                for (auto* child = slot->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
                    auto* frame = dynamic_cast<RowSwipeFrame*>(child);
                    auto* row = frame ? dynamic_cast<ThreadRowView*>(frame->child()) : nullptr;
                    if (!row || !row->canvas().presentation()) continue;
                    for (const auto& range : row->canvas().presentation()->subjectMatches) {
                        found.push_back(std::to_string(range.lowerBound) + "-" + std::to_string(range.upperBound));
                    }
                }
            }
        }
        return found;
    };
    ASSERT_TRUE(iterateMainLoopUntil([&] { return drawnMatches().size() == 3; }));
    for (const auto& match : drawnMatches()) EXPECT_EQ(match, "0-7");
    column->searchFieldSlot().remove(field);
}

// Runs what the main loop has ready now: the column's deferred turn among it.
void runReadyWork() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// A typed key moves several of the values the column follows; the column reads its facts once for
// all of them when it draws, so the completions they include are worked out once for the key.
TEST_F(ThreadListColumnTest, ASearchKeystrokeReadsTheColumnsFactsOnce) {
    SearchField field(std::shared_ptr<InboxSearch>(model, &model->search));
    column->searchFieldSlot().append(field);
    show(30);
    model->search.openSearch("fro");
    runReadyWork();
    ASSERT_TRUE(column->completionsSlot().get_visible());
    const int before = column->values().facts().computations();

    field.entry().set_text("from");
    ASSERT_EQ(model->search.searchText(), "from");
    runReadyWork();
    EXPECT_TRUE(column->completionsSlot().get_visible());
    EXPECT_EQ(column->values().facts().computations() - before, 1);
    column->searchFieldSlot().remove(field);
}

// The way back from a search, the offset to restore and the day each change what the column
// shows, and each alone brings the column's next drawing.
TEST_F(ThreadListColumnTest, EachValueOfTheReturnAndTheDayRedrawsTheColumnAlone) {
    // The title the shown empty state was made with; "-" without one.
    const auto emptyTitle = [this] { return column->emptyState() ? column->listArea().title : std::string("-"); };
    const struct {
        const char* name;
        std::function<void(InboxModel&, InboxModel::Date&)> change;
        std::function<bool()> drawn;
    } cases[] = {
        {"the list on its way back from a search waits for its rows",
         [](InboxModel& inbox, InboxModel::Date&) { inbox.search.searchReturn.set(SearchSession::Origin{}); },
         [this] { return column->stateView() == nullptr && column->table().get_visible(); }},
        {"an offset to restore keeps the table built",
         [](InboxModel& inbox, InboxModel::Date&) { inbox.pendingScrollRestore.set(40); },
         [this] { return column->table().get_visible(); }},
        {"the next day's title",
         [](InboxModel& inbox, InboxModel::Date& clock) {
             clock += std::chrono::hours(24);
             inbox.refreshDay();
         },
         [&] { return emptyTitle() == model->titleOfTheDay(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(0);
        runReadyWork();
        ASSERT_NE(column->emptyState(), nullptr);
        ASSERT_FALSE(column->table().get_visible());

        c.change(*model, now);
        ASSERT_FALSE(c.drawn());
        runReadyWork();
        EXPECT_TRUE(c.drawn());

        model->search.searchReturn.set(std::nullopt);
        model->pendingScrollRestore.set(std::nullopt);
    }
}

TEST_F(ThreadListColumnTest, TheProgressLineNeverTakesClicksAndStaysOutOfSearches) {
    show(5);
    model->status.liveSyncCount.set(1);
    column->refresh();
    ASSERT_NE(column->progressLine(), nullptr);
    EXPECT_EQ(column->progressLine()->fraction(), std::nullopt);
    EXPECT_FALSE(column->progressLayer().get_can_target());

    model->search.openSearch("ann");
    withoutAnimation([&] { column->refresh(); });
    EXPECT_EQ(column->progressLayer().get_opacity(), 0);
}

TEST_F(ThreadListColumnTest, TheBottomStackHoldsTheNoticesThenTheSlotsThenTheTriageBar) {
    ASSERT_NE(column->accountNotices(), nullptr);
    std::vector<Gtk::Widget*> order;
    for (Gtk::Widget* child = column->accountNotices()->get_parent()->get_first_child(); child;
         child = child->get_next_sibling()) {
        order.push_back(child);
    }
    EXPECT_EQ(order, (std::vector<Gtk::Widget*>{column->accountNotices(), &column->notificationPromptSlot(),
                                                 &column->outgoingPillSlot(), &column->triageBar()}));
    EXPECT_FALSE(column->notificationPromptSlot().get_visible());
    // Only the bar's children take the pointer: the list under the stack stays clickable.
    EXPECT_FALSE(column->accountNotices()->get_parent()->contains(10, 10));

    // A shown to-do place covers the mail column, which takes no clicks; the chrome stays.
    auto todos = storedTodoList(main.executor());
    todos->place.set(TodoPlace::today);
    model->todos.set(todos);
    column->refresh();
    EXPECT_EQ(column->mailColumn().get_opacity(), 0);
    EXPECT_FALSE(column->mailColumn().get_can_target());
    EXPECT_TRUE(column->todoSlot().get_visible());
}

TEST_F(ThreadListColumnTest, TheMenuListsItsItemsWithTheirKeysAndCopiesToTheSessionsClipboard) {
    show(3);
    window.present();
    const auto row = *model->layout->firstThreadRow();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return column->table().get_width() > 0; }));
    ASSERT_TRUE(column->showContextMenu(row, Rect{{20, 80}, {300, 64}}));
    EXPECT_TRUE(column->contextMenu().isOpen());
    EXPECT_EQ(ThreadContextMenuView::lastShown(), &column->contextMenu());

    const auto& menu = column->contextMenu().menuModel();
    std::vector<std::pair<std::string, std::string>> items;
    for (int section = 0; section < menu->get_n_items(); ++section) {
        const auto inner = menu->get_item_link(section, Gio::MenuModel::Link::SECTION);
        for (int k = 0; k < inner->get_n_items(); ++k) {
            items.emplace_back(menuItemAttribute(inner, k, "label"), menuItemAttribute(inner, k, "accel"));
            // Every item carries its symbol.
            EXPECT_EQ(menuItemAttribute(inner, k, "icon"), "?");
        }
    }
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"Open", "ISO_Enter"},
                                                                       {"Archive", "a"},
                                                                       {"Trash", "Delete"},
                                                                       {"Mark as unread", "u"},
                                                                       {"Snooze", "s"},
                                                                       {"Copy sender address", "-"},
                                                                       {"Copy subject", "-"}}));

    column->contextMenu().choose(ThreadContextMenu::Item::copySubject);
    EXPECT_FALSE(column->contextMenu().isOpen());
    EXPECT_EQ(clipboard->text(), "Subject 0");

    // The menu key's menu is the selection's, under the selected row.
    model->selectRow(row + 1, false);
    ASSERT_TRUE(column->showSelectionMenu());
    EXPECT_EQ(column->contextMenu().menu()->rows, ThreadListLayout::RowSet{row + 1});
}

TEST(ThreadListColumnAccessibility, TheHiddenChipsRowAndTheUnseenTableAreNotHeard) {
    expectInAccessibleProcess([] {
        ListColumnRig rig;
        rig.show(30);
        rig.model->isListAtTop.set(false);
        rig.column->refresh();
        bool held = gtk_test_accessible_has_state(GTK_ACCESSIBLE(rig.column->filterChipsSlot().gobj()),
                                                  GTK_ACCESSIBLE_STATE_HIDDEN);
        rig.model->search.openSearch("");
        rig.column->refresh();
        held = held && gtk_test_accessible_check_state(GTK_ACCESSIBLE(rig.column->filterChipsSlot().gobj()),
                                                       GTK_ACCESSIBLE_STATE_HIDDEN, FALSE) == nullptr;
        held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(rig.column->table().gobj()),
                                                     GTK_ACCESSIBLE_STATE_HIDDEN);
        return held;
    });
}

}  // namespace
}  // namespace velmo
