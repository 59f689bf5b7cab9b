#include "ui/trays/selection_bar_look.hpp"

#include "ui/design/key_hint_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/wording/count_phrase.hpp"

namespace velmo {

namespace {

// The cap of the first key the command table gives the command; the space bar's in lower case,
// as every view that acts on it writes it.
std::string selectionCapOf(const CommandCall& command) {
    const auto keys = CommandTable::keys(command);
    // A command without keys gets an empty cap, and front() is reached only when there is a key.
    if (keys.empty()) return {};
    if (keys.front() == KeyStroke{InboxKey::character(" ")}) return std::string(KeyHintLook::space);
    return keys.front().hint();
}

}  // namespace

SelectionBarInputs SelectionBarInputs::of(const InboxModel& model) {
    // Without a to-do list the "T" is never shown, because the look then makes no To-do button.
    return {.count = model.triageModel.triageCount(),
            .canTriage = model.triageModel.canTriage(),
            .hasUnread = model.triageModel.triageHasUnread(),
            .hasSpaces = !model.sidebar->spaces.empty(),
            .canEditSpaces = model.triageModel.canEditSpaces(),
            .hasTodos = model.todos.get() != nullptr,
            .todoKey = model.todos.get() ? TodoKeys::shared().addTodo : "T"};
}

bool SelectionBarLook::canAddToSpace(const SelectionBarInputs& inputs) {
    return inputs.canTriage && (inputs.hasSpaces || inputs.canEditSpaces);
}

SelectionBarLook SelectionBarLook::of(const SelectionBarInputs& inputs, const Locale& locale) {
    SelectionBarLook look;
    // Heard as a plain number; only the shown text groups its digits.
    const std::string heard = std::to_string(inputs.count);
    // A count of 0 takes the same branch as 1: no visible count, and the singular label.
    if (inputs.count >= 2) {
        const std::string shown = wholeNumber(static_cast<std::int64_t>(inputs.count), locale);
        look.wideCount = shown + " selected";
        look.narrowCount = shown;
        look.accessibleLabel = "Actions for " + heard + " threads";
    } else {
        look.accessibleLabel = "Actions for the selected thread";
    }
    look.countLabel = heard + " selected";
    look.buttons = {
        {.title = "Archive", .key = selectionCapOf(CommandCall::of(InboxCommand::archive)), .command = CommandCall::of(InboxCommand::archive)},
        {.title = "Snooze",
         .key = selectionCapOf(CommandCall::of(InboxCommand::snooze)),
         .command = CommandCall::of(InboxCommand::snooze),
         .trigger = InboxTray{InboxTray::Snooze{}}},
    };
    // Added between the two fixed groups to keep the order, so Space is at index 2 without a to-do
    // list and at index 3 with one.
    if (inputs.hasTodos) {
        look.buttons.push_back(
            {.title = "To-do", .key = inputs.todoKey, .command = CommandCall::of(ShortcutAction::addTodo)});
    }
    look.buttons.insert(look.buttons.end(), {
        {.title = "Space",
         .key = selectionCapOf(CommandCall::of(InboxCommand::addToSpace)),
         .command = CommandCall::of(InboxCommand::addToSpace),
         .trigger = InboxTray{InboxTray::Space{}},
         .isEnabled = canAddToSpace(inputs)},
        {.title = inputs.hasUnread ? "Read" : "Unread",
         .key = selectionCapOf(CommandCall::of(InboxCommand::toggleRead)),
         .command = CommandCall::of(InboxCommand::toggleRead)},
    });
    const std::string target = inputs.count >= 2 ? heard + " threads" : "selected thread";
    // Runs after the last button is added, so the optional To-do button gets its spoken text too,
    // such as "To-do, 3 threads".
    for (auto& button : look.buttons) button.spoken = button.title + ", " + target;
    return look;
}

SelectionBarLook SelectionBarLook::of(const InboxModel& model) {
    return of(SelectionBarInputs::of(model), model.locale);
}

TodoSelectionBarLook TodoSelectionBarLook::of(const TodoListModel& todos, const TodoKeys& keys) {
    // The two titles are left to their member defaults, "Done" and "When".
    TodoSelectionBarLook look{.doneKey = keys.toggleDone, .whenKey = keys.when};
    const auto& selected = todos.selectedID.get();
    const std::optional<TodoEntry> entry = selected ? todos.entry(*selected) : std::nullopt;
    // The entry is tested first because an empty optional must not be dereferenced; only a
    // completion time changes the title.
    if (entry && entry->todo.completedAt) look.doneTitle = "Open again";
    return look;
}

}  // namespace velmo
