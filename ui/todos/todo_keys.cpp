/*
 * Builds the key texts shown for the to-do commands. read asks the lookup it is given about one
 * action after another, and shared does so once with the shortcut table's own lookup, so a binding
 * changed after that first call would not show.
 */
#include "ui/todos/todo_keys.hpp"

#include <optional>
#include <string_view>

#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"

namespace velmo {
namespace {

// The fallback counts only when no stroke is bound: with none for addTodo the cap is "T", while a
// bound stroke's hint is used whatever it says.
std::string todoKeyCap(Shortcuts::StrokeLookup lookup, const ShortcutAction& action, std::string_view fallback) {
    const std::optional<KeyStroke> stroke = lookup(action);
    return stroke ? stroke->hint() : std::string(fallback);
}

}  // namespace

TodoKeys TodoKeys::read(Shortcuts::StrokeLookup lookup) {
    return {.addTodo = todoKeyCap(lookup, ShortcutAction::addTodo, "T"),
            .toggleDone = todoKeyCap(lookup, ShortcutAction::toggleTodoDone, "D"),
            .when = todoKeyCap(lookup, ShortcutAction::todoWhen, "W"),
            .today = todoKeyCap(lookup, ShortcutAction::showToday, "Ctrl+T"),
            .addStep = todoKeyCap(lookup, ShortcutAction::addTodoStep, "Shift+T"),
            .stepUp = todoKeyCap(lookup, ShortcutAction::moveTodoStep(true), "Shift+↑"),
            .stepDown = todoKeyCap(lookup, ShortcutAction::moveTodoStep(false), "Shift+↓"),
            .expandThread = todoKeyCap(lookup, ShortcutAction::expandThread, "Shift+Enter"),
            .reply = todoKeyCap(lookup, ShortcutAction::reply, "R")};
}

// A function-local static: the first call builds the caps, under the language's guard.
const TodoKeys& TodoKeys::shared() {
    static const TodoKeys keys = read(&Shortcuts::stroke);
    return keys;
}

}  // namespace velmo
