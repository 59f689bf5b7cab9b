// The to-do tray, the to-do selection bar and the to-do failure pill over a real to-do list.
#include "app/trays/todo_tray.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/trays/keyed_bar_button.hpp"
#include "app/trays/todo_bars.hpp"
#include "app/trays/tray_field.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/triage_bar.hpp"
#include "app/trays/triage_option_row.hpp"
#include "app/trays/undo_pill.hpp"
#include "ui/inbox/inbox_todos_fixture.hpp"

namespace velmo {
namespace {

class TodoTrayViewTest : public InboxTodosFixture {
protected:
    void TearDown() override {
        window.unset_child();
        window.destroy();
        main.runUntilIdle();
        InboxTodosFixture::TearDown();
    }
    void present(Gtk::Widget& widget) {
        window.set_default_size(640, 480);
        window.set_child(widget);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return widget.get_mapped() && widget.get_width() > 0; }));
    }
    [[nodiscard]] TodoTrayState trayState() const { return list->tray.get().value_or(TodoTrayState{}); }
    static std::vector<std::string> details(TodoTray& tray) {
        std::vector<std::string> shown;
        for (const auto& row : tray.rows()) shown.push_back(row->option().detail.value_or("-"));
        return shown;
    }
    static void click(StyledButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }

    GtkStarted started;
    Gtk::Window window;
};

