// The to-do list in the main window: its places, the to-do tray from the mail in view, its keys,
// which undo the window takes, and its palette commands.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/inbox/inbox_todos_fixture.hpp"
#include "ui/window/action_undo_registrar.hpp"
#include "ui/window/keyboard_monitor.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Runs the inbox model with a real to-do list over an in-memory store and checks how places, keys,
// commands, the palette and undo affect both. Tests usually store to-dos or show a stack of
// threads, act through the model, its keys or the list, and then read the state of either side.
// Time is the fixture's `now`, moved by hand, so which of two undo notices is newer depends on the
// steps in the test and not on how fast it runs. The palette tests build on this class with a
// fixed set of to-dos.
class InboxTodosTest : public InboxTodosFixture {
protected:
    [[nodiscard]] TodoTrayState trayState() const { return list->tray.get().value_or(TodoTrayState{}); }
    // The model's undo notice of one archive of `id`, started now.
    void archive(const std::string& id) {
        // The notice is put up directly, without going through the archive command, so a test can
        // place it at an exact time relative to a to-do change.
        model->triageModel.showUndoNotice({"r-" + id, ThreadAction::archive(), {{"a", id}}, now + 10s});
    }
};

// A to-do due by today is shown in Today and the others in To-dos, with the Done section unfolded
// only for the done one.
TEST_F(InboxTodosTest, ShowingOneTodoChoosesThePlaceThatListsIt) {
    Todo yesterday = fixtureTodo("yesterday", 1, dayFromToday(-1));
    Todo tomorrow = fixtureTodo("tomorrow", 1, dayFromToday(1));
    Todo done = fixtureTodo("done", 1);
    done.completedAt = Timestamp{2};
    storeTodos({yesterday, tomorrow, fixtureTodo("undated", 1), done, linked("mail", "m1")});

    const struct {
        const char* id;
        TodoPlace place;
        bool showsDone;
    } cases[] = {{"yesterday", TodoPlace::today, false},
                 {"tomorrow", TodoPlace::todos, false},
                 {"undated", TodoPlace::todos, false},
                 {"done", TodoPlace::todos, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Closing first makes each case a real change of place. Otherwise a case could inherit the
        // selection or the Done section from the one before.
        model->closeTodos();
        model->showTodo(c.id);
        EXPECT_EQ(list->place.get(), c.place);
        EXPECT_EQ(list->showsDone.get(), c.showsDone);
        EXPECT_EQ(list->selectedID.get(), c.id);
        EXPECT_EQ(model->openThread.get(), std::nullopt);
    }

    // An id the list does not know shows Today with its first row.
    model->closeTodos();
    model->showTodo("gone");
    EXPECT_EQ(list->place.get(), TodoPlace::today);
    // The only stored to-do due by today is "yesterday", so it is the first row there.
    EXPECT_EQ(list->selectedID.get(), "yesterday");

    // A known linked mail opens in the reading pane.
    model->showTodo("mail");
    EXPECT_EQ(list->place.get(), TodoPlace::todos);
    EXPECT_EQ(model->openThread.get(), known->known.at({"a", "m1"}));
    // The to-do is still selected, but the open thread takes the reading area from its pane.
    EXPECT_FALSE(model->showsTodoPane());
}

TEST_F(InboxTodosTest, AChangeOfPlaceStartsTheListAfreshAndTheSamePlaceKeepsIt) {
    storeTodos({fixtureTodo("t1", 1), fixtureTodo("t2", 2), fixtureTodo("now", 3, dayFromToday(0))});
    std::vector<std::string> spoken;
    model->announce = [&spoken](std::string text) { spoken.push_back(std::move(text)); };

    model->showTodoPlace(TodoPlace::todos);
    list->selectedID.set("t2");
    model->openThread.set(thread("m1", now));
    // The place is already on screen, so the call returns before any reset: "t2" stays selected
    // and m1 stays open.
    model->showTodoPlace(TodoPlace::todos);
    EXPECT_EQ(list->selectedID.get(), "t2");
    EXPECT_EQ(model->openThread.get(), thread("m1", now));

    model->showTodoPlace(TodoPlace::today);
    // From here on, the things a change of place has to clear are filled in by hand, so that the
    // checks below would fail if one of them were left standing.
    list->showsDone.set(true);
    model->openThread.set(thread("m1", now));
    show({stack(StackKind::mustSee, {"m1", "m2"})});
    model->selectedRow.set(rowOf("m1"));
    model->triageModel.extendedRows.set({rowOf("m2")});
    list->pane.set(TodoPaneState{.todoID = "now", .hasKeyboard = true});
    model->showTodoPlace(TodoPlace::todos);
    EXPECT_EQ(list->selectedID.get(), "t1");  // the first row of To-dos, in the No date group
    EXPECT_EQ(list->pane.get(), TodoPaneState{.todoID = "t1"});
    EXPECT_FALSE(list->showsDone.get());
    EXPECT_EQ(model->openThread.get(), std::nullopt);
    EXPECT_EQ(model->selectedRow.get(), std::nullopt);
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);
    // Four calls but three announcements: the repeated To-dos returned before it could speak.
    EXPECT_EQ(spoken, (std::vector<std::string>{"To-dos", "Today", "To-dos"}));
    EXPECT_TRUE(model->showsTodoPane());
    // The callback refers to the local `spoken` and the model outlives this body, so it is taken
    // off before the vector goes.
    model->announce = nullptr;
}

