// The to-do pane over a real to-do list attached to an inbox model, typed into and dragged through
// the X server as a person would.
#include "app/todos/todo_pane.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/hover_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/todos/todo_list_view.hpp"
#include "app/todos/todo_note_editor.hpp"
#include "app/todos/todo_pane_mail_block.hpp"
#include "app/todos/todo_pane_steps.hpp"
#include "app/todos/todo_row_view.hpp"
#include "app/window/window_actions_fixture.hpp"
#include "ui/design/motion.hpp"
#include "ui/inbox/inbox_todos_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

class TodoPaneTest : public InboxTodosFixture {
protected:
    void TearDown() override {
        window.unset_child();
        host.setContent(nullptr);
        pane.reset();
        window.destroy();
        actions.reset();
        settleFor(50ms);
        InboxTodosFixture::TearDown();
    }
    // The pane in a window that takes typed keys, under a hint host; `before`, when given, comes
    // first in the window, as a column's divider does.
    void present(Gtk::Widget* before = nullptr) {
        actions.emplace(window, model->commands);
        pane = std::make_unique<TodoPane>(model);
        host.setContent(pane.get());
        window.set_decorated(false);
        window.set_default_size(640, 720);
        if (before) {
            column.append(*before);
            column.append(host);
            window.set_child(column);
        } else {
            window.set_child(host);
        }
        ASSERT_TRUE(presentForInput(window, *pane));
    }
    [[nodiscard]] bool settle(const std::function<bool()>& reached) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!reached() && std::chrono::steady_clock::now() < deadline) {
            main.runUntilIdle();
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(1ms);
        }
        return reached();
    }
    // Runs until the window has painted `frames` more frames, asking for each: GTK moves the focus
    // of a removed widget at the next frame, however long a busy machine takes to paint it.
    void settleFrames(int frames) {
        GtkWidget* root = GTK_WIDGET(window.gobj());
        GdkFrameClock* clock = gtk_widget_get_frame_clock(root);
        ASSERT_NE(clock, nullptr);
        const gint64 painted = gdk_frame_clock_get_frame_counter(clock);
        ASSERT_TRUE(settle([&] {
            gtk_widget_queue_draw(root);
            return gdk_frame_clock_get_frame_counter(clock) >= painted + frames;
        }));
    }
    void settleFor(std::chrono::milliseconds time) {
        const auto until = std::chrono::steady_clock::now() + time;
        (void)settle([&] { return std::chrono::steady_clock::now() >= until; });
    }
    void showInPane(const std::string& id) {
        model->showTodoPlace(TodoPlace::todos);
        model->selectTodoRow(id, true);
        ASSERT_TRUE(list->paneEntry());
        ASSERT_TRUE(settle([&] { return pane->content() && pane->content()->todoID() == id; }));
        // Laid out, so the pointer finds its parts.
        ASSERT_TRUE(settle([&] { return content().doneChip().get_width() > 0; }));
    }
    // Types through the X server and lets the pane answer.
    void keys(const std::string& arguments) {
        ASSERT_TRUE(xdotool(arguments));
        settleFor(150ms);
    }
    [[nodiscard]] TodoPaneContent& content() { return *pane->content(); }
    [[nodiscard]] std::string storedTitle(const std::string& id) const { return list->todo(id)->title.value_or(""); }
    [[nodiscard]] std::vector<std::string> stepTitles(const std::string& id) const {
        std::vector<std::string> titles;
        for (const Todo& step : list->steps(id)) titles.push_back(step.title.value_or(""));
        return titles;
    }
    [[nodiscard]] std::string noticeTitle() const {
        return list->undoNotice.get() ? list->undoNotice.get()->title : std::string("(none)");
    }
    [[nodiscard]] bool titleHasKeyboard() { return content().title().view().has_focus(); }
    // Three steps "One", "Two", "Three" of `parent`.
    std::vector<Todo> threeSteps(const std::string& parent) {
        std::vector<Todo> made;
        const char* titles[] = {"One", "Two", "Three"};
        for (int k = 0; k < 3; ++k) {
            Todo step = fixtureStep(parent, parent + "." + std::to_string(k + 1), k + 1);
            step.title = titles[k];
            made.push_back(std::move(step));
        }
        return made;
    }

    GtkStarted started;
    Gtk::Window window;
    // The pane's chips and its "Add a step" run the inbox's commands through the window's actions.
    std::optional<WindowActionsFixture> actions;
    HoverHintHost host;
    Gtk::Box column{Gtk::Orientation::HORIZONTAL, 0};
    std::unique_ptr<TodoPane> pane;
};

