// The answers of triage that stay on screen: the undo notice until its deadline, the redo offer
// after an undo, and the bars floating over the list's bottom.
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/triage/triage_wording.hpp"

namespace velmo {

std::string InboxModel::noticeTitle(const ThreadActionReceipt& receipt) const {
    return TriageWording::noticeTitle(receipt, locale, spaceNames);
}

void InboxModel::clearUndoNotice() {
    if (!undoNotice.get()) return;
    undoNotice.set(std::nullopt);
    if (undoExpiry) undoExpiry->cancel();
}

bool InboxModel::hasActionTargets() const { return openThread.get() || !triageRows().empty(); }

int InboxModel::floatingBarCount() const {
    const auto& todoList = todos.get();
    int bars = 0;
    if (failureTitle()) ++bars;
    if (todoList && !todoList->failedIDs().empty()) ++bars;
    if (canUndoAction() || actionNotice.get()) ++bars;
    if (hasActionTargets() && (!todoList || !todoList->place())) ++bars;
    return bars;
}

}  // namespace velmo
