#include "ui/trays/triage_bar_look.hpp"

#include <algorithm>

#include "ui/inbox/inbox_model.hpp"

namespace velmo {

TriageBarState TriageBarState::of(const InboxModel& model) {
    return {.canTriage = model.triageModel.canTriage(),
            .showsTodos = model.showsTodos(),
            .hasUndoNotice = model.triageModel.undoNotice.get().has_value(),
            .actionNotice = model.triageModel.actionNotice.get(),
            .failureTitle = model.triageModel.failureTitle()};
}

TriageBarLook TriageBarLook::of(const TriageBarState& state) {
    TriageBarLook look;
    if (state.failureTitle) look.children.push_back(TriageBarChild::failurePill);
    // An action notice waits behind an undo offer.
    if (state.hasUndoNotice) {
        look.children.push_back(TriageBarChild::undoPill);
    } else if (state.actionNotice) {
        look.children.push_back(TriageBarChild::noticePill);
    }
    // Inside a to-do place the thread list's selection has no bar, though rows may stay selected.
    if (state.canTriage && !state.showsTodos) look.children.push_back(TriageBarChild::selectionBar);
    look.isActive = state.canTriage || state.hasUndoNotice || state.actionNotice || state.failureTitle;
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
    if (child == TriageBarChild::selectionBar) return std::nullopt;
    return Motion::riseTransition(reduced);
}

}  // namespace velmo