TEST_F(InboxTodosTest, WithoutAListEveryKeyIsRefusedAndTheWindowStays) {
    list.reset();
    remake(actions, editing);
    show({stack(StackKind::mustSee, {"m1"})});
    model->selectedRow.set(rowOf("m1"));
    for (const InboxKey& key : {InboxKey::character("t"), InboxKey::character("d"), InboxKey::character("j"),
                                InboxKey::special(InboxKey::Special::return_),
                                InboxKey::special(InboxKey::Special::delete_)}) {
        // Each key is tried plain and then with Shift, which is the second argument.
        EXPECT_FALSE(model->handleTodoKey(key, false));
        EXPECT_FALSE(model->handleTodoKey(key, true));
    }
    model->showTodoPlace(TodoPlace::today);
    model->showTodo("t1");
    EXPECT_FALSE(model->addTodo());
    EXPECT_FALSE(model->closeTodos());
    EXPECT_FALSE(model->showsTodos());
    EXPECT_FALSE(model->showsTodoPane());
    EXPECT_FALSE(model->todoUndoIsNewer());
    EXPECT_EQ(model->todoTrayTitle(), "To-do");
    EXPECT_TRUE(model->todoPaletteCommands().empty());
    // showTodoPlace clears the thread selection when it changes place, but without a list it
    // returns first, so the row survives.
    EXPECT_EQ(model->selectedRow.get(), rowOf("m1"));
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
}


