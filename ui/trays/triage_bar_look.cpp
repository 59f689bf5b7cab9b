#include "ui/trays/triage_bar_look.hpp"

#include <algorithm>

#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {

TriageBarState TriageBarState::of(const InboxModel& model) {
    TriageBarState state{.canTriage = model.triageModel.canTriage(),
                         .showsTodos = model.showsTodos(),
                         .hasUndoNotice = model.hasUndoNotice(),
                         .todoUndoIsNewer = model.todoUndoIsNewer(),
                         .actionNotice = model.triageModel.actionNotice.get(),
                         .failureTitle = model.triageModel.failureTitle()};
    if (const auto& list = model.todos.get()) {
        // The lookup runs only while a to-do place shows one selected.
        const auto& selected = list->selectedID.get();
        state.hasTodoSelection = state.showsTodos && selected && list->entry(*selected).has_value();
        state.hasTodoFailures = !list->failedIDs->empty();
    }
    return state;
}

TriageBarContent TriageBarContent::of(const InboxModel& model) {
    const auto& list = model.todos.get();
    return {.state = TriageBarState::of(model),
            .undoNotice = model.triageModel.undoNotice.get(),
            .todoUndoNotice = list ? list->undoNotice.get() : std::nullopt};
}

// The space names of the failure heading are plain maps, told through the layout's version once a
// list shows; the search's scope is read from the open search, else from the query, with the
// sidebar's spaces.
TriageBarValues::TriageBarValues(const InboxModel& model)
    : model_(model),
      content_([&model] { return TriageBarContent::of(model); }, model.triageModel.failures, model.triageModel.undoNotice,
             model.triageModel.actionNotice, model.selectedRow, model.triageModel.extendedRows, model.openThread,
             model.layout, model.layoutVersion, model.search.session, model.query, model.sidebar, model.todos),
      selectionBar_([&model] { return SelectionBarLook::of(model); }, model.selectedRow,
                    model.triageModel.extendedRows, model.openThread, model.layout, model.search.session, model.query,
                    model.sidebar, model.todos),
      todosChange_(model.todos.subscribe([this] { followTodos(); })) {
    followTodos();
}

void TriageBarValues::followTodos() {
    todoFields_.clear();
    const auto& list = model_.todos.get();
    if (!list) return;
    // The place makes the open thread the one target; the rest are the to-do bars' own.
    const auto refreshed = [this] {
        content_.refresh();
        selectionBar_.refresh();
    };
    todoFields_.push_back(list->undoNotice.subscribe(refreshed));
    todoFields_.push_back(list->place.subscribe(refreshed));
    todoFields_.push_back(list->selectedID.subscribe(refreshed));
    todoFields_.push_back(list->failedIDs.subscribe(refreshed));
    todoFields_.push_back(list->book.subscribe(refreshed));
    refreshed();
}

TriageBarLook TriageBarLook::of(const TriageBarState& state) {
    TriageBarLook look;
    if (state.failureTitle) look.children.push_back(TriageBarChild::failurePill);
    if (state.hasTodoFailures) look.children.push_back(TriageBarChild::todoFailurePill);
    // An action notice waits behind an undo offer.
    if (state.hasUndoNotice) {
        look.children.push_back(state.todoUndoIsNewer ? TriageBarChild::todoUndoPill : TriageBarChild::undoPill);
    } else if (state.actionNotice) {
        look.children.push_back(TriageBarChild::noticePill);
    }
    // Inside a to-do place the thread list's selection has no bar, though rows may stay selected.
    if (state.hasTodoSelection) {
        look.children.push_back(TriageBarChild::todoSelectionBar);
    } else if (state.canTriage && !state.showsTodos) {
        look.children.push_back(TriageBarChild::selectionBar);
    }
    look.isActive = state.canTriage || state.hasTodoSelection || state.hasUndoNotice || state.actionNotice ||
                    state.failureTitle || state.hasTodoFailures;
    return look;
}

bool TriageBarLook::shows(TriageBarChild child) const {
    return std::find(children.begin(), children.end(), child) != children.end();
}

std::optional<Animation> TriageBarLook::animation(const TriageBarState& before, const TriageBarState& after,
                                                  bool reduced) {
    if (before.hasUndoNotice != after.hasUndoNotice) return Motion::row.animation(after.hasUndoNotice, reduced);
    if (before.actionNotice != after.actionNotice) {
        return Motion::row.animation(after.actionNotice.has_value(), reduced);
    }
    if (before.failureTitle != after.failureTitle) {
        return Motion::row.animation(after.failureTitle.has_value(), reduced);
    }
    return std::nullopt;
}

std::optional<Transition> TriageBarLook::transition(TriageBarChild child, bool reduced) {
    if (child == TriageBarChild::selectionBar || child == TriageBarChild::todoSelectionBar) return std::nullopt;
    return Motion::riseTransition(reduced);
}

}  // namespace velmo
