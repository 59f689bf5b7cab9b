#pragma once
// The to-do pane's drafts and keyboard focus kept in step with the list model's pane state,
// without a toolkit: each reaction takes what changed and gives the model calls to make, in order.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/todos/todo.hpp"
#include "ui/todos/todo_pane_state.hpp"

namespace velmo {

class TodoListModel;

class TodoPaneFocus {
public:
    using Field = TodoPaneState::Field;

    // The model calls a reaction asks for.
    struct RenameTodo {
        std::string title;
        bool operator==(const RenameTodo&) const = default;
    };
    struct CommitNewStep {
        bool keepsRowOpen = false;
        bool operator==(const CommitNewStep&) const = default;
    };
    struct RenameStep {
        std::string id;
        std::string title;
        bool operator==(const RenameStep&) const = default;
    };
    struct BeginEditing {
        Field field;
        bool operator==(const BeginEditing&) const = default;
    };
    struct EndEditing {
        Field field;
        bool operator==(const EndEditing&) const = default;
    };
    struct BeginNewStep {
        bool operator==(const BeginNewStep&) const = default;
    };
    using Call = std::variant<RenameTodo, CommitNewStep, RenameStep, BeginEditing, EndEditing, BeginNewStep>;

    // What the reactions read of the model.
    struct Model {
        // The title as stored and shown.
        std::string title{};
        std::optional<Field> editing{};
        std::optional<TodoPaneState::NewStep> newStep{};
    };

    // A new content view: the draft takes the stored title, no field has the keyboard.
    explicit TodoPaneFocus(std::string title);

    [[nodiscard]] const std::optional<Field>& focus() const noexcept { return focus_; }
    [[nodiscard]] const std::string& titleDraft() const noexcept { return titleDraft_; }
    [[nodiscard]] const std::map<std::string, std::string>& stepDrafts() const noexcept { return stepDrafts_; }
    // The step's draft, else its stored title.
    [[nodiscard]] std::string stepText(const Todo& step) const;

    // The stored title changed: the draft follows it unless the title field has the keyboard.
    void titleChanged(const std::string& title);
    // The model's `editing` changed (and once when the view is first shown): moves the focus, a
    // step's draft seeded with its stored title, and gives the calls that moving the focus makes.
    // `note` leaves the focus alone: the note editor takes the keyboard by itself.
    [[nodiscard]] std::vector<Call> editingChanged(const std::vector<Todo>& steps, const Model& model);
    // The keyboard moved between the pane's fields: commits the field left, then tells the model
    // of the one entered.
    [[nodiscard]] std::vector<Call> focusChanged(const std::optional<Field>& next, const Model& model);

    // Typing. A step's first keystroke starts its draft from the title stored then.
    void typeTitle(std::string text) { titleDraft_ = std::move(text); }
    void typeStep(const Todo& step, std::string text);
    // Escape in the title field: the stored title comes back and nothing is saved.
    [[nodiscard]] std::vector<Call> cancelTitle(const std::string& title, const Model& model);
    // Escape in a step's field: the typed text is dropped.
    [[nodiscard]] std::vector<Call> cancelStep(const std::string& id, const Model& model);
    // Return in a step's field: saves the draft, puts the keyboard on the step and opens a new step
    // after it.
    [[nodiscard]] std::vector<Call> submitStep(const Todo& step);

private:
    void commit(const Field& left, const Model& model, std::vector<Call>& calls);
    [[nodiscard]] static std::string titleOf(const Todo& step) { return step.title.value_or(""); }

    std::optional<Field> focus_{};
    std::string titleDraft_;
    // The draft when the title field took the keyboard: leaving it renames only what was typed,
    // so a title synced in meanwhile survives a field left untouched.
    std::string titleAtBegin_;
    std::map<std::string, std::string> stepDrafts_{};
    // The stored title each step draft began from, for the same reason.
    std::map<std::string, std::string> stepSeeds_{};
};

// Makes the calls on the model for the to-do `todoID`, in order.
void applyTodoPaneCalls(TodoListModel& todos, const std::string& todoID, const std::vector<TodoPaneFocus::Call>& calls);

}  // namespace velmo