TEST_F(TodoTrayViewTest, ShowsTheFieldsAndTheActionForEachSubject) {
    const struct {
        const char* name;
        TodoTrayState::Subject subject;
        const char* heading;
        bool showsTitle;
        const char* action;
    } cases[] = {
        {"typed", {TodoTrayState::Typed{}}, "New to-do", true, "Add"},
        {"one thread", {TodoTrayState::Threads{{thread("m1", now)}}}, "New to-do", true, "Add"},
        {"three threads",
         {TodoTrayState::Threads{{thread("m1", now), thread("m2", now), thread("m3", now)}}},
         "3 to-dos",
         false,
         "Add 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->openTodoTray(c.subject);
        TodoTray tray(model);
        EXPECT_EQ(tray.panel().label(), c.heading);
        EXPECT_EQ(tray.titleField().get_visible(), c.showsTitle);
        EXPECT_EQ(tray.actionName().get_text(), c.action);
        ASSERT_EQ(tray.rows().size(), 4u);
        EXPECT_TRUE(tray.rows()[0]->isHighlighted());
        EXPECT_FALSE(tray.hintLine().get_visible());
    }
    EXPECT_EQ(TodoTray::actionNameFor(std::nullopt), "Add");

    // An existing to-do saves, and its day's option reads "Current" and starts highlighted.
    storeTodos({fixtureTodo("t1", 1, dayFromToday(1))});
    model->openTodoTray({TodoTrayState::Existing{"t1"}});
    TodoTray existing(model);
    EXPECT_EQ(existing.panel().label(), "When");
    EXPECT_EQ(existing.actionName().get_text(), "Save");
    EXPECT_EQ(details(existing)[1], "Current");
    EXPECT_TRUE(existing.rows()[1]->isHighlighted());
}

TEST_F(TodoTrayViewTest, AnUnreadableDayShowsTheHintAndNoOptions) {
    model->openTodoTray({TodoTrayState::Typed{}});
    TodoTray tray(model);
    present(tray);
    tray.whenField().entry().set_text("not a day");
    EXPECT_EQ(trayState().whenText, "not a day");
    EXPECT_TRUE(tray.rows().empty());
    EXPECT_TRUE(tray.hintLine().get_visible());
    EXPECT_EQ(tray.hintLine().get_text(), "No day in that. Try \u201Cfri\u201D, \u201Cthu 14:00\u201D or \u201Cin 2 weeks\u201D.");
    tray.whenField().entry().set_text("");
    EXPECT_EQ(tray.rows().size(), 4u);
    EXPECT_FALSE(tray.hintLine().get_visible());

    // Typing the title reaches the state; the kept field takes the keyboard when shown again.
    tray.titleField().entry().set_text("Call Bob");
    EXPECT_EQ(trayState().title, "Call Bob");
    model->setTodoTrayFocus(TodoTrayState::Field::when);
    tray.grab_focus();
    EXPECT_TRUE(iterateMainLoopUntil([&] { return tray.whenField().hasKeyboard(); }));
    EXPECT_EQ(trayState().focus, TodoTrayState::Field::when);
}

TEST_F(TodoTrayViewTest, ATypedDaysOptionShowsItsTitleWholeBesideItsDate) {
    model->openTodoTray({TodoTrayState::Typed{}});
    TodoTray tray(model);
    present(tray);
    tray.whenField().entry().set_text("today 1:45pm");
    ASSERT_FALSE(tray.rows().empty());
    TriageOptionRow& row = *tray.rows()[0];
    ASSERT_TRUE(iterateMainLoopUntil([&] { return row.titleLabel().get_width() > 0; }));
    int least = 0;
    int natural = 0;
    int ignored = 0;
    row.titleLabel().measure(Gtk::Orientation::HORIZONTAL, -1, least, natural, ignored, ignored);
    EXPECT_GE(row.titleLabel().get_width(), natural) << row.titleLabel().get_text().raw() << " is cut";
    ASSERT_NE(row.detailLabel(), nullptr);
    EXPECT_GT(row.detailLabel()->get_width(), 0);
    // Nothing of the row lies past the panel's edge.
    const Gdk::Rectangle cap = placedIn(*row.keyCap(), tray.panel());
    EXPECT_LE(cap.get_x() + cap.get_width(), tray.panel().get_width());
}

TEST_F(TodoTrayViewTest, HoveringMovesTheHighlightOnlyOnceThePointerHasMoved) {
    model->openTodoTray({TodoTrayState::Typed{}});
    TodoTray tray(model);
    tray.hoverRow(2);  // under a resting pointer, before any report
    tray.pointerAt(Point{100, 100});
    tray.hoverRow(2);  // the first report only recorded the place
    EXPECT_EQ(trayState().highlight, 0);
    tray.pointerAt(Point{100, 140});
    tray.hoverRow(2);
    EXPECT_EQ(trayState().highlight, 2);
    EXPECT_TRUE(tray.rows()[2]->isHighlighted());
}

// A screen reader reads what takes the keyboard: the row a keyboard step reaches takes it, ringed,
// typing there goes on in the field the step left, and Space presses the row. Before, the
// highlight moved under the field, which kept the keyboard, and nothing was heard.
TEST_F(TodoTrayViewTest, TheRowAKeyboardStepReachesTakesTheKeyboardAndTypingGoesOnInItsField) {
    model->openTodoTray({TodoTrayState::Typed{}});
    TodoTray tray(model);
    window.set_decorated(false);
    window.set_default_size(640, 480);
    window.set_child(tray);
    ASSERT_TRUE(presentForInput(window, tray));
    ASSERT_TRUE(tray.grab_focus());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return tray.titleField().hasKeyboard(); }));
    const auto highlightedHoldsKeyboard = [&](int at) {
        const auto& rows = tray.rows();
        return at < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(at)]->has_focus();
    };
    // The window hands the tray's arrows to the model as these commands.
    for (const auto& [command, reached] :
         {std::pair{InboxCommand::selectNext, 1}, {InboxCommand::selectNext, 2}, {InboxCommand::selectPrevious, 1}}) {
        model->perform(command);
        EXPECT_EQ(trayState().highlight, reached);
        EXPECT_TRUE(iterateMainLoopUntil([&, at = reached] { return highlightedHoldsKeyboard(at); })) << reached;
        EXPECT_TRUE(ringsKeyboardFocus(*tray.rows()[static_cast<std::size_t>(reached)])) << reached;
    }
    // A pointer's highlight is no step: the keyboard stays on the row.
    tray.pointerAt(Point{100, 100});
    tray.pointerAt(Point{100, 140});
    tray.hoverRow(0);
    EXPECT_EQ(trayState().highlight, 0);
    EXPECT_TRUE(tray.rows()[1]->has_focus());

    // The keys the window hands the open tray while no field has the keyboard: the first goes to
    // the field, which takes the keyboard back and types the next itself.
    EXPECT_TRUE(model->trays.trayTakesText());
    EXPECT_TRUE(model->trays.handleTrayKey(InboxKey::character("C")));
    EXPECT_EQ(trayState().title, "C");
    EXPECT_TRUE(iterateMainLoopUntil([&] { return tray.titleField().hasKeyboard(); }));
    EXPECT_EQ(tray.titleField().text(), "C");
    EXPECT_FALSE(model->trays.trayTakesText());
    EXPECT_FALSE(model->trays.handleTrayKey(InboxKey::character("y")));
    const auto stepToRow = [&](const InboxCommand& step) {
        model->perform(step);
        const int at = trayState().highlight;
        EXPECT_TRUE(iterateMainLoopUntil([&] { return highlightedHoldsKeyboard(at); })) << at;
        return at;
    };
    stepToRow(InboxCommand::selectNext);
    EXPECT_TRUE(model->trays.handleTrayKey(InboxKey::special(InboxKey::Special::delete_)));
    EXPECT_EQ(trayState().title, "");
    EXPECT_TRUE(iterateMainLoopUntil([&] { return tray.titleField().hasKeyboard(); }));
    stepToRow(InboxCommand::selectNext);
    EXPECT_TRUE(model->trays.handleTrayKey(InboxKey::character("D")));
    EXPECT_EQ(tray.titleField().text(), "D");

    // Space presses the row holding the keyboard: the to-do is made for its day.
    const int pressed = stepToRow(InboxCommand::selectPrevious);
    const TodoWhen chosen = model->todoTrayOptions()[static_cast<std::size_t>(pressed)].when;
    EXPECT_TRUE(xdotool("key space"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get().has_value(); }));
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        main.runUntilIdle();
        return !list->book.get().open.empty();
    }));
    const Todo& made = list->book.get().open.front().todo;
    EXPECT_EQ(made.title, "D");
    EXPECT_EQ(made.dueDay, chosen.day());
    EXPECT_EQ(made.dueMinute, chosen.minute());
}

