/*
 * Sets values on an inbox model and checks what the bar that follows it shows, how its children
 * move, where they stand and where the pointer lands. The checks read `shown()` to see children
 * that are still fading out, and accessors such as `undoPill()` for those that are not, so one
 * pill can be listed by the first and null in the second. A model change reaches the bar within
 * the call that makes it, so many checks follow directly. Layout and the end of an animation need
 * the main loop, so those are waited for.
 */
#include "app/trays/triage_bar.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/design/render_node_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/trays/keyed_bar_button.hpp"
#include "app/trays/notice_pill.hpp"
#include "app/trays/rolling_text.hpp"
#include "app/trays/selection_bar.hpp"
#include "app/trays/triage_bar_fixture.hpp"
#include "app/trays/undo_pill.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/triage/undo_notice.hpp"
#include "ui/window/keyboard_monitor.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Child = TriageBarChild;

class TriageBarTest : public TriageBarFixture {
protected:
    // The offer runs from `now` to ten seconds later. The title stays "Archived" whatever action
    // is passed, so a test must tell actions apart by something other than the title.
    UndoNotice undoNoticeOf(const std::string& id, ThreadAction action = ThreadAction::archive()) const {
        return {.receipt = {id, std::move(action), {}, now + 10s}, .title = "Archived", .startedAt = now};
    }
    // The thread "t9" is not among the listed "t0" to "t4", so the failure does not touch a row
    // that a test selects.
    void fail() {
        model->triageModel.failures.set({ThreadActionFailure{.id = "f1", .thread = {"a", "t9"}, .action = ThreadAction::archive()}});
    }
    // Lists leaving children too, so right after a pill's notice ends its kind can still be here.
    static std::vector<Child> kinds(const TriageBar& bar) {
        std::vector<Child> shown;
        for (const auto& child : bar.shown()) shown.push_back(child.kind);
        return shown;
    }
    // Returns a copy taken at this moment: presence and movement do not advance in it, so a test
    // calls again to see progress. An empty result means the child has gone altogether, not merely
    // begun to leave.
    static std::optional<TriageBar::Shown> childOf(const TriageBar& bar, Child kind) {
        for (const auto& child : bar.shown()) {
            if (child.kind == kind) return child;
        }
        return std::nullopt;
    }
    // Measured in the bar's own coordinates, so 0 is the bar's top edge and the padding above
    // counts.
    static double top(Gtk::Widget& child, Gtk::Widget& bar) {
        graphene_rect_t bounds;
        EXPECT_TRUE(gtk_widget_compute_bounds(child.gobj(), bar.gobj(), &bounds));
        return bounds.origin.y;
    }
    // Also true of a bar with no children, so a wait on this alone does not prove that a pill
    // arrived.
    static bool settled(const TriageBar& bar) {
        for (const auto& child : bar.shown()) {
            if (child.isMoving) return false;
        }
        return true;
    }
};

TEST_F(TriageBarTest, StacksTheFailureAboveTheUndoOfferAboveTheSelectionBar) {
    // Selection, notices and failure are all set before the bar exists, so it has to read the
    // model as it stands when built, not only later changes.
    select({"t0", "t1", "t2"});
    model->triageModel.actionNotice.set("Not now.");
    model->triageModel.undoNotice.set(undoNoticeOf("r1"));
    fail();
    TriageBar bar(model);
    EXPECT_EQ(kinds(bar), (std::vector<Child>{Child::failurePill, Child::undoPill, Child::selectionBar}));
    EXPECT_EQ(bar.get_first_child(), bar.failurePill());
    EXPECT_EQ(bar.get_last_child(), bar.selectionBar());

    present(bar, 640, 400);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return bar.get_height() > 0; }));
    // 32 above, the pills 8 apart, 16 below.
    EXPECT_EQ(bar.get_height(), 32 + 3 * 36 + 2 * 8 + 16);
    // With pills 36 high the tops come to 32, 76 and 120; the last ends at 156, and 16 below makes
    // the height of 172.
    EXPECT_EQ(top(*bar.failurePill(), bar), 32);
    EXPECT_EQ(top(*bar.undoPill(), bar), 32 + 36 + 8);
    EXPECT_EQ(top(*bar.selectionBar(), bar), 32 + 2 * (36 + 8));

    // The action notice waits behind the undo offer and shows once it ends; Undo ends it.
    EXPECT_EQ(bar.noticePill(), nullptr);
    // The signal runs the button's handler before it returns, so the checks below need no main
    // loop. The pill has to outlast its own click, which is why the bar frees a retired child only
    // at idle.
    g_signal_emit_by_name(bar.undoPill()->undoButton().button().button().gobj(), "clicked");
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);
    ASSERT_NE(bar.noticePill(), nullptr);
    EXPECT_EQ(bar.noticePill()->label().get_text(), "Not now.");
    EXPECT_EQ(bar.undoPill(), nullptr);
}