// A to-do place hides the thread list: its selection, however it came to be there (a Tab onto the
// list, a reveal), is no target for a key, the palette or the selection bar.
TEST_F(InboxTodosTest, NoListCommandActsOnTheHiddenListInATodoPlace) {
    show({stack(StackKind::mustSee, {"m1", "m2"})});
    const InboxCommand listCommands[] = {InboxCommand::archive, InboxCommand::trash, InboxCommand::toggleRead,
                                         InboxCommand::snooze, InboxCommand::addToSpace};
    for (const TodoPlace place : {TodoPlace::today, TodoPlace::todos}) {
        SCOPED_TRACE(std::string(title(place)));
        model->closeTodos();
        model->showTodoPlace(place);
        model->focusList();
        EXPECT_EQ(model->selectedRow.get(), std::nullopt) << "Tab in a to-do place picks no hidden thread";
        // The selection is forced on after focusList declined to make one. From here the commands
        // themselves have to refuse, since there is a row they could act on.
        model->selectedRow.set(rowOf("m1"));
        model->triageModel.extendedRows.set({rowOf("m1"), rowOf("m2")});
        EXPECT_FALSE(model->triageModel.canTriage());
        EXPECT_EQ(model->triageModel.triageCount(), 0u);
        for (const InboxCommand& command : listCommands) {
            EXPECT_FALSE(model->isAvailable(command)) << CommandCall::of(command).id;
            // Performed although it is reported unavailable, to show that running it anyway has no
            // effect either.
            model->perform(command);
        }
        // Work queued by a command would reach `actions` only later, so the queue is emptied
        // before the calls are counted.
        main.runUntilIdle();
        EXPECT_TRUE(actions->calls.empty());
        EXPECT_EQ(model->trays.tray.get(), std::nullopt);
        for (const PaletteCommand& offered : model->triageCommands()) {
            // `rfind` with position 0 can match only at the start, so a result other than 0 means
            // the id does not begin with "action.".
            EXPECT_NE(offered.id.rfind("action.", 0), 0u) << offered.id;
        }
    }
}
TEST_F(InboxTodosTest, TOpensTheTrayForTheThreadsWithoutATodo) {
    show({stack(StackKind::mustSee, {"m1", "m2", "m3"})});
    storeTodos({linked("has", "m2")});

    // One thread without a to-do: the tray takes its subject as the title and starts in the title
    // field.
    model->selectRow(rowOf("m1"), false);
    EXPECT_TRUE(model->handleTodoKey(InboxKey::character("t"), false));
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Todo{}});
    EXPECT_EQ(model->todoTrayTitle(), "New to-do");
    EXPECT_EQ(trayState().title, "About m1");
    EXPECT_EQ(trayState().focus, TodoTrayState::Field::title);

    model->trays.closeTray();
    // The selected m1 and the extended m2 and m3 make three threads. m2 already has a to-do and
    // drops out, which leaves the two in the tray's title.
    model->triageModel.extendedRows.set({rowOf("m2"), rowOf("m3")});
    EXPECT_TRUE(model->handleTodoKey(InboxKey::character("t"), false));
    EXPECT_EQ(model->todoTrayTitle(), "2 to-dos");
    EXPECT_EQ(trayState().subject, (TodoTrayState::Subject{TodoTrayState::Threads{{thread("m1", now - 1h),
                                                                                     thread("m3", now - 1h - 2min)}}}));
    EXPECT_EQ(trayState().title, "");
    // Two threads cannot share a title, so it stays empty and the tray asks for the day first.
    EXPECT_EQ(trayState().focus, TodoTrayState::Field::when);

    // Every thread has a to-do: the first one's day can be changed, from its current option.
    Todo tomorrow = linked("m1-todo", "m1");
    tomorrow.dueDay = dayFromToday(1);
    storeTodos({tomorrow, linked("m3-todo", "m3")});
    model->trays.closeTray();
    // m1, m2 and m3 are still chosen and now have a to-do each, so nothing new can be made and the
    // tray turns to the to-do of m1, the first.
    EXPECT_TRUE(model->addTodo());
    EXPECT_EQ(model->todoTrayTitle(), "When");
    EXPECT_EQ(trayState().subject, TodoTrayState::Subject{TodoTrayState::Existing{"m1-todo"}});
    EXPECT_EQ(trayState().current, TodoWhen::make(dayFromToday(1)));
    EXPECT_EQ(trayState().highlight, 1);  // Tomorrow
    EXPECT_EQ(trayState().title, "About m1");

    // In a to-do place without mail, and with nothing in view, the tray is for a typed to-do.
    model->showTodoPlace(TodoPlace::todos);
    EXPECT_TRUE(model->addTodo());
    EXPECT_EQ(trayState().subject, TodoTrayState::Subject{TodoTrayState::Typed{}});
    EXPECT_EQ(model->todoTrayTitle(), "New to-do");
}

