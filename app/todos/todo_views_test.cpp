// The to-do list, its rows and menu, the drop target and the to-do line over a real to-do list
// attached to an inbox model.
#include <gtest/gtest.h>

#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/gtk/widget_type_fixture.hpp"
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/todos/todo_context_menu.hpp"
#include "app/todos/todo_drop_target.hpp"
#include "app/todos/todo_line.hpp"
#include "app/todos/todo_list_view.hpp"
#include "app/todos/todo_row_view.hpp"
#include "app/window/sidebar_row.hpp"
#include "app/window/sidebar_view.hpp"
#include "ui/inbox/inbox_todos_fixture.hpp"
#include "ui/threadlist/thread_drag.hpp"
#include "ui/window/sidebar_drop.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

class TodoViewsTest : public InboxTodosFixture {
protected:
    void TearDown() override {
        draggedThreads().clear();
        SidebarDrop::shared().shownTarget.set(std::nullopt);
        window.unset_child();
        window.destroy();
        main.runUntilIdle();
        InboxTodosFixture::TearDown();
    }
    void present(Gtk::Widget& widget) {
        window.set_default_size(640, 600);
        window.set_child(widget);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return widget.get_mapped() && widget.get_width() > 0; }));
    }
    // Runs the model's work and the toolkit's turns until `reached`.
    [[nodiscard]] bool settle(const std::function<bool()>& reached) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!reached() && std::chrono::steady_clock::now() < deadline) {
            main.runUntilIdle();
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(1ms);
        }
        return reached();
    }
    static void click(StyledButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }
    [[nodiscard]] std::optional<TodoEntry> open(const std::string& id) const {
        for (const TodoEntry& entry : list->book->open) {
            if (entry.todo.id == id) return entry;
        }
        return std::nullopt;
    }

    GtkStarted started;
    Gtk::Window window;
};

TEST_F(TodoViewsTest, ThePlacesShowTheirTitleCountAndEmptyState) {
    TodoListView view(model, false);
    present(view);
    // Today with nothing due: its title, no count and the line of the day.
    model->showTodoPlace(TodoPlace::today);
    EXPECT_EQ(view.title().get_text(), "Today");
    EXPECT_FALSE(view.count().get_visible());
    ASSERT_TRUE(view.emptyTexts());
    EXPECT_EQ(view.emptyTexts()->first, list->emptyTitle());
    EXPECT_EQ(view.emptyTexts()->second, "To-dos for today show here.");
    EXPECT_FALSE(view.scroller().get_visible());

    model->showTodoPlace(TodoPlace::todos);
    EXPECT_EQ(view.title().get_text(), "To-dos");
    ASSERT_TRUE(view.emptyTexts());
    EXPECT_EQ(view.emptyTexts()->first, "Save a mail as a to-do with T.");
    EXPECT_EQ(view.emptyTexts()->second, "Or press T here to type one.");

    // Only done to-dos: the list with the fold alone, and no count.
    Todo done = fixtureTodo("done", 1);
    done.completedAt = Timestamp{2};
    storeTodos({done});
    ASSERT_TRUE(settle([&] { return view.foldRow() != nullptr; }));
    EXPECT_FALSE(view.emptyTexts());
    EXPECT_TRUE(view.scroller().get_visible());
    EXPECT_FALSE(view.count().get_visible());
    EXPECT_EQ(view.foldRow()->text().get_text(), "1 done");
    EXPECT_EQ(view.foldRow()->look().accessibilityValue, "Folded");
    view.foldRow()->click();
    EXPECT_TRUE(list->showsDone.get());
    EXPECT_EQ(list->selectedID.get(), "done");
    ASSERT_TRUE(settle([&] { return view.foldRow() && view.foldRow()->look().accessibilityValue == "Shown"; }));

    // An overdue to-do counts in Today and has its row; To-dos counts every open one by group.
    storeTodos({fixtureTodo("overdue", 1, dayFromToday(-1)), fixtureTodo("undated", 1)});
    model->showTodoPlace(TodoPlace::today);
    ASSERT_TRUE(settle([&] { return view.rowView("overdue") != nullptr; }));
    EXPECT_TRUE(view.count().get_visible());
    EXPECT_EQ(view.count().get_text(), "1");
    EXPECT_TRUE(view.groupHeaders().empty());
    model->showTodoPlace(TodoPlace::todos);
    ASSERT_TRUE(settle([&] { return view.groupHeaders().size() == 2; }));
    EXPECT_EQ(view.count().get_text(), "2");
    EXPECT_EQ(view.groupHeaders()[0]->title().get_text(), "No date");
    EXPECT_EQ(view.groupHeaders()[1]->title().get_text(), "Today");

    // "New to-do" opens the tray for a typed one.
    click(view.newTodoButton());
    ASSERT_TRUE(list->tray.get());
    EXPECT_EQ(list->tray.get()->subject, TodoTrayState::Subject{TodoTrayState::Typed{}});
}