// Each step changes one value the bar's content is read from, so a value the bar does not follow
// leaves it stale at that step.
TEST_F(TriageBarTest, FollowsEachValueItsContentIsReadFrom) {
    select({"t0", "t1", "t2"});
    TriageBar bar(model);
    const auto heading = [&] { return bar.failurePill() ? std::string(bar.failurePill()->title().get_text()) : ""; };
    const auto offer = [&] { return bar.undoPill() ? bar.undoPill()->offer().id : ""; };
    SidebarSnapshot listingWork;
    listingWork.spaces = {SpaceSummary{.id = "s1", .name = "Work"}};
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<Child> children;
        std::string heading;
        std::string offer;
    } steps[] = {
        {"a change into an unlisted space fails",
         [&] {
             model->triageModel.failures.set(
                 {ThreadActionFailure{.id = "f1", .thread = {"a", "t9"}, .action = ThreadAction::addToSpace("s1")}});
         },
         {Child::failurePill, Child::selectionBar}, "Couldn\u2019t add to the space", ""},
        {"the sidebar lists the space", [&] { model->applySidebarSnapshot(listingWork); },
         {Child::failurePill, Child::selectionBar}, "Couldn\u2019t add to Work", ""},
        {"an archive can be undone", [&] { model->triageModel.undoNotice.set(undoNoticeOf("r1")); },
         {Child::failurePill, Child::undoPill, Child::selectionBar}, "Couldn\u2019t add to Work", "r1"},
        {"a newer action replaces the offer", [&] { model->triageModel.undoNotice.set(undoNoticeOf("r2")); },
         {Child::failurePill, Child::undoPill, Child::selectionBar}, "Couldn\u2019t add to Work", "r2"},
        {"a search opens", [&] { model->search.session.set(SearchSession{}); },
         {Child::failurePill, Child::undoPill, Child::selectionBar}, "Couldn\u2019t add to Work", "r2"},
        {"its query turns to the drafts",
         [&] { model->query.edit([](ThreadQuery& query) { query.search = ThreadSearch{.scope = SearchScope::drafts()}; }); },
         {Child::failurePill, Child::undoPill}, "Couldn\u2019t add to Work", "r2"},
    };
    // The steps build on one another: the failure of the first is still there when the second
    // gives its space a name. No main loop runs between a change and its checks, so the bar must
    // follow within the change itself.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(kinds(bar), step.children);
        EXPECT_EQ(heading(), step.heading);
        EXPECT_EQ(offer(), step.offer);
    }
}

TEST_F(TriageBarTest, PillsRiseOnTheRowSpringAndFadeOutInPlaceWhileTheSelectionBarSwitchesAtOnce) {
    TriageBar bar(model);
    present(bar, 640, 400);
    select({"t0", "t1"});
    ASSERT_NE(bar.selectionBar(), nullptr);
    // No animation is recorded when a change comes at once, which is how the selection bar's
    // arrival differs from a pill's.
    EXPECT_EQ(bar.lastAnimation(), std::nullopt);
    EXPECT_EQ(childOf(bar, Child::selectionBar)->presence, 1);
    EXPECT_TRUE(bar.look().isActive);

    model->triageModel.undoNotice.set(undoNoticeOf("r1"));
    EXPECT_EQ(bar.lastAnimation(), Animation::spring(0.25, 1));
    const auto arriving = childOf(bar, Child::undoPill);
    ASSERT_TRUE(arriving);
    // No frame has run since the notice was set, so the pill is caught at its start: 8 points
    // below its place and not yet fully present.
    EXPECT_EQ(arriving->rise, 8);
    EXPECT_LT(arriving->presence, 1);
    EXPECT_TRUE(arriving->isMoving);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return settled(bar); }));
    EXPECT_EQ(childOf(bar, Child::undoPill)->presence, 1);

    model->triageModel.undoNotice.set(std::nullopt);
    EXPECT_EQ(bar.lastAnimation(), Animation::easeOut(0.15));
    // The accessor drops the pill as soon as it starts to leave, while `shown()` keeps it until
    // the fade ends.
    EXPECT_EQ(bar.undoPill(), nullptr);
    const auto leaving = childOf(bar, Child::undoPill);
    ASSERT_TRUE(leaving);
    EXPECT_TRUE(leaving->isLeaving);
    // A rise of 0 keeps the pill in its place while its presence falls, unlike the 8 it came in
    // with.
    EXPECT_EQ(leaving->rise, 0);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !childOf(bar, Child::undoPill); }));

    // A selection going alone takes its bar away at once.
    select({});
    EXPECT_EQ(bar.lastAnimation(), std::nullopt);
    EXPECT_TRUE(bar.shown().empty());
    EXPECT_FALSE(bar.look().isActive);
}