TEST_F(InboxTodosTest, AnExistingTodosTrayStartsOnItsDueTime) {
    Todo timed = fixtureTodo("timed", 1, dayFromToday(0));
    // A day's last minute is 24 * 60 - 1 = 1439. The stored 1500 lies beyond it and is expected to
    // come back as 1439.
    timed.dueMinute = 1500;
    Todo minuteAlone = fixtureTodo("minute", 1);
    // A minute without a day names no moment, so this to-do counts as having no date.
    minuteAlone.dueMinute = 600;
    storeTodos({timed, minuteAlone});

    model->openTodoTray({TodoTrayState::Existing{"timed"}});
    EXPECT_EQ(trayState().current, TodoWhen::make(dayFromToday(0), 1439));
    EXPECT_EQ(trayState().highlight, 0);  // Today, whatever the minute
    EXPECT_EQ(trayState().title, "Do timed");

    model->openTodoTray({TodoTrayState::Existing{"minute"}});
    EXPECT_EQ(trayState().current, TodoWhen::none());
    EXPECT_EQ(trayState().highlight, 3);  // No date
    const std::vector<TodoWhenOption> options = list->whenOptions(trayState());
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[1].id, "tomorrow");
    // The fixture's clock stands on Monday, Nov 2, so tomorrow is the Tuesday after it.
    EXPECT_EQ(options[1].detail, "Tue, Nov 3");
    EXPECT_EQ(options[3].detail, std::nullopt);
    EXPECT_TRUE(options[3].isCurrent);

    // A typed day and time equal to the due time is the one current option.
    TodoTrayState typed = trayState();
    typed.current = TodoWhen::make(dayFromToday(1), 14 * 60);
    // The spaces around the text do not matter to the reading. 14 * 60 is minute 840, the same as
    // the typed 14:00, so day and minute both match.
    typed.whenText = "  tomorrow 14:00 ";
    const std::vector<TodoWhenOption> read = list->whenOptions(typed);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, "typed");
    // The character before PM is a narrow no-break space, U+202F, as the en_US time format writes
    // it; an ordinary space here would not compare equal.
    EXPECT_EQ(read[0].detail, "Tue, Nov 3, 2:00\u202FPM");
    EXPECT_TRUE(read[0].isCurrent);
    typed.whenText = "not a day";
    EXPECT_TRUE(list->whenOptions(typed).empty());

    // An id the list does not know opens no tray.
    model->trays.closeTray();
    // The missing entry is noticed before the container is opened, so the closed tray stays
    // closed.
    model->openTodoTray({TodoTrayState::Existing{"gone"}});
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
}

TEST_F(InboxTodosTest, TheListsKeysActOnTheSelectedTodoAndItsMail) {
    Todo withStep = fixtureTodo("t1", 1);
    storeTodos({withStep, fixtureStep("t1", "s1", 1), fixtureStep("t1", "s2", 2), fixtureTodo("t2", 2),
                linked("mail", "m1")});
    const InboxKey escape = InboxKey::special(InboxKey::Special::escape);
    const InboxKey del = InboxKey::special(InboxKey::Special::delete_);
    model->showTodoPlace(TodoPlace::todos);
    list->selectedID.set("t1");

    // No thread is open and the pane does not have the keyboard, so Escape has nothing to leave
    // and is not taken.
    EXPECT_FALSE(model->handleTodoKey(escape, false));
    model->openThread.set(thread("m1", now));
    model->isReadingExpanded.set(true);
    EXPECT_TRUE(model->handleTodoKey(escape, false));
    EXPECT_EQ(model->openThread.get(), std::nullopt);
    EXPECT_FALSE(model->isReadingExpanded.get());

    // Return puts the keyboard in the pane; there Space on the to-do itself is refused, "r" edits
    // its title and Delete on a step removes only that step.
    EXPECT_TRUE(model->handleTodoKey(InboxKey::special(InboxKey::Special::return_), false));
    EXPECT_TRUE(list->pane->hasKeyboard);
    EXPECT_FALSE(model->handleTodoKey(InboxKey::character(" "), false));
    EXPECT_TRUE(model->handleTodoKey(InboxKey::character("r"), false));
    EXPECT_EQ(list->pane->editing, TodoPaneState::Field::title());
    // From the to-do's title, `j` goes to its first step. The Delete that follows therefore has a
    // step to act on and not the whole to-do.
    EXPECT_TRUE(model->handleTodoKey(InboxKey::character("j"), false));
    EXPECT_EQ(list->pane->stepID, "s1");
    EXPECT_TRUE(model->handleTodoKey(del, false));
    EXPECT_EQ(list->steps("t1").size(), 1u);
    EXPECT_TRUE(list->entry("t1"));
    // This Escape leaves the pane for the list. Without it the next Delete would still be meant
    // for the pane.
    EXPECT_TRUE(model->handleTodoKey(escape, false));
    EXPECT_FALSE(list->pane->hasKeyboard);

    // Delete in the list removes the selected to-do.
    EXPECT_TRUE(model->handleTodoKey(del, false));
    EXPECT_FALSE(list->entry("t1"));
    // The selection moves on to the next row and does not stay on an id that is gone.
    EXPECT_EQ(list->selectedID.get(), "t2");

    // Outside the to-do places, `d` on an open thread marks its to-do done.
    model->closeTodos();
    // Set after closeTodos, which clears the open thread.
    model->openThread.set(thread("m1", now));
    EXPECT_TRUE(model->handleTodoKey(InboxKey::character("d"), false));
    EXPECT_TRUE(list->entry("mail")->todo.completedAt);
    EXPECT_FALSE(model->handleTodoKey(InboxKey::character("d"), false));  // no open to-do any more
    // Shift+T is the key for a new step, and outside a to-do place there is no pane to add one in.
    EXPECT_FALSE(model->handleTodoKey(InboxKey::character("t"), true));
}

