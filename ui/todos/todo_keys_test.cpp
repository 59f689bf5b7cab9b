#include "ui/todos/todo_keys.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"

namespace velmo {
namespace {

std::optional<KeyStroke> unboundTodoStroke(const ShortcutAction&) { return std::nullopt; }

// Binds only marking done, to a stroke of its own.
std::optional<KeyStroke> doneOnlyTodoStroke(const ShortcutAction& action) {
    if (action != ShortcutAction::toggleTodoDone) return std::nullopt;
    return KeyStroke{.key = InboxKey::character("x"), .command = true};
}

TEST(TodoKeys, AnUnboundActionShowsItsFixedText) {
    const TodoKeys expected{.addTodo = "T",
                            .toggleDone = "D",
                            .when = "W",
                            .today = "Ctrl+T",
                            .addStep = "Shift+T",
                            .stepUp = "Shift+↑",
                            .stepDown = "Shift+↓",
                            .expandThread = "Shift+Enter",
                            .reply = "R"};
    EXPECT_EQ(TodoKeys::read(&unboundTodoStroke), expected);
    const TodoKeys bound = TodoKeys::read(&doneOnlyTodoStroke);
    EXPECT_EQ(bound.toggleDone, "Ctrl+X");
    EXPECT_EQ(bound.when, "W");
}

TEST(TodoKeys, TheSharedCapsAreTheShortcutTablesOwn) {
    // The shipped table binds every one of them, so each cap is that stroke's hint, and the
    // fixed texts are written as the table would write them.
    EXPECT_EQ(TodoKeys::shared(), TodoKeys::read(&unboundTodoStroke));
    EXPECT_EQ(&TodoKeys::shared(), &TodoKeys::shared());
}

}  // namespace
}  // namespace velmo