// An undo pill fades out for a moment after its notice ends (expired or undone) and still names
// Ctrl+Z meanwhile: the key takes back no other change of the window's until the pill has gone.
TEST_F(TriageBarTest, CtrlZUndoesNoOtherChangeWhileAnUndoPillFadesOut) {
    // The to-do list and the inbox each have their own notice and their own pill, and either one
    // fading out must hold the key back.
    for (const bool todoNotice : {true, false}) {
        SCOPED_TRACE(todoNotice ? "a to-do's notice" : "the inbox's notice");
        TriageBar bar(model);
        present(bar, 640, 400);
        UndoManager undo;
        KeyboardMonitor monitor;
        monitor.model = model;
        monitor.undoManager = &undo;
        // Ties the key to what is drawn: the model has already lost the notice by then, so only
        // the bar can tell that a pill is still fading.
        monitor.routes.undoPillLeaving = [&bar] { return bar.showsLeavingUndoPill(); };
        const Subscription commands = monitor.bindCommands();
        int spaces = 0;
        std::vector<std::string> spacesUndone;
        // Gives the window an unrelated change to undo. Its closure records the name, so an undo
        // that runs too early shows up in `spacesUndone`.
        undo.registerUndo(&spaces, [&spacesUndone] { spacesUndone.push_back("New Space"); });
        undo.setActionName("New Space");

        auto list = storedTodoList(main.executor());
        showLocalTodos(*list, {listedTodo("d1")});
        model->todos.set(list);
        if (todoNotice) {
            list->toggleDone("d1");
        } else {
            model->triageModel.undoNotice.set(undoNoticeOf("r1"));
        }
        main.runUntilIdle();
        const Child pill = todoNotice ? Child::todoUndoPill : Child::undoPill;
        // Lets the pill arrive fully first, so that its fade out starts from full presence and
        // lasts long enough to press the key in.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return settled(bar); }));

        // What the notice's expiry does.
        if (todoNotice) {
            list->undoNotice.set(std::nullopt);
        } else {
            model->triageModel.undoNotice.set(std::nullopt);
        }
        // Rules out the notice itself as the reason the key is held back below; from here only the
        // leaving pill can be.
        ASSERT_FALSE(model->hasUndoNotice());
        const auto leaving = childOf(bar, pill);
        ASSERT_TRUE(leaving && leaving->isLeaving && leaving->presence > 0);
        KeyEvent ctrlZ;
        ctrlZ.characters = ctrlZ.text = "z";
        ctrlZ.modifiers.control = true;
        // The key counts as handled although nothing is undone: it is swallowed rather than passed
        // on, and the registered change keeps its place in the menu title.
        EXPECT_TRUE(monitor.handle(ctrlZ));
        main.runUntilIdle();
        EXPECT_TRUE(spacesUndone.empty());
        EXPECT_EQ(undo.undoMenuItemTitle(), "Undo New Space");

        // Once it has gone the key is the window's undo again.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !childOf(bar, pill); }));
        EXPECT_TRUE(monitor.handle(ctrlZ));
        EXPECT_EQ(spacesUndone, std::vector<std::string>{"New Space"});
        // The model and the window outlive this pass, so the list and the bar are detached from
        // them before the next pass makes its own.
        model->todos.set(nullptr);
        window.unset_child();
    }
}