// The to-do commands of the table are available exactly where their keys act, and run as they do:
// `d` and `w` on the open thread's to-do or the selected one, a new step and a step's move in the
// pane, and none while a tray is open.
TEST_F(InboxTodosTest, TheTodoCommandsRunWhereTheirKeysAct) {
    storeTodos({fixtureTodo("t1", 1), fixtureStep("t1", "s1", 1), fixtureStep("t1", "s2", 2), linked("mail", "m1")});
    const CommandCall done = CommandCall::of(ShortcutAction::toggleTodoDone);
    const CommandCall when = CommandCall::of(ShortcutAction::todoWhen);
    const CommandCall newStep = CommandCall::of(ShortcutAction::addTodoStep);
    const CommandCall stepDown = CommandCall::of(ShortcutAction::moveTodoStep(false));
    // Gives the ids that are available in the order passed in, so one comparison shows which
    // commands are on and, by their absence, which are off.
    const auto available = [this](const std::vector<CommandCall>& calls) {
        std::vector<std::string_view> on;
        for (const auto& call : calls) {
            if (model->commands.isAvailable(call)) on.push_back(call.id);
        }
        return on;
    };
    const std::vector<CommandCall> all = {done, when, newStep, stepDown};
    EXPECT_TRUE(available(all).empty()) << "no thread and no to-do place";

    model->openThread.set(thread("m1", now));
    // The thread's to-do can be marked done and given a day. The two step commands are off because
    // no to-do pane is showing.
    EXPECT_EQ(available(all), (std::vector<std::string_view>{"toggle-todo-done", "todo-when"}));
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    EXPECT_TRUE(available(all).empty()) << "a tray has the keys";
    model->trays.closeTray();
    EXPECT_TRUE(model->commands.perform(done));
    EXPECT_TRUE(list->entry("mail")->todo.completedAt);
    EXPECT_TRUE(available(all).empty()) << "the thread's to-do is done";

    model->openThread.set(std::nullopt);
    model->showTodoPlace(TodoPlace::todos);
    list->selectedID.set("t1");
    // A selected to-do is enough to add a step, but moving one needs a step chosen in the pane, so
    // that command is still missing.
    EXPECT_EQ(available(all), (std::vector<std::string_view>{"toggle-todo-done", "todo-when", "add-todo-step"}));
    // In the pane, on its first step, the step moves down as Shift and the down arrow move it.
    EXPECT_TRUE(model->handleTodoKey(InboxKey::special(InboxKey::Special::return_), false));
    EXPECT_TRUE(model->handleTodoKey(InboxKey::character("j"), false));
    // The moves below make sense only with s1 chosen, so the test stops here if it is not.
    ASSERT_EQ(list->pane->stepID, "s1");
    EXPECT_TRUE(model->commands.isAvailable(stepDown));
    EXPECT_TRUE(model->commands.perform(stepDown));
    const auto steps = list->steps("t1");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps.front().id, "s2");
    // Shift and Up bring s1 back to the front, which shows that the moved step stayed the chosen
    // one.
    EXPECT_TRUE(model->handleTodoKey(InboxKey::special(InboxKey::Special::up), true));
    EXPECT_EQ(list->steps("t1").front().id, "s1");
}

