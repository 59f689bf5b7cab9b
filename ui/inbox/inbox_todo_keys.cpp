// The keys the window hands the to-do list and its pane, and the to-do keys on a thread outside
// the to-do places.
#include <optional>
#include <string>

#include "ui/commands/shortcuts.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

using TodoKeySpecial = InboxKey::Special;

bool isTodoKey(const InboxKey& key, TodoKeySpecial special) { return key == InboxKey::special(special); }

bool isTodoCharacter(const InboxKey& key, const char* character) { return key == InboxKey::character(character); }

}  // namespace

// Returns true when the key was used up. Outside the to-do places just three actions count; inside
// one, the pane is asked first when it has the keyboard, then the list.
bool InboxModel::handleTodoKey(const InboxKey& key, bool shift) {
    const auto list = todos.get();
    // While a tray is open, no to-do key may act on the list behind it.
    if (!list || trays.tray.get()) return false;
    // The window sends no key with Ctrl, so the table's action is the plain or shifted key's.
    const std::optional<ShortcutAction> action = Shortcuts::action(KeyStroke{.key = key, .shift = shift});

    // Keys such as j, k and Delete are declined here, so they keep their meaning for the threads.
    if (!list->place.get()) {
        if (shift || !action) return false;
        if (*action == ShortcutAction::addTodo) return addTodo();
        // The thread's own to-do, through the same commands as in the to-do places.
        if (*action != ShortcutAction::toggleTodoDone && *action != ShortcutAction::todoWhen) return false;
        return commands.perform(CommandCall::of(*action));
    }

    // A key the pane declines goes on to the list, such as a space with no step focused.
    if (showsTodoPane() && list->pane->hasKeyboard && handleTodoPaneKey(key, shift, action)) return true;

    const std::optional<TodoEntry> selected = list->selectedEntry();
    const bool showsMail = openThread.get().has_value();
    // Every shifted key returns from this block, so the checks below see plain keys only.
    if (shift) {
        if (action == ShortcutAction::expandThread) {
            if (showsMail || !selected || !selected->todo.threadID) return false;
            return list->openSelectedThread();
        }
        if (action == ShortcutAction::addTodoStep) return commands.perform(CommandCall::of(*action));
        return false;
    }

    // moveSelection takes true for down, hence the negation. The key counts as handled even if the
    // selection cannot move.
    const bool up = isTodoKey(key, TodoKeySpecial::up) || isTodoCharacter(key, "k");
    if (up || isTodoKey(key, TodoKeySpecial::down) || isTodoCharacter(key, "j")) {
        list->showsFocusRing.set(true);
        // While a linked mail is read, the next to-do's mail follows the selection.
        list->moveSelection(!up, showsMail);
        return true;
    }
    if (isTodoKey(key, TodoKeySpecial::return_)) {
        openTodoSelection();
        return true;
    }
    // One press removes the mail and leaves expanded reading with it. Without a mail the key is
    // left to the caller.
    if (isTodoKey(key, TodoKeySpecial::escape)) {
        if (!showsMail) return false;
        isReadingExpanded.set(false);
        openThread.set(std::nullopt);
        return true;
    }
    if (isTodoKey(key, TodoKeySpecial::delete_)) {
        if (!selected) return false;
        list->remove(selected->todo.id);
        return true;
    }
    // In a to-do place this starts a typed to-do, where addTodo is called outside one.
    if (action == ShortcutAction::addTodo) {
        openTodoTray({TodoTrayState::Typed{}});
        return true;
    }
    if (action == ShortcutAction::toggleTodoDone || action == ShortcutAction::todoWhen) {
        return commands.perform(CommandCall::of(*action));
    }
    return false;
}

bool InboxModel::handleTodoPaneKey(const InboxKey& key, bool shift, const std::optional<ShortcutAction>& action) {
    const auto list = todos.get();
    if (!list) return false;
    const std::optional<TodoEntry> entry = list->paneEntry();
    if (!entry) return false;
    // A copy, so the id passed to removeStep or toggleStepDone does not depend on pane state that
    // those calls may change.
    const std::optional<std::string> step = list->pane->stepID;

    if (shift) {
        // A move without a focused step still keeps Shift and the arrow from the list behind.
        if (action && action->movesUp()) {
            commands.perform(CommandCall::of(*action));
            return true;
        }
        // A to-do without a linked thread gives false, and handleTodoKey goes on with its own
        // shifted keys.
        if (action == ShortcutAction::expandThread) return entry->todo.threadID && list->openSelectedThread();
        if (action == ShortcutAction::addTodoStep) return commands.perform(CommandCall::of(*action));
        return false;
    }

    if (isTodoKey(key, TodoKeySpecial::up) || isTodoCharacter(key, "k")) {
        list->moveStepFocus(false);
        return true;
    }
    if (isTodoKey(key, TodoKeySpecial::down) || isTodoCharacter(key, "j")) {
        list->moveStepFocus(true);
        return true;
    }
    // Return edits the focused step, or the title when there is none; r edits the title even while
    // a step is focused.
    if (isTodoKey(key, TodoKeySpecial::return_)) {
        list->beginEditing(step ? TodoPaneState::Field::step(*step) : TodoPaneState::Field::title());
        return true;
    }
    if (isTodoCharacter(key, "r")) {
        list->beginEditing(TodoPaneState::Field::title());
        return true;
    }
    if (isTodoCharacter(key, " ")) {
        if (!step) return false;
        list->toggleStepDone(*step);
        return true;
    }
    // Used up here, so the same press does not also close the mail through the list's handling of
    // Escape.
    if (isTodoKey(key, TodoKeySpecial::escape)) {
        list->leavePane();
        return true;
    }
    // A focused step is the target before the to-do itself; deleting the whole to-do from the pane
    // needs no step to be focused.
    if (isTodoKey(key, TodoKeySpecial::delete_)) {
        if (step) {
            list->removeStep(*step);
        } else {
            list->remove(entry->todo.id);
        }
        return true;
    }
    return false;
}

}  // namespace velmo
