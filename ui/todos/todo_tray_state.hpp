#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/todos/todo_when.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// What the to-do tray holds while it is open: what it makes or edits and its fields.
struct TodoTrayState {
    // The subject's cases take no member initialisers: the variant could not default-construct
    // them before the state is complete.

    // New to-dos for these threads, one for each thread without an open to-do yet.
    struct Threads {
        std::vector<ThreadSummary> threads;
        bool operator==(const Threads&) const = default;
    };
    // The to-do with this id is edited.
    struct Existing {
        std::string id;
        bool operator==(const Existing&) const = default;
    };
    // One new to-do not linked to mail, titled by what the user types.
    struct Typed {
        bool operator==(const Typed&) const = default;
    };
    struct Subject {
        std::variant<Threads, Existing, Typed> value;

        // An existing or typed to-do, or exactly one thread: the tray then shows a Title field.
        [[nodiscard]] bool namesSingleTodo() const noexcept;

        bool operator==(const Subject&) const = default;
    };

    enum class Field { title, when };

    Subject subject{};
    std::string title{};
    std::string whenText{};
    // The highlighted option's index in the current option list.
    int highlight = 0;
    // The field that last held the keyboard focus.
    Field focus = Field::title;
    // The edited to-do's due day and minute when the tray opened; none when it makes new ones.
    std::optional<TodoWhen> current{};

    bool operator==(const TodoTrayState&) const = default;
};

}  // namespace velmo