TEST_F(InboxTodosTest, UndoTakesTheNewerNotice) {
    storeTodos({fixtureTodo("t1", 1), fixtureTodo("t2", 2)});
    show({stack(StackKind::mustSee, {"m1"})});

    // An archive, then a to-do change, which ends the archive's notice: the change is undone.
    archive("m1");
    now += 1s;
    // The committed change calls the list's onAction, and the inbox clears its own notice there.
    list->toggleDone("t1");
    EXPECT_TRUE(model->hasUndoNotice());
    EXPECT_FALSE(model->triageModel.undoNotice.get());
    model->undoLatest();
    EXPECT_FALSE(list->entry("t1")->todo.completedAt);
    EXPECT_FALSE(model->hasUndoNotice());

    // A change, then an archive: the archive is undone and the change's notice stays.
    now += 1s;
    list->toggleDone("t2");
    now += 1s;
    // It does not work the other way round: showing an archive notice leaves the to-do notice in
    // place. Both now stand, and the archive's started a second later.
    archive("m1");
    EXPECT_FALSE(model->todoUndoIsNewer());
    model->undoLatest();
    EXPECT_FALSE(model->triageModel.undoNotice.get());
    EXPECT_TRUE(list->undoNotice.get());
    EXPECT_TRUE(list->entry("t2")->todo.completedAt);

    // Both at the same instant: the to-do change.
    list->toggleDone("t1");
    archive("m1");
    EXPECT_TRUE(model->todoUndoIsNewer());
    model->undoLatest();
    EXPECT_FALSE(list->entry("t1")->todo.completedAt);
    EXPECT_TRUE(model->triageModel.undoNotice.get());
    // Runs what the changes left queued before the fixture is taken down.
    main.runUntilIdle();
}

TEST_F(InboxTodosTest, CtrlZAndTheEditMenuUndoTheNewerNoticeToo) {
    storeTodos({fixtureTodo("t1", 1), fixtureTodo("t2", 2)});
    show({stack(StackKind::mustSee, {"m1"})});
    KeyboardMonitor monitor;
    monitor.model = model;
    UndoManager undo;
    ActionUndoRegistrar registrar(model, &undo);
    const Subscription bound = monitor.bindCommands();
    KeyEvent ctrlZ;
    ctrlZ.characters = "z";
    ctrlZ.text = "z";
    ctrlZ.modifiers.control = true;

    list->toggleDone("t1");
    now += 1s;
    archive("m1");
    // Both notices stand, and the menu names the one that started later.
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Archive");
    undo.undo();
    EXPECT_FALSE(model->triageModel.undoNotice.get());
    EXPECT_TRUE(list->entry("t1")->todo.completedAt);
    // The to-do change, still on offer, takes the menu's place.
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Done");
    // The archive is already undone, so the key takes the to-do change that is left, and after it
    // the menu has nothing to offer.
    EXPECT_TRUE(monitor.handle(ctrlZ));
    EXPECT_FALSE(list->entry("t1")->todo.completedAt);
    EXPECT_FALSE(undo.canUndo());

    // Ctrl+Z and the menu: a to-do change made after an archive is undone, never the archive.
    archive("m1");
    now += 1s;
    list->toggleDone("t2");
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Done");
    undo.undo();
    EXPECT_FALSE(list->entry("t2")->todo.completedAt);
    // The to-do change ended the archive's notice, so once that change is undone nothing remains
    // and the key is not taken.
    EXPECT_FALSE(monitor.handle(ctrlZ));
    main.runUntilIdle();
}

// The palette