TEST_F(TodoViewsTest, TheNewToDoButtonDrawsItsWordsBesideItsCapAboveTheFirstRow) {
    TodoListView view(model, false);
    present(view);
    model->showTodoPlace(TodoPlace::today);
    storeTodos({fixtureTodo("only", 1, dayFromToday(0))});
    ASSERT_TRUE(settle([&] { return view.rowView("only") && view.rowView("only")->get_height() > 0; }));
    Gtk::Widget* face = view.newTodoButton().face().child();
    ASSERT_NE(face, nullptr);
    auto* words = dynamic_cast<Gtk::Label*>(face->get_first_child());
    Gtk::Widget* cap = face->get_last_child();
    ASSERT_TRUE(words != nullptr && cap != nullptr);
    // Where the words are drawn: a label given a baseline draws on it, wherever its box is.
    int offsetX = 0;
    int offsetY = 0;
    words->get_layout_offsets(offsetX, offsetY);
    int textWidth = 0;
    int textHeight = 0;
    words->get_layout()->get_pixel_size(textWidth, textHeight);
    const Gdk::Rectangle wordsAt = placedIn(*words, view);
    const double textTop = wordsAt.get_y() + offsetY;
    const Gdk::Rectangle capAt = placedIn(*cap, view);
    const Gdk::Rectangle button = placedIn(view.newTodoButton(), view);
    const Gdk::Rectangle row = placedIn(*view.rowView("only"), view);
    // The cap is centred on the words, not floating above them.
    EXPECT_NEAR(capAt.get_y() + capAt.get_height() / 2.0, textTop + textHeight / 2.0, 2.0);
    EXPECT_LE(textTop + textHeight, button.get_y() + button.get_height()) << "the words fall out of their button";
    EXPECT_LE(button.get_y() + button.get_height(), row.get_y()) << "the button overlaps the first row";
}

