/*
 * Maps a control state, a linked mail or a step to display values by pure functions that hold no
 * state. Key caps come from the keys passed in, except the fixed ones for done and delete.
 */
#include "ui/todos/todo_pane_look.hpp"

namespace velmo {

PaneChipLook PaneChipLook::of(const ControlState& state, bool isQuiet) noexcept {
    const bool active = state.isHighlighted();
    PaneChipLook look;
    // isQuiet is tested before active, so a hovered quiet chip gets tertiary text while its fill
    // still follows the state.
    look.textColor = isQuiet ? ColorToken::textTertiary : active ? ColorToken::textPrimary : ColorToken::textSecondary;
    look.fill = state.fill();
    return look;
}

TodoPaneMailLook TodoPaneMailLook::of(const TodoPaneMail& mail, const TodoKeys& keys) {
    TodoPaneMailLook look;
    look.sender = mail.sender.value_or("Mail");
    look.subject = mail.subject.empty() ? "(no subject)" : mail.subject;
    // An empty line leaves firstLine unset, so "no line" has one form and equality stays simple.
    if (!mail.firstLine.empty()) look.firstLine = mail.firstLine;
    look.key = keys.expandThread;
    // The stored subject, even when empty: a spoken "(no subject)" would read as the subject.
    look.accessibilityLabel = "Mail from " + mail.sender.value_or("unknown") + ", " + mail.subject;
    return look;
}

std::vector<StepMenuEntry> StepMenuEntry::of(const Todo& step, const TodoKeys& keys) {
    const std::string doneKey(kDoneKey);
    // The parentheses matter: + binds tighter than ?:, so without them "Open again" would lose its
    // key.
    return {{(step.completedAt ? "Open again  " : "Done  ") + doneKey, Action::toggleDone},
            {"Move up  " + keys.stepUp, Action::moveUp},
            {"Move down  " + keys.stepDown, Action::moveDown},
            {"Delete step  Delete", Action::remove, true}};
}

std::string StepDragPreviewLook::text(const std::string& title) { return title.empty() ? "Step" : title; }

}  // namespace velmo