class InboxTodoPaletteTest : public InboxTodosTest {
protected:
    // Six to-dos that differ in what the palette looks at: three open ones due by today, one open
    // without a date, one due later and one done.
    void SetUp() override {
        InboxTodosTest::SetUp();
        show({stack(StackKind::mustSee, {"m1", "m2", "m3"})});
        Todo overdue = fixtureTodo("overdue", 1, dayFromToday(-2));
        Todo later = fixtureTodo("later", 3, dayFromToday(4));
        Todo done = fixtureTodo("done", 4);
        done.completedAt = Timestamp{5};
        Todo onMail = linked("on-mail", "m2");
        onMail.dueDay = dayFromToday(0);
        // Made with fixtureLinked and not with `linked`, so m9 is not entered in the lookup and
        // its mail stays unknown. storeTodos waits only for threads the lookup knows, so it does
        // not wait for this one.
        Todo unknownMail = fixtureLinked("ann@example.com", "unknown-mail", "Lost", "m9");
        unknownMail.dueDay = dayFromToday(0);
        storeTodos({overdue, fixtureTodo("undated", 2), later, done, onMail, unknownMail});
    }
    [[nodiscard]] std::vector<PaletteCommand> commands() { return model->todoPaletteCommands(); }
};

TEST_F(InboxTodoPaletteTest, ListsTheCommandsForWhatTheWindowShows) {
    const struct {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::string> ids;
        std::string newTitle;
        PaletteGroup newGroup;
        PaletteGroup todoGroup;
    } cases[] = {
        {"nothing selected", [] {}, {"todo.today", "todo.todos", "todo.new"}, "New to-do", PaletteGroup::mail, {}},
        {"a thread without a to-do", [this] { model->selectRow(rowOf("m1"), false); },
         {"todo.today", "todo.todos", "todo.new"}, "New to-do from this thread", PaletteGroup::thread, {}},
        {"a thread with a to-do", [this] { model->selectRow(rowOf("m2"), false); },
         {"todo.today", "todo.todos", "todo.new", "todo.done", "todo.when"}, "New to-do", PaletteGroup::mail,
         PaletteGroup::thread},
        {"Today with the pane of a to-do whose mail is known",
         [this] {
             model->showTodoPlace(TodoPlace::today);
             // Selecting the id alone opens no mail, so the pane is what shows, and the commands
             // for a step, the mail and deleting appear.
             list->selectedID.set("on-mail");
         },
         {"todo.today", "todo.todos", "todo.new", "todo.done", "todo.when", "todo.step", "todo.mail", "todo.delete"},
         "New to-do", PaletteGroup::mail, PaletteGroup::todo},
        {"Today with the pane of a to-do whose mail is not here",
         [this] {
             model->showTodoPlace(TodoPlace::today);
             list->selectedID.set("unknown-mail");
         },
         {"todo.today", "todo.todos", "todo.new", "todo.done", "todo.when", "todo.step", "todo.delete"}, "New to-do",
         PaletteGroup::mail, PaletteGroup::todo},
        {"To-dos reading a to-do's mail",
         [this] {
             model->showTodoPlace(TodoPlace::todos);
             list->selectedID.set("on-mail");
             // The same to-do with its mail open: the pane gives way to the thread, so the
             // commands that belong to the pane drop out and the other two move to the thread's
             // group.
             list->openSelectedThread();
         },
         {"todo.today", "todo.todos", "todo.new", "todo.done", "todo.when"}, "New to-do", PaletteGroup::mail,
         PaletteGroup::thread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->closeTodos();
        // closeTodos clears the open thread but not the selected row, so a row chosen by an
        // earlier case is removed here.
        model->selectedRow.set(std::nullopt);
        c.setUp();
        const std::vector<PaletteCommand> made = commands();
        EXPECT_EQ(ids(made), c.ids);
        const PaletteCommand* added = command(made, "todo.new");
        ASSERT_TRUE(added);
        EXPECT_EQ(added->title, c.newTitle);
        EXPECT_EQ(added->group, c.newGroup);
        EXPECT_EQ(added->scope,
                  c.newGroup == PaletteGroup::thread ? PaletteCommand::Scope::thread : PaletteCommand::Scope::general);
        for (std::size_t index = 3; index < made.size(); ++index) {
            SCOPED_TRACE(made[index].id);
            EXPECT_EQ(made[index].group, index < 5 ? c.todoGroup : PaletteGroup::todo);
            EXPECT_EQ(made[index].scope, PaletteCommand::Scope::thread);
            EXPECT_TRUE(made[index].detail);
        }
    }
}

TEST_F(InboxTodoPaletteTest, GivesCountsTitlesAndKeys) {
    std::vector<PaletteCommand> made = commands();
    // Overdue, due today with known mail and due today without: three; one undated.
    EXPECT_EQ(made[0].detail, "3 to-dos");
    // The done to-do has no date either, but it is not counted, so "undated" alone makes up the
    // number.
    EXPECT_EQ(made[1].detail, "1 without a date");
    EXPECT_EQ(made[0].key, "Ctrl+T");
    EXPECT_EQ(made[1].key, std::nullopt);
    EXPECT_EQ(made[2].key, "T");
    EXPECT_FALSE(made[0].isCurrent);

    model->showTodoPlace(TodoPlace::today);
    list->selectedID.set("on-mail");
    made = commands();
    EXPECT_TRUE(made[0].isCurrent);
    EXPECT_FALSE(made[1].isCurrent);
    EXPECT_EQ(made[3].title, "Mark done");
    // The linked to-do has no title of its own, so the thread's subject stands in for it.
    EXPECT_EQ(made[3].detail, "About m2");
    EXPECT_EQ(made[3].key, "D");
    EXPECT_EQ(made[4].key, "W");
    EXPECT_EQ(made[5].key, "Shift+T");
    EXPECT_EQ(made[6].key, "Shift+Enter");
    EXPECT_EQ(made[7].key, "Delete");

    model->showTodoPlace(TodoPlace::todos);
    // Done to-dos are listed in To-dos under this section, so it is unfolded before one of them is
    // selected.
    list->showsDone.set(true);
    list->selectedID.set("done");
    EXPECT_EQ(commands()[3].title, "Open to-do again");
}

TEST_F(InboxTodoPaletteTest, WithEveryTodoInTheFutureNeitherPlaceHasADetail) {
    list.reset();
    // Replaces the store that SetUp filled. It has to happen before `attach`, which makes the new
    // list over whatever `store` holds at that moment.
    store = Store::inMemory();
    remake(actions, editing);
    attach();
    storeTodos({fixtureTodo("later", 1, dayFromToday(3))});
    const std::vector<PaletteCommand> made = commands();
    // Nothing is due by today and nothing is undated. A count of zero gives no detail at all, not
    // "0 to-dos".
    EXPECT_EQ(made[0].detail, std::nullopt);
    EXPECT_EQ(made[1].detail, std::nullopt);
}

TEST_F(InboxTodoPaletteTest, ACommandKeepsItsTodoAfterTheSelectionMoves) {
    model->showTodoPlace(TodoPlace::today);
    list->selectedID.set("overdue");
    // The commands are built while "overdue" is selected, and the ones for a to-do keep its id.
    // Had they looked up the selection when run, they would act on "on-mail" below.
    const std::vector<PaletteCommand> built = commands();
    list->selectedID.set("on-mail");
    command(built, "todo.done")->run();
    EXPECT_TRUE(list->entry("overdue")->todo.completedAt);
    EXPECT_FALSE(list->entry("on-mail")->todo.completedAt);
    // The to-do is done by now, but the list still finds its entry, so its tray opens.
    command(built, "todo.when")->run();
    EXPECT_EQ(trayState().subject, TodoTrayState::Subject{TodoTrayState::Existing{"overdue"}});
    model->trays.closeTray();
    command(built, "todo.delete")->run();
    EXPECT_FALSE(list->entry("overdue"));

    // From a thread in a to-do place the new to-do is a typed one; elsewhere it is the thread's.
    model->openThread.set(thread("m1", now));
    command(commands(), "todo.new")->run();
    EXPECT_EQ(trayState().subject, TodoTrayState::Subject{TodoTrayState::Typed{}});
    model->closeTodos();
    model->selectRow(rowOf("m1"), false);
    command(commands(), "todo.new")->run();
    // The thread comes from the selected row, whose time is an hour before `now`, and not from the
    // one opened above, which closeTodos cleared.
    EXPECT_EQ(trayState().subject,
              (TodoTrayState::Subject{TodoTrayState::Threads{{thread("m1", now - 1h)}}}));
}

}  // namespace
}  // namespace velmo
