// The to-do tray as the inbox drives it: its options and hint, its bindings, the highlight and
// the save for each subject.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/design/feedback_tokens.hpp"
#include "ui/inbox/inbox_todos_fixture.hpp"

namespace velmo {
namespace {

// Works the tray through the inbox model's calls and commands, then reads the result from the
// list's tray state, the stored to-dos and the tray container. Opening a tray sets up the state,
// the setters change it, and a save turns the option at an index into a new or edited to-do.
// Options are worked out from the current state when asked for, so an index has meaning only
// together with the When text. The helpers fall back to a default state when there is none, so a
// test that must see its absence reads `list->tray` itself.
class InboxTodoTrayTest : public InboxTodosFixture {
protected:
    [[nodiscard]] TodoTrayState trayState() const { return list->tray.get().value_or(TodoTrayState{}); }
    [[nodiscard]] std::optional<std::string> hint() const { return list->whenError(trayState()); }
    [[nodiscard]] std::vector<std::string> optionTitles() const {
        std::vector<std::string> titles;
        for (const TodoWhenOption& option : model->todoTrayOptions()) titles.push_back(option.title);
        return titles;
    }
    [[nodiscard]] bool trayIsOpen() const { return model->trays.tray.get() == InboxTray{InboxTray::Todo{}}; }
};

TEST_F(InboxTodoTrayTest, TheWhenTextGivesTheOptionsOrTheHint) {
    model->openTodoTray({TodoTrayState::Typed{}});
    const std::vector<std::string> presets{"Today", "Tomorrow", "Next week", "No date"};
    EXPECT_EQ(optionTitles(), presets);
    EXPECT_EQ(hint(), std::nullopt);

    model->setTodoTrayWhenText("   \t");
    EXPECT_EQ(optionTitles(), presets);
    EXPECT_EQ(hint(), std::nullopt);

    model->setTodoTrayWhenText("not a day");
    EXPECT_TRUE(model->todoTrayOptions().empty());
    EXPECT_EQ(hint(), "No day in that. Try \u201Cfri\u201D, \u201Cthu 14:00\u201D or \u201Cin 2 weeks\u201D.");

    // Neither Return nor a click saves an unreadable day.
    model->setTodoTrayTitle("Call Bob");
    // The text is the same as before, so the state is left alone. Return saves the highlighted
    // index and the click index 0, but with no options even 0 is past the end, and both saves stop
    // there.
    model->setTodoTrayWhenText("not a day");
    model->perform(InboxCommand::open);
    model->saveTodoTray(0);
    EXPECT_TRUE(trayIsOpen());
    EXPECT_TRUE(list->book.get().open.empty());

    model->setTodoTrayWhenText("tomorrow");
    ASSERT_EQ(model->todoTrayOptions().size(), 1u);
    EXPECT_EQ(model->todoTrayOptions()[0].id, "typed");
    EXPECT_EQ(hint(), std::nullopt);
}

TEST_F(InboxTodoTrayTest, TheBindingsKeepTheStateAndTheHighlightStopsAtTheEnds) {
    // Without a tray state every binding is ignored.
    model->setTodoTrayTitle("ignored");
    model->setTodoTrayWhenText("fri");
    model->moveTodoTrayHighlight(1);
    EXPECT_EQ(list->tray.get(), std::nullopt);
    EXPECT_TRUE(model->todoTrayOptions().empty());

    model->openTodoTray({TodoTrayState::Typed{}});
    model->setTodoTrayTitle("Call Bob");
    model->setTodoTrayFocus(TodoTrayState::Field::when);
    EXPECT_EQ(trayState().title, "Call Bob");
    EXPECT_EQ(trayState().focus, TodoTrayState::Field::when);

    recordSounds();
    model->perform(InboxCommand::selectPrevious);  // Up on the first option
    EXPECT_EQ(trayState().highlight, 0);
    EXPECT_TRUE(sounds->played.empty());
    // Five steps down over four options: 0 goes to 1, 2 and 3, and the last two would reach 4 and
    // are refused before the sound. That leaves three sounds.
    for (int step = 0; step < 5; ++step) model->perform(InboxCommand::selectNext);
    EXPECT_EQ(trayState().highlight, 3);
    EXPECT_EQ(sounds->played, std::vector<FeedbackMoment>(3, FeedbackMoment::step));

    // The same text keeps the highlight; a new one puts it back on the first option.
    model->setTodoTrayWhenText("");
    EXPECT_EQ(trayState().highlight, 3);
    // A space gives the same presets as no text at all, but it is a different string, so the
    // highlight goes from 3 back to 0.
    model->setTodoTrayWhenText(" ");
    EXPECT_EQ(trayState().highlight, 0);

    // Hovering puts the highlight on a row that exists, and only on one.
    model->trays.highlightTrayOption(2);
    EXPECT_EQ(trayState().highlight, 2);
    // Four rows have the indices 0 to 3. The model's own highlight setter stores whatever row it
    // is given, so 4 has to be turned down before it gets there.
    model->trays.highlightTrayOption(4);
    EXPECT_EQ(trayState().highlight, 2);
}

TEST_F(InboxTodoTrayTest, ATypedTodoNeedsATitleAndIsSelectedOnceAdded) {
    model->showTodoPlace(TodoPlace::today);
    ASSERT_TRUE(model->addTodo());
    EXPECT_EQ(trayState().subject, TodoTrayState::Subject{TodoTrayState::Typed{}});
    // Trimmed, this title is empty, and the save returns before it closes the tray.
    model->setTodoTrayTitle("  \n ");
    model->perform(InboxCommand::open);
    EXPECT_TRUE(trayIsOpen());
    EXPECT_TRUE(list->book.get().open.empty());

    model->setTodoTrayTitle("Call Bob");
    model->perform(InboxCommand::selectNext);  // Tomorrow
    model->perform(InboxCommand::open);
    EXPECT_FALSE(trayIsOpen());
    ASSERT_TRUE(list->selectedID.get());
    const std::optional<TodoEntry> added = list->entry(*list->selectedID.get());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->todo.title, "Call Bob");
    EXPECT_EQ(added->todo.dueDay, dayFromToday(1));
}

TEST_F(InboxTodoTrayTest, ThreadsGetTheirOwnSubjectsAndAnExistingTodoIsEdited) {
    show({stack(StackKind::mustSee, {"m1", "m2"})});
    model->openTodoTray({TodoTrayState::Threads{{thread("m1", now), thread("m2", now)}}});
    // The title does reach the tray state, but for two or more threads the save hands the list no
    // title, so each to-do shows its own thread's subject.
    model->setTodoTrayTitle("Not used for several");
    model->saveTodoTray(0);
    EXPECT_FALSE(trayIsOpen());
    for (const char* id : {"m1", "m2"}) {
        SCOPED_TRACE(id);
        const std::optional<TodoEntry> entry = list->openEntry(ThreadID{"a", id});
        ASSERT_TRUE(entry);
        EXPECT_EQ(list->presentation(*entry).title, std::string("About ") + id);
        EXPECT_EQ(entry->todo.dueDay, dayFromToday(0));
    }

    // An empty thread list saves nothing and keeps the tray.
    model->openTodoTray({TodoTrayState::Threads{{}}});
    model->saveTodoTray(0);
    EXPECT_TRUE(trayIsOpen());

    // An existing to-do takes the title and the day chosen, and an index past the options nothing.
    const std::string id = list->openEntry(ThreadID{"a", "m1"})->todo.id;
    model->openTodoTray({TodoTrayState::Existing{id}});
    model->setTodoTrayTitle("Answer m1");
    // The presets have the indices 0 to 3, so 4 is the first one out of range and 3 is "No date",
    // which clears the day set by the first save.
    model->saveTodoTray(4);
    EXPECT_TRUE(trayIsOpen());
    model->saveTodoTray(3);
    EXPECT_FALSE(trayIsOpen());
    EXPECT_EQ(list->entry(id)->todo.title, "Answer m1");
    EXPECT_EQ(list->entry(id)->todo.dueDay, std::nullopt);
}

TEST_F(InboxTodoTrayTest, ADueTimeTodayOpensOnTodayAndTheSameTypedTimeIsCurrent) {
    Todo morning = fixtureTodo("morning", 1, dayFromToday(0));
    morning.dueMinute = 9 * 60 + 30;
    storeTodos({morning});
    model->openTodoTray({TodoTrayState::Existing{"morning"}});
    // The Today preset counts as current by its day alone, although the to-do also has a minute, 9
    // * 60 + 30 = 570.
    EXPECT_EQ(trayState().highlight, 0);
    EXPECT_TRUE(model->todoTrayOptions()[0].isCurrent);
    model->setTodoTrayWhenText("today 9:30");
    ASSERT_EQ(model->todoTrayOptions().size(), 1u);
    EXPECT_TRUE(model->todoTrayOptions()[0].isCurrent);
}

}  // namespace
}  // namespace velmo
