#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "core/todos/todo.hpp"

namespace velmo {

// The to-do pane's state: whose it is, whether it has the keyboard, which step the keyboard is
// on and what is being edited. It follows the list's selection.
struct TodoPaneState {
    // The field whose text is being edited.
    struct Field {
        struct Title {
            bool operator==(const Title&) const = default;
        };
        struct Note {
            bool operator==(const Note&) const = default;
        };
        // The title of the step with this id.
        struct Step {
            std::string id;
            bool operator==(const Step&) const = default;
        };
        // The text of the new-step row.
        struct NewStep {
            bool operator==(const NewStep&) const = default;
        };

        std::variant<Title, Note, Step, NewStep> value;

        [[nodiscard]] static Field title() { return {Title{}}; }
        [[nodiscard]] static Field note() { return {Note{}}; }
        [[nodiscard]] static Field step(std::string id) { return {Step{std::move(id)}}; }
        [[nodiscard]] static Field newStep() { return {NewStep{}}; }
        // The step id of a step's title; none for the other fields.
        [[nodiscard]] const std::string* stepID() const noexcept;

        bool operator==(const Field&) const = default;
    };

    // The open new-step row.
    struct NewStep {
        // The step the new one is to follow; none adds it at the end.
        std::optional<std::string> after{};
        std::string title{};

        bool operator==(const NewStep&) const = default;
    };

    // The to-do this state belongs to: the list's selection when the state was made.
    std::optional<std::string> todoID{};
    // The pane, not the list, has the keyboard.
    bool hasKeyboard = false;
    // The step under the keyboard; none while the keyboard is on the to-do itself.
    std::optional<std::string> stepID{};
    std::optional<Field> editing{};
    std::optional<NewStep> newStep{};
    // The to-do as it was when its note began to change, kept until note editing ends.
    std::optional<Todo> noteBefore{};

    bool operator==(const TodoPaneState&) const = default;
};

}  // namespace velmo

// The case's position, and for a step its id.
template <>
struct std::hash<velmo::TodoPaneState::Field> {
    std::size_t operator()(const velmo::TodoPaneState::Field& field) const noexcept;
};