TEST_F(TodoViewsTest, RowsDrawTheirPresentation) {
    ThreadSummary unread = thread("m1", now);
    unread.isUnread = true;
    unread.spaceIDs = {"s1", "s2", "s3", "s4"};
    known->known.insert_or_assign(ThreadID{"a", "m1"}, unread);
    SidebarSnapshot snapshot;
    snapshot.accounts = {listedAccount("a", "ann@example.com")};
    snapshot.spaces = {SpaceSummary{.id = "s1", .name = "One"}, SpaceSummary{.id = "s2", .name = "Two"},
                       SpaceSummary{.id = "s3", .name = "Three"}, SpaceSummary{.id = "s4", .name = "Four"}};
    model->applySidebarSnapshot(std::move(snapshot));
    Todo mail = fixtureLinked("ann@example.com", "mail", "Reply to Ann", "m1", "About m1");
    Todo gone = fixtureLinked("ann@example.com", "gone", "Old thread", "m9", "About m9");
    storeTodos({mail, gone, fixtureTodo("plain", 1, dayFromToday(2))});
    model->showTodoPlace(TodoPlace::todos);
    TodoListView view(model, false);
    present(view);
    ASSERT_TRUE(settle([&] { return view.rowView("mail") && view.rowView("gone") && view.rowView("plain"); }));

    TodoRowView& linked = *view.rowView("mail");
    EXPECT_EQ(linked.get_height(), 56);
    EXPECT_TRUE(linked.showsUnreadDot());
    EXPECT_EQ(linked.look().titleStyle, TextStyle::rowSubjectUnread);
    EXPECT_EQ(linked.look().chips, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(linked.look().moreSpaces, "+2");
    EXPECT_EQ(view.rowView("gone")->look().sourceColor, ColorToken::textTertiary);
    TodoRowView& plain = *view.rowView("plain");
    EXPECT_EQ(plain.get_height(), 36);
    EXPECT_FALSE(plain.showsUnreadDot());
    EXPECT_FALSE(plain.look().source);
    ASSERT_TRUE(plain.look().status);
    EXPECT_EQ(plain.look().status->color, ColorToken::textTertiary);
    // The rows on screen drew their text.
    ASSERT_TRUE(settle([&] { return linked.drewText() && plain.drewText(); }));

    // A failed save shows in place of the due text.
    list->failedIDs.set({"plain"});
    EXPECT_EQ(plain.look().status->text, "Not saved");
    EXPECT_EQ(plain.look().status->color, ColorToken::danger);
    list->failedIDs.set({});

    // The check toggles the to-do without moving the selection; a click selects.
    const auto selected = list->selectedID.get();
    ASSERT_NE(selected, std::optional<std::string>("plain"));
    g_signal_emit_by_name(plain.check().gobj(), "clicked");
    EXPECT_TRUE(list->todo("plain")->completedAt);
    EXPECT_EQ(list->selectedID.get(), selected);
    list->undo();
    ASSERT_TRUE(settle([&] { return view.rowView("plain") && !list->todo("plain")->completedAt; }));
    view.rowView("plain")->click();
    EXPECT_EQ(list->selectedID.get(), "plain");
}

// Shown while the keyboard is nowhere (the thread list it was on let go as the place showed), the
// list takes it on the selected row; held in the list, it follows a new selection (a to-do just
// made) to that row. Before, it stayed nowhere, and GTK put it on the window's first control.
TEST_F(TodoViewsTest, TheListTakesTheKeyboardOnItsSelectedRowAndFollowsANewSelection) {
    storeTodos({fixtureTodo("first", 1, dayFromToday(2)), fixtureTodo("second", 2, dayFromToday(2))});
    model->showTodoPlace(TodoPlace::todos);
    ASSERT_TRUE(settle([&] { return list->selectedID.get().has_value(); }));
    TodoListView view(model, false);
    window.unset_focus();
    present(view);
    const auto focusIs = [&](const std::string& id) {
        return view.rowView(id) != nullptr && view.rowView(id)->has_focus();
    };
    const std::string shown = *list->selectedID.get();
    ASSERT_TRUE(settle([&] { return focusIs(shown); })) << "the keyboard did not land on " << shown;

    const std::string other = shown == "first" ? "second" : "first";
    list->selectedID.set(other);
    EXPECT_TRUE(settle([&] { return focusIs(other); }));
}

// The list is one Tab stop after "New to-do", met on the selected row both ways; with none
// selected, on the first row, which it selects. In To-dos the first item is a group's heading,
// which GTK's list would try alone, leaving the stop to the scroller.
TEST_F(TodoViewsTest, TabMeetsTheRowsAsOneStopOnTheSelectedRowElseTheFirst) {
    storeTodos({fixtureTodo("undated", 1), fixtureTodo("first", 2, dayFromToday(2)),
                fixtureTodo("second", 3, dayFromToday(2))});
    model->showTodoPlace(TodoPlace::todos);
    TodoListView view(model, false);
    Gtk::Box column(Gtk::Orientation::VERTICAL, 0);
    Gtk::Button before("Before");
    Gtk::Button after("After");
    column.append(before);
    column.append(view);
    column.append(after);
    present(column);
    ASSERT_FALSE(view.groupHeaders().empty());
    list->selectedID.set("second");
    ASSERT_TRUE(settle([&] { return view.rowView("second") != nullptr; }));
    const auto tab = [&](bool forward) {
        (void)window.child_focus(forward ? Gtk::DirectionType::TAB_FORWARD : Gtk::DirectionType::TAB_BACKWARD);
        Gtk::Widget* focus = window.get_focus();
        if (focus == &before) return std::string("Before");
        if (focus == &after) return std::string("After");
        if (focus == &view.newTodoButton().button()) return std::string("New to-do");
        for (const char* id : {"undated", "first", "second"}) {
            if (focus == view.rowView(id)) return std::string(id);
        }
        return std::string(focus ? G_OBJECT_TYPE_NAME(focus->gobj()) : "nothing");
    };

    ASSERT_TRUE(before.grab_focus());
    EXPECT_EQ(tab(true), "New to-do");
    EXPECT_EQ(tab(true), "second");
    EXPECT_EQ(tab(true), "After");
    EXPECT_EQ(tab(false), "second");
    EXPECT_EQ(tab(false), "New to-do");
    EXPECT_EQ(tab(false), "Before");

    list->selectedID.set(std::nullopt);
    ASSERT_TRUE(view.newTodoButton().button().grab_focus());
    const auto firstTodo = std::find_if(view.rows().begin(), view.rows().end(),
                                        [](const TodoRow& row) { return row.entry() != nullptr; });
    ASSERT_NE(firstTodo, view.rows().end());
    const std::string first = firstTodo->id();
    EXPECT_EQ(tab(true), first);
    EXPECT_EQ(list->selectedID.get(), std::optional<std::string>(first));
}

TEST_F(TodoViewsTest, RowsScrolledIntoViewDrawTheirLook) {
    std::vector<Todo> todos;
    for (int i = 0; i < 60; ++i) todos.push_back(fixtureTodo("t" + std::to_string(100 + i), i + 1, dayFromToday(1)));
    storeTodos(todos);
    model->showTodoPlace(TodoPlace::todos);
    TodoListView view(model, false);
    present(view);
    ASSERT_TRUE(settle([&] { return view.rowView("t100") && view.rowView("t100")->drewText(); }));
    // A row bound past the view has not drawn; scrolled into view, it draws its look.
    ASSERT_TRUE(view.rowView("t150"));
    EXPECT_FALSE(view.rowView("t150")->drewText());
    const auto adjustment = view.scroller().get_vadjustment();
    adjustment->set_value(view.topOf(50));
    ASSERT_TRUE(settle([&] {
        TodoRowView* row = view.rowView("t150");
        return row && row->drewText();
    }));
}

TEST_F(TodoViewsTest, TheMenuOffersWhatTheToDoAllows) {
    storeTodos({linked("mail", "m1"), fixtureLinked("ann@example.com", "lost", "Lost", "m9"), fixtureTodo("plain", 1)});
    model->showTodoPlace(TodoPlace::todos);
    TodoListView view(model, false);
    present(view);
    ASSERT_TRUE(settle([&] { return view.rowView("plain") != nullptr; }));
    auto& menu = view.contextMenu();
    const auto titles = [&menu] {
        std::vector<std::string> shown;
        for (const auto& entry : menu.entries()) shown.push_back(entry.title);
        return shown;
    };
    ASSERT_TRUE(menu.open(*open("plain"), view));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Done  D", "When\u2026  W", "Add a step  Shift+T",
                                                  "Delete to-do  Delete"}));
    ASSERT_TRUE(menu.open(*open("lost"), view));
    EXPECT_EQ(titles().size(), 4u);  // its thread is not here: no mail to open
    ASSERT_TRUE(menu.open(*open("mail"), view));
    EXPECT_EQ(titles()[3], "Open mail  Shift+Enter");

    // "When…" selects the row before the tray opens on it.
    ASSERT_TRUE(menu.open(*open("plain"), view));
    menu.choose(TodoMenuEntry::Action::when);
    EXPECT_EQ(list->selectedID.get(), "plain");
    ASSERT_TRUE(list->tray.get());
    EXPECT_EQ(list->tray.get()->subject, TodoTrayState::Subject{TodoTrayState::Existing{"plain"}});
    ASSERT_TRUE(menu.open(*open("plain"), view));
    menu.choose(TodoMenuEntry::Action::remove);
    EXPECT_FALSE(list->todo("plain"));
}