TEST_F(TriageBarTest, UnderReducedMotionPillsFadeInWithoutRisingOnAShortEaseOut) {
    // Reduced motion is reached in two ways: the first pass hands the flag to the bar's
    // constructor, the second sets it for the whole process.
    for (const bool bySetting : {true, false}) {
        SCOPED_TRACE(bySetting ? "the desktop's setting" : "the launch switch");
        // The settings are process-wide, so they are saved here and put back at the end of each
        // pass; otherwise later tests would run with reduced motion.
        const MotionSettings before = Motion::settings();
        if (!bySetting) Motion::setSettings({.reducesMotion = true});
        {
            TriageBar bar(model, bySetting);
            present(bar, 640, 400);
            fail();
            EXPECT_EQ(bar.lastAnimation(), Animation::easeOut(0.15));
            const auto arriving = childOf(bar, Child::failurePill);
            ASSERT_TRUE(arriving);
            // The rise is dropped but the fade is not: the pill starts in its place and still
            // counts as moving.
            EXPECT_EQ(arriving->rise, 0);
            EXPECT_TRUE(arriving->isMoving);
            window.unset_child();
        }
        // Cleared once the bar is gone, so the next pass starts without a failure and its pill
        // arrives as a change, with an animation to check.
        model->triageModel.failures.set({});
        Motion::setSettings(before);
    }
}

TEST_F(TriageBarTest, OnlyAnUnsubscribeCountsDownInWords) {
    model->triageModel.undoNotice.set(undoNoticeOf("r1", ThreadAction::unsubscribe()));
    TriageBar bar(model);
    ASSERT_NE(bar.undoPill(), nullptr);
    EXPECT_TRUE(bar.undoPill()->offer().countsDownInWords);
    EXPECT_EQ(bar.undoPill()->offer().deadline, now + 10s);
    // A second notice replaces the first while its pill is up, so the pill has to take over the
    // new offer, wording of the countdown included.
    model->triageModel.undoNotice.set(undoNoticeOf("r2"));
    EXPECT_FALSE(bar.undoPill()->offer().countsDownInWords);
    EXPECT_EQ(bar.undoPill()->title().text(), "Archived");
}

TEST_F(TriageBarTest, DrawsTheFadeOnlyWhileActiveAndLetsTheListBehindItTakeThePointer) {
    // Looks for the fade in what the bar really draws, not in `look()`. The node may be null, so
    // it is released only if there is one.
    const auto drawsFade = [](TriageBar& bar) {
        GskRenderNode* node = widgetRenderNode(bar);
        const bool found = !renderNodes(node, GSK_LINEAR_GRADIENT_NODE).empty();
        if (node != nullptr) gsk_render_node_unref(node);
        return found;
    };
    TriageBar bar(model);
    present(bar, 640, 400);
    EXPECT_TRUE(bar.shown().empty());
    EXPECT_FALSE(drawsFade(bar));

    // Inside a to-do place the hidden list's selection is no target: nothing shows. The thread
    // read there is one, yet shows no selection bar; the fade stays.
    auto todos = storedTodoList(main.executor());
    todos->place.set(TodoPlace::today);
    model->todos.set(todos);
    select({"t0"});
    EXPECT_TRUE(bar.shown().empty());
    EXPECT_FALSE(bar.look().isActive);
    // An open thread makes the bar active without adding a child, so the fade cannot depend on
    // there being children.
    model->openThread.set(model->layout->thread(rowOf("t0")));
    EXPECT_TRUE(bar.shown().empty());
    EXPECT_TRUE(bar.look().isActive);
    EXPECT_TRUE(drawsFade(bar));

    model->openThread.set(std::nullopt);
    // The selection of "t0" made earlier still stands, so leaving the to-do place is enough to
    // bring the selection bar up.
    model->todos.set(nullptr);
    ASSERT_NE(bar.selectionBar(), nullptr);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return bar.selectionBar()->get_width() > 0; }));
    // The point (2, 2) lies in the padding, 8 at the sides and 32 above, where there is no child.
    // Picking nothing there shows that the bar does not take the pointer itself.
    EXPECT_EQ(gtk_widget_pick(bar.gobj(), 2, 2, GTK_PICK_DEFAULT), nullptr);
    graphene_rect_t button;
    ASSERT_TRUE(gtk_widget_compute_bounds(bar.selectionBar()->button(0).button().gobj(), bar.gobj(), &button));
    GtkWidget* picked = gtk_widget_pick(bar.gobj(), button.origin.x + button.size.width / 2,
                                        button.origin.y + button.size.height / 2, GTK_PICK_DEFAULT);
    ASSERT_NE(picked, nullptr);
    // The pick may return a widget nested inside the button, so the check asks for descent from
    // the selection bar, not for the button itself.
    EXPECT_TRUE(gtk_widget_is_ancestor(picked, bar.selectionBar()->gobj()));
}

}  // namespace
}  // namespace velmo
