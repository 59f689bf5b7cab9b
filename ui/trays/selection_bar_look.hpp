#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/commands/command_table.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace velmo {

class InboxModel;
class Locale;
class TodoListModel;
struct TodoKeys;

// One keyed button of the selection bar: its title and key cap, the command it performs through
// the inbox model, the tray it anchors, and whether it can be pressed.
struct SelectionBarButton {
    std::string title;  // shown
    std::string key;    // the key cap; the bar registers no shortcut for it
    // Heard: the title and what it acts on ("Archive, selected thread", "Archive, 3 threads"), told
    // apart from the open thread's toolbar buttons of the same titles beside it.
    std::string spoken{};
    // The command of the command table it runs, as its key does; the To-do button's asks the
    // inbox for the to-do tray (`addTodo`).
    CommandCall command;
    std::optional<InboxTray> trigger{};
    bool isEnabled = true;

    // What assistive technologies hear besides the title: "Key A".
    [[nodiscard]] std::string hint() const { return "Key " + key; }

    bool operator==(const SelectionBarButton&) const = default;
};

// What the selection bar reads of the inbox model.
struct SelectionBarInputs {
    std::size_t count = 0;  // the threads the next triage action applies to
    bool canTriage = false;
    bool hasUnread = false;  // some target is unread
    bool hasSpaces = false;  // the sidebar lists a space
    bool canEditSpaces = false;
    bool hasTodos = false;  // a to-do list is attached: the bar offers To-do
    std::string todoKey = "T";

    [[nodiscard]] static SelectionBarInputs of(const InboxModel& model);

    bool operator==(const SelectionBarInputs&) const = default;
};

// What the selection bar shows: for two threads or more the count, in a wide form ("1,234
// selected") and a narrow one ("1,234") for a column too narrow for the wide row; then Archive,
// Snooze, To-do (with a to-do list), Space and Read or Unread. Pure.
struct SelectionBarLook {
    std::optional<std::string> wideCount{};    // none for one thread
    std::optional<std::string> narrowCount{};  // none for one thread
    std::string countLabel{};                  // the count as heard in either form: "1234 selected"
    std::string accessibleLabel{};             // the bar's: "Actions for 3 threads"
    std::vector<SelectionBarButton> buttons{};

    // The count is written with the locale's grouping.
    [[nodiscard]] static SelectionBarLook of(const SelectionBarInputs& inputs, const Locale& locale);
    [[nodiscard]] static SelectionBarLook of(const InboxModel& model);
    // There is a space to add to, or a way to make one, and triage can run.
    [[nodiscard]] static bool canAddToSpace(const SelectionBarInputs& inputs);

    bool operator==(const SelectionBarLook&) const = default;
};

// What the to-do selection bar shows for the selected to-do: Done, or Open again while it is
// done, and When, each with its key cap.
struct TodoSelectionBarLook {
    std::string doneTitle = "Done";
    std::string doneKey;
    std::string whenTitle = "When";
    std::string whenKey;
    static constexpr std::string_view kAccessibleLabel = "Actions for the selected to-do";

    // An id that names no to-do, or no selection, reads "Done".
    [[nodiscard]] static TodoSelectionBarLook of(const TodoListModel& todos, const TodoKeys& keys);

    bool operator==(const TodoSelectionBarLook&) const = default;
};

}  // namespace velmo
