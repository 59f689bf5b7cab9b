/*
 * Turns changes of keyboard focus, typing and the model's editing state into a list of calls for
 * the list model. The reactions change only the drafts and focus held here, and applyTodoPaneCalls
 * then carries the calls out in order. Each draft is kept beside the text it began from, and
 * leaving a field renames only when the two differ, so a title synced in meanwhile is not
 * overwritten by an untouched field. Both editingChanged and the cancel methods end in
 * focusChanged, which commits the field left before it announces the one entered.
 */
#include "ui/todos/todo_pane_focus.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "platform/text/utf8_text.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {

TodoPaneFocus::TodoPaneFocus(std::string title) : titleDraft_(std::move(title)), titleAtBegin_(titleDraft_) {}

std::string TodoPaneFocus::stepText(const Todo& step) const {
    const auto found = stepDrafts_.find(step.id);
    return found != stepDrafts_.end() ? found->second : titleOf(step);
}

void TodoPaneFocus::titleChanged(const std::string& title) {
    // The starting text stays as it was too. Updating it alone would make an untouched draft look
    // typed, and the old title would be saved over the new one.
    if (focus_ == Field::title()) return;
    titleDraft_ = title;
    titleAtBegin_ = title;
}

std::vector<TodoPaneFocus::Call> TodoPaneFocus::editingChanged(const std::vector<Todo>& steps, const Model& model) {
    const std::optional<Field>& next = model.editing;
    // Returning when the focus is already there also protects a step's draft: seeding it again
    // would wipe what was typed.
    if (next == Field::note() || next == focus_) return {};
    if (const std::string* id = next ? next->stepID() : nullptr) {
        const auto step = std::find_if(steps.begin(), steps.end(), [&](const Todo& s) { return s.id == *id; });
        const std::string seed = step != steps.end() ? titleOf(*step) : std::string();
        // Draft and seed start equal, so leaving the step without typing renames nothing. An id
        // not among the steps starts from an empty text.
        stepDrafts_[*id] = seed;
        stepSeeds_[*id] = seed;
    }
    return focusChanged(next, model);
}

std::vector<TodoPaneFocus::Call> TodoPaneFocus::focusChanged(const std::optional<Field>& next, const Model& model) {
    if (next == focus_) return {};
    std::vector<Call> calls;
    const std::optional<Field> left = std::exchange(focus_, next);
    // Comes before the begin call below, so the model gets the rename and the end of the old field
    // first.
    if (left) commit(*left, model, calls);
    if (next == Field::title()) titleAtBegin_ = titleDraft_;
    if (!next || *next == Field::newStep()) return calls;
    // The model was told already when it moved the editing here itself.
    if (model.editing != next) calls.emplace_back(BeginEditing{*next});
    return calls;
}

void TodoPaneFocus::commit(const Field& left, const Model& model, std::vector<Call>& calls) {
    if (left == Field::title()) {
        if (titleDraft_ != titleAtBegin_) {
            calls.emplace_back(RenameTodo{titleDraft_});
        } else {
            // Untouched: whatever arrived meanwhile is what the field shows now.
            titleDraft_ = model.title;
        }
        titleAtBegin_ = titleDraft_;
    } else if (left == Field::newStep()) {
        // If the model has already moved its editing elsewhere, the new step is no longer this
        // field's to commit. A blank title only ends the editing.
        if (model.editing == Field::newStep() && model.newStep &&
            !trimWhitespaceAndNewlines(model.newStep->title).empty()) {
            calls.emplace_back(CommitNewStep{false});
        }
    } else if (const std::string* id = left.stepID()) {
        const auto draft = stepDrafts_.find(*id);
        if (draft != stepDrafts_.end()) {
            const auto seed = stepSeeds_.find(*id);
            // A draft without a seed counts as typed, so its text is saved and not lost.
            if (seed == stepSeeds_.end() || seed->second != draft->second) {
                calls.emplace_back(RenameStep{*id, draft->second});
            }
            stepDrafts_.erase(draft);
        }
        stepSeeds_.erase(*id);
    }
    calls.emplace_back(EndEditing{left});
}

void TodoPaneFocus::typeStep(const Todo& step, std::string text) {
    // Must run before the draft is stored, since a missing draft is what marks the first
    // keystroke. Later keystrokes keep the first seed.
    if (!stepDrafts_.contains(step.id)) stepSeeds_.emplace(step.id, titleOf(step));
    stepDrafts_[step.id] = std::move(text);
}

std::vector<TodoPaneFocus::Call> TodoPaneFocus::cancelTitle(const std::string& title, const Model& model) {
    // Both are reset before the focus moves, so the commit finds them equal and gives no rename.
    titleDraft_ = title;
    titleAtBegin_ = title;
    return focusChanged(std::nullopt, model);
}

std::vector<TodoPaneFocus::Call> TodoPaneFocus::cancelStep(const std::string& id, const Model& model) {
    // With the draft gone before the focus moves, the commit has nothing to save and only ends the
    // editing.
    stepDrafts_.erase(id);
    stepSeeds_.erase(id);
    return focusChanged(std::nullopt, model);
}

std::vector<TodoPaneFocus::Call> TodoPaneFocus::submitStep(const Todo& step) {
    std::vector<Call> calls;
    // Copied, because the stored draft is erased below. The focus itself does not change here.
    const std::string draft = stepText(step);
    const auto seed = stepSeeds_.find(step.id);
    // A draft never typed into, or typed back to where it began, leaves a title synced in alone.
    const bool typed = stepDrafts_.contains(step.id) && (seed == stepSeeds_.end() || seed->second != draft);
    if (typed) calls.emplace_back(RenameStep{step.id, draft});
    stepDrafts_.erase(step.id);
    stepSeeds_.erase(step.id);
    calls.emplace_back(BeginEditing{Field::step(step.id)});
    calls.emplace_back(BeginNewStep{});
    return calls;
}

void applyTodoPaneCalls(TodoListModel& todos, const std::string& todoID, const std::vector<TodoPaneFocus::Call>& calls) {
    for (const TodoPaneFocus::Call& call : calls) {
        std::visit(
            [&](const auto& c) {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, TodoPaneFocus::RenameTodo>) {
                    todos.renameTodo(todoID, c.title);
                } else if constexpr (std::is_same_v<C, TodoPaneFocus::CommitNewStep>) {
                    todos.commitNewStep(c.keepsRowOpen);
                } else if constexpr (std::is_same_v<C, TodoPaneFocus::RenameStep>) {
                    todos.renameStep(c.id, c.title);
                } else if constexpr (std::is_same_v<C, TodoPaneFocus::BeginEditing>) {
                    todos.beginEditing(c.field);
                } else if constexpr (std::is_same_v<C, TodoPaneFocus::EndEditing>) {
                    todos.endEditing(c.field);
                } else {
                    // Only BeginNewStep is left for this branch. A further alternative of Call
                    // would land here too unless it gets a branch above.
                    todos.beginNewStep();
                }
            },
            call);
    }
}

}  // namespace velmo