TEST_F(TodoPaneTest, ShowsThePickLineUntilATodoIsSelectedAndEachTodoItsOwnTitle) {
    storeTodos({fixtureTodo("a", 1), fixtureTodo("b", 2)});
    model->showTodoPlace(TodoPlace::todos);
    list->selectedID.set(std::nullopt);
    present();
    EXPECT_TRUE(pane->emptyState().get_visible());
    EXPECT_EQ(pane->emptyState().get_text().raw(), "Pick a to-do to see it here.");
    EXPECT_EQ(pane->content(), nullptr);

    showInPane("a");
    EXPECT_FALSE(pane->emptyState().get_visible());
    EXPECT_EQ(content().title().text(), "Do a");
    content().title().view().grab_focus();
    content().title().view().get_buffer()->set_text("Typed for a");
    EXPECT_EQ(content().focus().titleDraft(), "Typed for a");

    model->selectTodoRow("b", true);
    ASSERT_TRUE(settle([&] { return pane->content() && pane->content()->todoID() == "b"; }));
    EXPECT_EQ(content().title().text(), "Do b");
    EXPECT_TRUE(content().focus().stepDrafts().empty());
}

// The to-do under the keyboard goes, by `d` or by Delete, while a control of its pane has the
// focus: the keyboard stays in the pane, on the next to-do, and never falls to the window's first
// control.
TEST_F(TodoPaneTest, TheKeyboardStaysInThePaneWhenItsTodoGoes) {
    storeTodos({linked("first", "m1"), linked("second", "m2"), linked("third", "m3")});
    Gtk::Button divider("Sidebar width");
    present(&divider);
    const struct {
        const char* name;
        std::function<void()> removes;
    } cases[] = {
        {"done by d", [this] { EXPECT_TRUE(model->handleTodoKey(InboxKey::character("d"), false)); }},
        {"removed by Delete",
         [this] { EXPECT_TRUE(model->handleTodoKey(InboxKey::special(InboxKey::Special::delete_), false)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->showTodoPlace(TodoPlace::todos);
        const std::string shown = list->selectedID.get().value_or("");
        ASSERT_FALSE(shown.empty());
        showInPane(shown);
        list->focusPane();
        ASSERT_TRUE(settle([&] { return content().mailBlock() != nullptr; }));
        auto& card = content().mailBlock()->button().button();
        card.grab_focus();
        ASSERT_TRUE(settle([&] { return card.has_focus(); }));
        c.removes();
        ASSERT_TRUE(settle([&] { return pane->content() && pane->content()->todoID() != shown; }));
        settleFrames(2);
        Gtk::Widget* focus = rootFocus(&window);
        EXPECT_FALSE(divider.has_focus());
        ASSERT_TRUE(focus && focus->is_ancestor(*pane)) << (focus ? G_OBJECT_TYPE_NAME(focus->gobj()) : "no focus");
        // On a control, not in a field: the window's keys (the next `d`) reach the pane.
        const bool inField = GTK_IS_TEXT(focus->gobj()) || GTK_IS_TEXT_VIEW(focus->gobj());
        EXPECT_FALSE(inField) << G_OBJECT_TYPE_NAME(focus->gobj());
        EXPECT_EQ(list->pane->editing, std::nullopt);
        EXPECT_TRUE(list->pane->hasKeyboard);
    }
}

// So in the list: the row under the keyboard that goes (Delete in the list) leaves the keyboard
// on the row selected next, and the last one on the list's "New to-do", never on the window's
// first control.
TEST_F(TodoPaneTest, TheKeyboardOnAListRowThatGoesStaysInTheList) {
    storeTodos({fixtureTodo("t1", 1), fixtureTodo("t2", 2)});
    model->showTodoPlace(TodoPlace::todos);
    Gtk::Box leading(Gtk::Orientation::HORIZONTAL, 0);
    Gtk::Button divider("Sidebar width");
    TodoListView rows(model, false);
    rows.set_size_request(300, -1);
    leading.append(divider);
    leading.append(rows);
    present(&leading);
    const InboxKey del = InboxKey::special(InboxKey::Special::delete_);
    list->showsFocusRing.set(true);
    list->selectedID.set("t2");
    ASSERT_TRUE(settle([&] { return rows.rowView("t2") && rows.rowView("t2")->has_focus(); }));
    const struct {
        const char* name;
        const char* gone;
        const char* next;
    } steps[] = {{"a row after it", "t2", "t1"}, {"the last row", "t1", nullptr}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(model->handleTodoKey(del, false));
        ASSERT_TRUE(settle([&] { return !rows.rowView(step.gone); }));
        settleFrames(2);
        Gtk::Widget* focus = rootFocus(&window);
        EXPECT_FALSE(divider.has_focus());
        if (step.next) {
            ASSERT_TRUE(rows.rowView(step.next));
            EXPECT_TRUE(rows.rowView(step.next)->has_focus());
        } else {
            EXPECT_TRUE(focus && focus->is_ancestor(rows)) << (focus ? G_OBJECT_TYPE_NAME(focus->gobj()) : "no focus");
        }
    }
}

TEST_F(TodoPaneTest, TheTitleSavesWhatWasTypedAndNothingElse) {
    storeTodos({fixtureTodo("a", 1)});
    present();
    showInPane("a");

    // Escape after typing: the stored title back, nothing saved.
    content().title().view().grab_focus();
    keys("key End");
    keys("type --delay 20 'X Y'");
    EXPECT_EQ(content().title().text(), "Do aX Y");
    keys("key Escape");
    EXPECT_EQ(content().title().text(), "Do a");
    EXPECT_FALSE(titleHasKeyboard());
    EXPECT_EQ(storedTitle("a"), "Do a");
    EXPECT_EQ(noticeTitle(), "(none)");

    // Return with the text unchanged: no rename, no notice.
    content().title().view().grab_focus();
    keys("key Return");
    EXPECT_FALSE(titleHasKeyboard());
    EXPECT_EQ(noticeTitle(), "(none)");

    // A blank title is not saved, and the field keeps the draft.
    content().title().view().grab_focus();
    keys("key ctrl+a BackSpace Return");
    EXPECT_EQ(storedTitle("a"), "Do a");
    EXPECT_EQ(content().title().text(), "");
    EXPECT_EQ(noticeTitle(), "(none)");

    // Typed and left by Return: renamed.
    content().title().view().grab_focus();
    keys("type --delay 20 Call");
    keys("key Return");
    ASSERT_TRUE(settle([&] { return storedTitle("a") == "Call"; }));
    EXPECT_EQ(noticeTitle(), "Renamed");
}

TEST_F(TodoPaneTest, ATitleSyncedInWhileTheFieldIsFocusedButUntouchedSurvivesTheBlur) {
    storeTodos({fixtureTodo("a", 1)});
    present();
    showInPane("a");
    content().title().view().grab_focus();
    settleFor(50ms);

    // Another computer renames it; the draft is left alone while the field has the keyboard.
    Todo synced = *list->todo("a");
    synced = synced.retitled("From the cloud", Timestamp{1'000'000});
    main.run(saveTodos(store, {synced}));
    ASSERT_TRUE(settle([&] { return list->book->open.size() == 1 && storedTitle("a") == "From the cloud"; }));
    EXPECT_EQ(content().title().text(), "Do a");

    gtk_root_set_focus(GTK_ROOT(window.gobj()), nullptr);
    settleFor(100ms);
    EXPECT_EQ(storedTitle("a"), "From the cloud");
    EXPECT_EQ(noticeTitle(), "(none)");
    EXPECT_EQ(content().title().text(), "From the cloud");
}

TEST_F(TodoPaneTest, TheChipsNameTheDayTheStateAndTheMissingMail) {
    Todo done = fixtureTodo("done", 1);
    done.completedAt = Timestamp{5};
    Todo gone = fixtureLinked("ann@example.com", "gone", "Reply", "unknown-thread");
    storeTodos({fixtureTodo("a", 1), done, gone});
    present();

    showInPane("a");
    EXPECT_EQ(content().whenText().get_text().raw(), "No date");
    EXPECT_EQ(content().doneText().get_text().raw(), "Open");
    EXPECT_EQ(content().mailChip(), nullptr);
    ASSERT_TRUE(pointAtCentre(content().doneChip()));
    ASSERT_TRUE(settle([&] { return content().doneHint().isHovered(); }));
    ASSERT_TRUE(settle([&] { return host.shown().has_value(); }));
    EXPECT_EQ(host.shown()->content.title, "Done");
    EXPECT_EQ(host.shown()->content.key, std::optional<std::string>("D"));

    g_signal_emit_by_name(content().doneChip().button().gobj(), "clicked");
    ASSERT_TRUE(settle([&] { return list->todo("a")->completedAt.has_value(); }));

    // A done to-do: "Done", and the hint offers to open it again.
    list->showsDone.set(true);
    showInPane("done");
    EXPECT_EQ(content().doneText().get_text().raw(), "Done");
    ASSERT_TRUE(pointAtCentre(content().whenChip()));
    ASSERT_TRUE(pointAtCentre(content().doneChip()));
    ASSERT_TRUE(settle([&] { return host.shown() && host.shown()->content.title == "Open again"; }));

    list->showsDone.set(true);
    showInPane("gone");
    ASSERT_NE(content().mailChip(), nullptr);
    EXPECT_EQ(content().mailText().get_text().raw(), "Mail not on this computer yet");
    EXPECT_FALSE(content().mailChip()->get_sensitive());
}

// The chips run their commands, which wait while a tray is open: the chip that opened the tray
// keeps the keyboard under it, for the tray to give it back on closing.
TEST_F(TodoPaneTest, AChipThatOpensATrayKeepsTheKeyboardUnderItUntilTheTrayCloses) {
    storeTodos({fixtureTodo("a", 1)});
    present();
    showInPane("a");
    Gtk::Button& when = content().whenChip().button();
    ASSERT_TRUE(when.grab_focus());

    g_signal_emit_by_name(when.gobj(), "clicked");
    ASSERT_TRUE(settle([&] { return model->trays.tray.get().has_value(); }));
    EXPECT_TRUE(when.get_sensitive());
    EXPECT_TRUE(when.has_focus());
    EXPECT_TRUE(content().doneChip().button().get_sensitive());

    model->trays.closeTray();
    settleFrames(2);
    EXPECT_TRUE(when.has_focus());
    g_signal_emit_by_name(content().doneChip().button().gobj(), "clicked");
    EXPECT_TRUE(settle([&] { return list->todo("a")->completedAt.has_value(); }));
}

TEST_F(TodoPaneTest, TheNewStepFieldAddsStepsOneAfterAnotherAndEscapeAddsNothing) {
    storeTodos({fixtureTodo("a", 1)});
    present();
    showInPane("a");
    EXPECT_EQ(content().steps().accessibleLabel(), "Steps");
    EXPECT_NE(content().steps().addStepRow(), nullptr);

    list->beginNewStep();
    ASSERT_TRUE(settle([&] {
        auto* row = content().steps().newStepRow();
        return row && row->field().view().has_focus();
    }));
    keys("type --delay 20 'Buy milk'");
    keys("key Return");
    ASSERT_TRUE(settle([&] { return stepTitles("a").size() == 1; }));
    // An empty field right below the new step, with the keyboard.
    ASSERT_NE(content().steps().newStepRow(), nullptr);
    EXPECT_TRUE(content().steps().newStepRow()->field().view().has_focus());
    EXPECT_EQ(content().steps().newStepRow()->field().text(), "");
    EXPECT_EQ(content().steps().itemIDs().back(), "new-step");
    keys("type --delay 20 Eggs");
    keys("key Return");
    keys("key Return");
    EXPECT_EQ(stepTitles("a"), (std::vector<std::string>{"Buy milk", "Eggs"}));
    EXPECT_EQ(content().steps().newStepRow(), nullptr);
    EXPECT_NE(content().steps().addStepRow(), nullptr);
    EXPECT_EQ(content().steps().accessibleLabel(), "Steps, 0/2 done");

    // Escape after typing adds nothing and brings "Add a step" back.
    list->beginNewStep();
    ASSERT_TRUE(settle([&] {
        auto* row = content().steps().newStepRow();
        return row && row->field().view().has_focus();
    }));
    keys("type --delay 20 Bread");
    keys("key Escape");
    EXPECT_EQ(stepTitles("a").size(), 2u);
    EXPECT_EQ(content().steps().newStepRow(), nullptr);
    EXPECT_NE(content().steps().addStepRow(), nullptr);
}

TEST_F(TodoPaneTest, AStepEditedByTheModelIsSeededAndAnErasedOneIsRemoved) {
    std::vector<Todo> todos = threeSteps("a");
    todos.insert(todos.begin(), fixtureTodo("a", 1));
    todos[1].completedAt = Timestamp{3};
    storeTodos(todos);
    present();
    showInPane("a");
    EXPECT_EQ(content().steps().accessibleLabel(), "Steps, 1/3 done");

    // The model asks to edit a step: its field takes the keyboard with the stored title.
    list->beginEditing(TodoPaneState::Field::step("a.2"));
    ASSERT_TRUE(settle([&] { return content().steps().row("a.2")->field().view().has_focus(); }));
    EXPECT_EQ(content().focus().stepDrafts().at("a.2"), "Two");

    // Erased and submitted: removed; the new-step field opens at the end.
    keys("key ctrl+a BackSpace Return");
    ASSERT_TRUE(settle([&] { return stepTitles("a").size() == 2; }));
    EXPECT_EQ(stepTitles("a"), (std::vector<std::string>{"One", "Three"}));
    EXPECT_EQ(noticeTitle(), "Step removed");
    list->endEditing(TodoPaneState::Field::newStep());
    settleFor(50ms);

    // "Add a step" with a step under the keyboard opens the field right below it, else at the end.
    list->focusPane();
    list->moveStepFocus(true);
    settleFor(50ms);
    EXPECT_TRUE(content().steps().row("a.1")->showsFocusRing());
    EXPECT_EQ(content().steps().row("a.1")->ground(), RowGround::selected);
    g_signal_emit_by_name(content().steps().addStepRow()->button().button().gobj(), "clicked");
    ASSERT_TRUE(settle([&] { return content().steps().newStepRow() != nullptr; }));
    EXPECT_EQ(content().steps().itemIDs(), (std::vector<std::string>{"a.1", "new-step", "a.3"}));
    list->endEditing(TodoPaneState::Field::newStep());
    list->leavePane();
    settleFor(50ms);
    g_signal_emit_by_name(content().steps().addStepRow()->button().button().gobj(), "clicked");
    ASSERT_TRUE(settle([&] { return content().steps().newStepRow() != nullptr; }));
    EXPECT_EQ(content().steps().itemIDs(), (std::vector<std::string>{"a.1", "a.3", "new-step"}));
}

// Drags with the primary button from the trailing padding of `from` (its field would take the press
// for a text selection) to the middle of each of `over` in turn, calling `at` after arriving at
// each, then lets go.
bool dragThrough(Gtk::Widget& from, const std::vector<Gtk::Widget*>& over, const std::function<void(std::size_t)>& at,
                 const std::function<void(std::chrono::milliseconds)>& pause) {
    if (!pointAtWidget(from, from.get_width() - 3.0, from.get_height() / 2.0) || !xdotool("mousedown 1")) {
        std::cerr << "cannot press on the dragged row\n";
        return false;
    }
    pause(100ms);
    // Past the toolkit's drag threshold before the first target.
    if (!xdotool("mousemove_relative -- 0 12")) return false;
    pause(60ms);
    for (std::size_t k = 0; k < over.size(); ++k) {
        for (int wiggle = 0; wiggle < 3; ++wiggle) {
            if (!pointAtCentre(*over[k])) {
                std::cerr << "cannot point at target " << k << "\n";
                return false;
            }
            pause(60ms);
        }
        at(k);
    }
    return xdotool("mouseup 1");
}

TEST_F(TodoPaneTest, DraggedStepsLandBeforeTheRowOrLastOnAddAStep) {
    std::vector<Todo> todos = threeSteps("a");
    todos.insert(todos.begin(), fixtureTodo("a", 1));
    storeTodos(todos);
    present();
    showInPane("a");
    const auto order = [&] { return stepTitles("a"); };
    auto row = [&](const std::string& id) -> Gtk::Widget& { return *content().steps().row(id); };
    // The rows slide into their places before the next drag points at them.
    const auto pause = [&](std::chrono::milliseconds time) {
        settleFor(time);
        (void)settle([&] { return !content().steps().isMoving(); });
    };
    const auto none = [](std::size_t) {};

    // The first onto the third: between the second and the third.
    ASSERT_TRUE(dragThrough(row("a.1"), {&row("a.3")}, none, pause));
    ASSERT_TRUE(settle([&] { return order() == std::vector<std::string>{"Two", "One", "Three"}; }));
    // The third onto the first row: first.
    ASSERT_TRUE(dragThrough(row("a.3"), {&row("a.2")}, none, pause));
    ASSERT_TRUE(settle([&] { return order() == std::vector<std::string>{"Three", "Two", "One"}; }));
    // Any onto "Add a step": last.
    ASSERT_TRUE(dragThrough(row("a.3"), {content().steps().addStepRow()}, none, pause));
    ASSERT_TRUE(settle([&] { return order() == std::vector<std::string>{"Two", "One", "Three"}; }));

    // The row under the drag shows the selected ground until its own leave.
    std::vector<std::optional<std::string>> targets;
    std::vector<RowGround> firstGround;
    ASSERT_TRUE(dragThrough(
        row("a.2"), {&row("a.1"), &row("a.3")},
        [&](std::size_t) {
            targets.push_back(content().dropTarget());
            firstGround.push_back(content().steps().row("a.1")->ground());
        },
        pause));
    settleFor(200ms);
    EXPECT_EQ(targets, (std::vector<std::optional<std::string>>{"a.1", "a.3"}));
    EXPECT_EQ(firstGround, (std::vector<RowGround>{RowGround::selected, RowGround::none}));
    EXPECT_EQ(content().dropTarget(), std::nullopt);
}

// The steps section alone in a window, shown the items that changes of a to-do give it.
TEST_F(TodoPaneTest, ChangedStepsSlideToTheirPlacesAndFadeInAndOut) {
    const auto settings = Gtk::Settings::get_default();
    settings->property_gtk_enable_animations() = true;
    TodoPaneSteps steps(list, TodoPaneStepsHost{.stepText = [](const Todo& step) { return step.title.value_or(""); },
                                                .typeStep = [](const Todo&, const std::string&) {},
                                                .submitStep = [](const Todo&) {},
                                                .cancelStep = [](const Todo&) {},
                                                .setDropTarget = [](std::optional<std::string>) {}});
    const std::vector<Todo> made = threeSteps("a");
    const auto inOrder = [&](std::vector<std::size_t> order) {
        std::vector<Todo> picked;
        for (std::size_t k : order) picked.push_back(made[k]);
        return picked;
    };
    const TodoPaneState closed{.todoID = "a"};
    const auto top = [&](Gtk::Widget& item) {
        graphene_point_t origin{0, 0};
        graphene_point_t shown{0, 0};
        EXPECT_TRUE(gtk_widget_compute_point(item.gobj(), steps.gobj(), &origin, &shown));
        return shown.y;
    };
    const auto row = [&](const std::string& id) -> Gtk::Widget& { return *steps.row(id); };
    const auto still = [&] { return settle([&] { return !steps.isMoving(); }); };
    steps.show(made, closed, std::nullopt, std::nullopt, std::nullopt);
    window.set_default_size(480, 400);
    window.set_child(steps);
    ASSERT_TRUE(presentForInput(window, steps));
    // The first showing stands still.
    EXPECT_EQ(steps.changeAnimation(), std::nullopt);
    EXPECT_FALSE(steps.isMoving());
    const float rowHeight = top(row("a.2")) - top(row("a.1"));
    ASSERT_GT(rowHeight, 0);

    // The third first: it slides up from where it stood, the others down, with the row spring.
    steps.show(inOrder({2, 0, 1}), closed, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(steps.changeAnimation(), Motion::row.animation(false));
    ASSERT_TRUE(settle([&] { return steps.motionOf(row("a.3")).offset > 0; }));
    EXPECT_LT(steps.motionOf(row("a.1")).offset, 0);
    EXPECT_EQ(steps.motionOf(row("a.3")).offsetTarget, 0);
    ASSERT_TRUE(still());
    EXPECT_EQ((std::vector<float>{top(row("a.3")), top(row("a.1")), top(row("a.2"))}),
              (std::vector<float>{0, rowHeight, 2 * rowHeight}));
    EXPECT_EQ(steps.motionOf(row("a.3")), TodoPaneSteps::ItemMotion{});

    // The second removed and the new-step field opened after the third: the removed row and
    // "Add a step" fade out where they stood, taking no room, while the field fades in.
    Gtk::Widget* added = steps.addStepRow();
    steps.show(inOrder({2, 0}), TodoPaneState{.todoID = "a", .newStep = TodoPaneState::NewStep{.after = "a.3"}},
               std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(steps.leavingCount(), 2U);
    ASSERT_NE(steps.newStepRow(), nullptr);
    Gtk::Widget& field = *steps.newStepRow();
    EXPECT_LT(steps.motionOf(field).opacity, 1);
    EXPECT_EQ(steps.motionOf(field).opacityTarget, 1);
    ASSERT_TRUE(still());
    EXPECT_EQ(steps.leavingCount(), 0U);
    EXPECT_EQ(steps.motionOf(field).opacity, 1);
    EXPECT_EQ(field.get_opacity(), 1);
    EXPECT_EQ((std::vector<float>{top(row("a.3")), top(field), top(row("a.1"))}),
              (std::vector<float>{0, rowHeight, 2 * rowHeight}));
    std::vector<Gtk::Widget*> children;
    for (Gtk::Widget* child = steps.get_first_child(); child; child = child->get_next_sibling()) children.push_back(child);
    EXPECT_EQ(children, (std::vector<Gtk::Widget*>{&row("a.3"), &field, &row("a.1")}));
    EXPECT_EQ(std::ranges::find(children, added), children.end());

    // With the desktop's animations off, the change moves with the short ease-out instead.
    settings->property_gtk_enable_animations() = false;
    steps.show(made, closed, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(steps.changeAnimation(), Motion::reducedAnimation());
    ASSERT_TRUE(still());
    EXPECT_EQ((std::vector<float>{top(row("a.1")), top(row("a.2")), top(row("a.3"))}),
              (std::vector<float>{0, rowHeight, 2 * rowHeight}));
    settings->property_gtk_enable_animations() = true;

    // Without animation, the rows stand in their new places at once, and a removed one is gone.
    withoutAnimation([&] { steps.show(inOrder({1, 0}), closed, std::nullopt, std::nullopt, std::nullopt); });
    EXPECT_EQ(steps.changeAnimation(), std::nullopt);
    EXPECT_EQ(steps.leavingCount(), 0U);
    EXPECT_FALSE(steps.isMoving());
    settleFor(50ms);
    EXPECT_EQ(steps.motionOf(row("a.2")), TodoPaneSteps::ItemMotion{});
    EXPECT_EQ((std::vector<float>{top(row("a.2")), top(row("a.1"))}), (std::vector<float>{0, rowHeight}));
    window.unset_child();
}

TEST_F(TodoPaneTest, TellsAssistiveTechnologiesItsFieldsChipsAndSteps) {
    std::vector<Todo> todos = threeSteps("a");
    todos.insert(todos.begin(), fixtureTodo("a", 1));
    todos[1].title = "Buy milk";
    todos[2].completedAt = Timestamp{3};
    storeTodos(todos);
    model->showTodoPlace(TodoPlace::todos);
    model->selectTodoRow("a", true);
    expectInAccessibleProcess(
        [&] {
            bool held = false;
            {
                TodoPane shown(model);
                Gtk::Window window;
                window.set_title("Velmo");
                window.set_default_size(640, 720);
                window.set_child(shown);
                window.present();
                if (!iterateMainLoopUntil([&] { return shown.content() && shown.content()->get_width() > 0; })) {
                    return false;
                }
                const std::string tree = readOwnAccessibility("tree");
                std::cerr << tree;
                const auto has = [&](const std::string& text) {
                    const bool found = tree.find(text) != std::string::npos;
                    if (!found) std::cerr << "missing: " << text << "\n";
                    return found;
                };
                // The done mark is a check box, checked once the to-do is done.
                const auto doneStates = [](const char* name) {
                    return " " + readOwnAccessibility("states", {"check box", name}) + " ";
                };
                const std::string openStates = doneStates("Open");
                const bool open = openStates != " none " && openStates.find(" checked ") == std::string::npos;
                list->showsDone.set(true);
                const bool marked = model->handleTodoKey(InboxKey::character("d"), false);
                const bool done = marked && settle([&] { return shown.content()->doneText().get_text() == "Done"; }) &&
                                  doneStates("Done").find(" checked ") != std::string::npos;
                if (!open || !done) std::cerr << "the done mark when open: " << openStates << "; done: " << done << "\n";
                held = open && done && has("\tpanel\tTo-do\t") && has("Title\tKey R edits it") &&
                       has("check box\tOpen\tMark done, key D") &&
                       has("When, No date\tKey W") && has("Steps, 1/3 done") && has("Step, Buy milk, open") &&
                       has("Step, Two, done") && has("Mark step done") && has("Open step again") &&
                       has("Add a step\tKey Shift T") && has("Add a note");
                window.unset_child();
                window.destroy();
            }
            return held;
        },
        "atspi");
}

}  // namespace
}  // namespace velmo
