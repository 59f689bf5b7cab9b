/*
 * Checks what both selection bars show and speak. The first tests pass handwritten
 * SelectionBarInputs, so each sets just the facts it is about and leaves the rest at their
 * defaults. The fixture tests then change a live inbox model or to-do list step by step and read
 * the look again after each change, so the order of their statements matters.
 */
#include "ui/trays/selection_bar_look.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/format/locale.hpp"
#include "ui/inbox/inbox_todos_fixture.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/todos/todo_keys.hpp"

namespace velmo {
namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for every test.
const Locale& englishLocale() {
    static const Locale english = *Locale::named("en_US");
    return english;
}

TEST(SelectionBarLook, CountsTwoThreadsOrMoreInTheLocalesDigitsAndSpeaksThePlainNumber) {
    // The 1234 case separates shown from heard: en_US groups it as 1,234 in the two visible forms,
    // while both labels keep the bare digits.
    const struct {
        const char* name;
        std::size_t count;
        std::optional<std::string> wide, narrow;
        std::string countLabel, accessibleLabel;
    } cases[] = {
        {"one target", 1, std::nullopt, std::nullopt, "1 selected", "Actions for the selected thread"},
        {"three rows", 3, "3 selected", "3", "3 selected", "Actions for 3 threads"},
        {"thousands are grouped where shown", 1234, "1,234 selected", "1,234", "1234 selected",
         "Actions for 1234 threads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = SelectionBarLook::of({.count = c.count, .canTriage = true}, englishLocale());
        EXPECT_EQ(look.wideCount, c.wide);
        EXPECT_EQ(look.narrowCount, c.narrow);
        EXPECT_EQ(look.countLabel, c.countLabel);
        EXPECT_EQ(look.accessibleLabel, c.accessibleLabel);
    }
    // The same count grouped with a dot shows that the locale passed in decides the separator.
    const auto german = SelectionBarLook::of({.count = 1234, .canTriage = true}, *Locale::named("de_DE"));
    EXPECT_EQ(german.narrowCount, "1.234");
}

TEST(SelectionBarLook, OffersTheKeyedTriageButtonsInOrder) {
    // hasTodos and hasUnread stay false, which gives four buttons, the last titled "Unread".
    const auto look = SelectionBarLook::of({.count = 3, .canTriage = true, .hasSpaces = true}, englishLocale());
    std::vector<std::string> shown;
    // Joining title, cap and hint lets one comparison cover all three as well as the order of the
    // buttons.
    for (const auto& button : look.buttons) shown.push_back(button.title + "|" + button.key + "|" + button.hint());
    EXPECT_EQ(shown, (std::vector<std::string>{"Archive|A|Key A", "Snooze|S|Key S", "Space|space|Key space",
                                               "Unread|U|Key U"}));
    EXPECT_EQ(look.buttons[0].command, CommandCall::of(InboxCommand::archive));
    EXPECT_EQ(look.buttons[1].command, CommandCall::of(InboxCommand::snooze));
    EXPECT_EQ(look.buttons[1].trigger, InboxTray{InboxTray::Snooze{}});
    EXPECT_EQ(look.buttons[2].command, CommandCall::of(InboxCommand::addToSpace));
    EXPECT_EQ(look.buttons[2].trigger, InboxTray{InboxTray::Space{}});
    EXPECT_EQ(look.buttons[3].command, CommandCall::of(InboxCommand::toggleRead));
    // Heard with what they act on, apart from the open thread's own Archive and Snooze.
    EXPECT_EQ(look.buttons[0].spoken, "Archive, 3 threads");
    EXPECT_EQ(SelectionBarLook::of({.count = 1, .canTriage = true}, englishLocale()).buttons[1].spoken,
              "Snooze, selected thread");

    // One unread target among them: the button marks them read.
    EXPECT_EQ(SelectionBarLook::of({.count = 3, .canTriage = true, .hasUnread = true}, englishLocale()).buttons[3].title,
              "Read");
}

TEST(SelectionBarLook, OffersToDoAfterSnoozeOnlyWithAToDoList) {
    // "Ctrl+J" differs from the default "T", so the hint checked below can only have come from the
    // inputs.
    const auto look = SelectionBarLook::of({.count = 1, .canTriage = true, .hasTodos = true, .todoKey = "Ctrl+J"},
                                           englishLocale());
    std::vector<std::string> shown;
    for (const auto& button : look.buttons) shown.push_back(button.title);
    EXPECT_EQ(shown, (std::vector<std::string>{"Archive", "Snooze", "To-do", "Space", "Unread"}));
    EXPECT_EQ(look.buttons[2].command, CommandCall::of(ShortcutAction::addTodo));
    EXPECT_EQ(look.buttons[2].hint(), "Key Ctrl+J");
    EXPECT_EQ(SelectionBarLook::of({.count = 1, .canTriage = true}, englishLocale()).buttons.size(), 4u);
}

TEST(SelectionBarLook, SpaceNeedsASpaceOrAWayToMakeOne) {
    const struct {
        const char* name;
        SelectionBarInputs inputs;
        bool enabled;
    } cases[] = {
        {"no space and no editing", {.count = 1, .canTriage = true}, false},
        {"a space", {.count = 1, .canTriage = true, .hasSpaces = true}, true},
        {"a way to make one", {.count = 1, .canTriage = true, .canEditSpaces = true}, true},
        {"triage cannot run", {.count = 1, .hasSpaces = true, .canEditSpaces = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = SelectionBarLook::of(c.inputs, englishLocale());
        for (const auto& button : look.buttons) {
            // Space is the only button that gets disabled: the others are expected to be enabled
            // even in the case where triage cannot run.
            EXPECT_EQ(button.isEnabled, button.title == "Space" ? c.enabled : true) << button.title;
        }
    }
}

// Adds nothing to the fixture; it gives the test a suite name of its own.
class SelectionBarModel : public ListRebuildFixture {};

TEST_F(SelectionBarModel, ReadsTheTargetsOfTheModel) {
    std::vector<ThreadSummary> threads;
    for (int i = 0; i < 4; ++i) {
        // m0 is an hour old and each later thread is one minute older than the one before.
        threads.push_back(thread("m" + std::to_string(i), now - std::chrono::hours(1) - std::chrono::minutes(i)));
    }
    // Set before the vector is moved into the section on the next line. m2 is the only thread
    // marked unread here.
    threads[2].isUnread = true;
    show({section(StackKind::mustSee, std::move(threads))});
    model->triageModel.actions = std::make_shared<ScriptedThreadActions>();
    model->selectedRow.set(rowOf("m0"));
    // m0 is both the selected row and an extended row but counts once, so the expected count is 2.
    // The unread m2 is left out, which keeps hasUnread false.
    model->triageModel.extendedRows.set({rowOf("m0"), rowOf("m1")});
    EXPECT_EQ(SelectionBarInputs::of(*model), (SelectionBarInputs{.count = 2, .canTriage = true}));

    // Taking in m2 raises the count to 3 and turns the last button from "Unread" to "Read".
    model->triageModel.extendedRows.set({rowOf("m0"), rowOf("m1"), rowOf("m2")});
    // The first reading had canEditSpaces false, so this listed space is what enables the Space
    // button.
    model->sidebar.edit([](SidebarSnapshot& sidebar) { sidebar.spaces.push_back(SpaceSummary{.id = "s1", .name = "Work"}); });
    const auto look = SelectionBarLook::of(*model);
    EXPECT_EQ(look.wideCount, "3 selected");
    // Index 2 is Space, as no to-do list is attached in this fixture.
    EXPECT_EQ(look.buttons[2].isEnabled, true);
    EXPECT_EQ(look.buttons[3].title, "Read");
}

class TodoSelectionBarModel : public InboxTodosFixture {};

TEST_F(TodoSelectionBarModel, ReadsDoneOrOpenAgainByTheSelectedTodo) {
    Todo done = fixtureTodo("done", 1);
    // Having a completion time at all is what makes the to-do read as done; the look does not use
    // its value.
    done.completedAt = Timestamp{2};
    storeTodos({fixtureTodo("open", 1), done});
    // The lookup finds no key for any action, so the caps expected at the end, "D" and "W", are
    // the ones used when nothing is assigned.
    const TodoKeys keys = TodoKeys::read([](const ShortcutAction&) -> std::optional<KeyStroke> { return std::nullopt; });
    // Builds the look anew at each call, so every check sees the list as it is then.
    const auto title = [&] { return TodoSelectionBarLook::of(*list, keys).doneTitle; };

    EXPECT_EQ(title(), "Done");  // no selection
    // No stored to-do has this id.
    list->selectedID.set("gone");
    EXPECT_EQ(title(), "Done");
    list->selectedID.set("done");
    EXPECT_EQ(title(), "Open again");
    // The selection stays on "done"; only its completion changes, and the title follows.
    list->toggleDone("done");
    EXPECT_EQ(title(), "Done");
    list->selectedID.set("open");
    EXPECT_EQ(title(), "Done");
    EXPECT_EQ(TodoSelectionBarLook::of(*list, keys),
              (TodoSelectionBarLook{.doneTitle = "Done", .doneKey = "D", .whenTitle = "When", .whenKey = "W"}));
}

}  // namespace
}  // namespace velmo