TEST_F(TodoViewsTest, DroppedThreadsBecomeToDosOfThePlace) {
    for (const char* id : {"m1", "m2", "m3"}) known->known.insert_or_assign(ThreadID{"a", id}, thread(id, now));
    Gtk::Box todayZone;
    Gtk::Box todosZone;
    std::vector<bool> lit;
    TodoDropTarget today(todayZone, TodoPlace::today, model, [&lit](bool on) { lit.push_back(on); });
    TodoDropTarget todos(todosZone, TodoPlace::todos, model, nullptr);
    EXPECT_EQ(today.key(), "todo:today");
    EXPECT_EQ(todos.key(), "todo:todos");

    // A drag that is no thread drag of this process is refused.
    EXPECT_FALSE(today.validate());
    EXPECT_FALSE(today.perform());

    draggedThreads() = {{"a", "m1"}, {"a", "m2"}, {"a", "m3"}};
    EXPECT_TRUE(today.validate());
    today.enter();
    EXPECT_TRUE(today.isHighlighted());
    today.exit();
    EXPECT_FALSE(today.isHighlighted());
    EXPECT_EQ(lit, (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(today.perform());
    ASSERT_TRUE(settle([&] { return list->book->open.size() == 3; }));
    for (const TodoEntry& entry : list->book->open) {
        EXPECT_EQ(entry.todo.dueDay, list->today.get());
        EXPECT_EQ(entry.todo.dueMinute, std::nullopt);
    }
    for (const char* id : {"m4", "m5"}) known->known.insert_or_assign(ThreadID{"a", id}, thread(id, now));
    draggedThreads() = {{"a", "m4"}, {"a", "m5"}};
    ASSERT_TRUE(todos.perform());
    ASSERT_TRUE(settle([&] { return list->book->open.size() == 5; }));
    EXPECT_EQ(list->undatedCount(), 2);
    // The drop leaves the registry to the drag.
    EXPECT_EQ(draggedThreads().size(), 2u);

    // The shown target lights its zone only.
    SidebarDrop::shared().shownTarget.set("todo:today");
    EXPECT_TRUE(today.isHighlighted());
    EXPECT_FALSE(todos.isHighlighted());
    EXPECT_EQ(lit.back(), true);
}

TEST_F(TodoViewsTest, TheLineShowsTheOldestOpenToDoOfTheThread) {
    Todo older = linked("older", "m1");
    older.title = "Call Bob";
    older.dueDay = dayFromToday(0);
    older.dueMinute = 14 * 60;
    Todo newer = linked("newer", "m1");
    newer.title = "Later one";
    newer.createdAt = Timestamp{9};
    storeTodos({newer, older, linked("other", "m2")});
    Gtk::Box box(Gtk::Orientation::VERTICAL);
    TodoLine line(model, thread("m1", now));
    TodoLine none(model, std::nullopt);
    TodoLine without(model, thread("m3", now));
    box.append(line);
    box.append(none);
    box.append(without);
    present(box);
    ASSERT_TRUE(line.get_visible());
    EXPECT_EQ(line.todoID(), "older");
    EXPECT_EQ(line.text().get_text().raw(), "Call Bob  \u00B7  " + *list->whenText(older));
    EXPECT_EQ(line.look()->accessibilityLabel, "To-do, Call Bob, " + *list->whenText(older));
    EXPECT_FALSE(line.doneButton().button().get_focusable());
    EXPECT_FALSE(line.whenButton().button().get_focusable());
    EXPECT_FALSE(none.get_visible());
    EXPECT_FALSE(without.get_visible());

    click(line.whenButton());
    ASSERT_TRUE(list->tray.get());
    EXPECT_EQ(list->tray.get()->subject, TodoTrayState::Subject{TodoTrayState::Existing{"older"}});
    // Done: the next open to-do of the thread takes the line; undone, the older comes back.
    click(line.doneButton());
    ASSERT_TRUE(settle([&] { return line.todoID() == std::optional<std::string>("newer"); }));
    list->undo();
    ASSERT_TRUE(settle([&] { return line.todoID() == std::optional<std::string>("older"); }));
}

TEST_F(TodoViewsTest, ALineWithoutAToDoListTakesNoRoom) {
    // The fixture's list goes first: its observation would keep the old model's work running.
    list.reset();
    remake(actions, editing);
    TodoLine line(model, thread("m1", now));
    EXPECT_FALSE(line.get_visible());
}

TEST_F(TodoViewsTest, TheSidebarSelectsTheShownPlaceAndDotsTodayWhenCompact) {
    SidebarView sidebar(model);
    present(sidebar);
    EXPECT_TRUE(sidebar.todoBlock().get_visible());
    EXPECT_FALSE(sidebar.todoRow(TodoPlace::today).isSelected());
    model->showTodoPlace(TodoPlace::today);
    EXPECT_TRUE(sidebar.todoRow(TodoPlace::today).isSelected());
    EXPECT_FALSE(sidebar.todoRow(TodoPlace::todos).isSelected());
    EXPECT_FALSE(sidebar.destinationRow(Destination::inbox()).isSelected());
    EXPECT_EQ(sidebar.todoButton(TodoPlace::today).accessibleLabel(), "Today");

    storeTodos({fixtureTodo("due", 1, dayFromToday(0))});
    ASSERT_TRUE(settle([&] { return sidebar.todoButton(TodoPlace::today).accessibleLabel() == "Today, 1 to-do"; }));
    EXPECT_FALSE(sidebar.showsTodayDot());
    sidebar.setForm({.isCompact = true});
    EXPECT_TRUE(sidebar.showsTodayDot());

    // A click on To-dos shows it; the shown drop target lights only its row.
    g_signal_emit_by_name(sidebar.todoButton(TodoPlace::todos).button().gobj(), "clicked");
    EXPECT_EQ(list->place.get(), TodoPlace::todos);
    SidebarDrop::shared().shownTarget.set("todo:today");
    EXPECT_TRUE(sidebar.todoRow(TodoPlace::today).isDropHighlighted());
    EXPECT_FALSE(sidebar.todoRow(TodoPlace::todos).isDropHighlighted());
}


// A check's button is named for what it does; the mark drawn over the whole button says nothing
// more, and a screen reader entering the button met it next under its class name.
TEST_F(TodoViewsTest, TheCheckMarksAreHiddenInsideTheirNamedButtons) {
    expectInAccessibleProcess([this] {
        TodoRowView row(model, nullptr);
        TodoLine line(model, std::nullopt);
        GtkWidget* done = GTK_WIDGET(line.doneButton().button().gobj());
        return isUnheard(firstOfType(row.check(), "gtkmm__CustomObject_VelmoSymbolView")) &&
               isUnheard(firstOfType(done, "gtkmm__CustomObject_VelmoSymbolView")) && isNamed(done, "Mark to-do done");
    });
}
}  // namespace
}  // namespace velmo