TEST_F(TodoTrayViewTest, TheSelectionBarMarksDoneAndOpensTheTrayOnItsTodo) {
    storeTodos({fixtureTodo("t1", 1, dayFromToday(0))});
    model->showTodoPlace(TodoPlace::today);
    list->selectedID.set("t1");
    TriageBar bar(model);
    TodoSelectionBar* selection = bar.todoSelectionBar();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(bar.selectionBar(), nullptr);
    EXPECT_EQ(selection->doneButton().title(), "Done");
    EXPECT_EQ(selection->whenButton().key(), "W");

    click(selection->doneButton().button());
    EXPECT_TRUE(list->entry("t1")->todo.completedAt);
    // The undo offer is the to-do list's, and its Undo puts the to-do back.
    ASSERT_NE(bar.todoUndoPill(), nullptr);
    EXPECT_EQ(bar.undoPill(), nullptr);
    list->selectedID.set("t1");
    ASSERT_NE(bar.todoSelectionBar(), nullptr);
    EXPECT_EQ(bar.todoSelectionBar()->doneButton().title(), "Open again");
    click(bar.todoUndoPill()->undoButton().button());
    EXPECT_FALSE(list->entry("t1")->todo.completedAt);

    click(bar.todoSelectionBar()->whenButton().button());
    EXPECT_EQ(trayState().subject, TodoTrayState::Subject{TodoTrayState::Existing{"t1"}});
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Todo{}});
}

TEST_F(TodoTrayViewTest, TheFailurePillRetriesTheFailedTodos) {
    storeTodos({fixtureTodo("t1", 1)});
    list->failedIDs.set({"t1"});
    TriageBar bar(model);
    TodoFailurePill* pill = bar.todoFailurePill();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->title().get_text(), "Couldn\u2019t save a to-do");
    // The store holds the to-do as new as the list's, so Try again has nothing left to write.
    click(pill->tryAgain());
    EXPECT_TRUE(main.runUntil([&] { return list->failedIDs->empty(); }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(bar.todoFailurePill(), nullptr);
}

}  // namespace
}  // namespace velmo
