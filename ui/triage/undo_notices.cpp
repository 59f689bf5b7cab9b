// The answers of triage that stay on screen: the undo notice until its deadline, the short action
// notice, the redo offer after an undo, and the bars floating over the list's bottom.
#include <asio/this_coro.hpp>

#include <utility>

#include "platform/async/cancellation.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/triage/triage_wording.hpp"

namespace velmo {
namespace {

// Ends the notice of this receipt at its deadline; a newer notice is left alone.
asio::awaitable<void> expireUndoNotice(std::weak_ptr<InboxModel> weak, InboxModel::WaitForAction wait,
                                       std::string receiptID, InboxModel::Date deadline) {
    co_await wait(deadline);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    auto model = weak.lock();
    if (!model) co_return;
    if (const auto& shown = model->undoNotice.get(); shown && shown->receipt.id == receiptID) {
        model->undoNotice.set(std::nullopt);
    }
}

asio::awaitable<void> expireActionNotice(std::weak_ptr<InboxModel> weak, InboxModel::Wait wait) {
    co_await wait(InboxModel::kActionNoticeDuration);
    // A wait cut short by its cancellation clears nothing.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    if (auto model = weak.lock()) model->actionNotice.set(std::nullopt);
}

}  // namespace

void InboxModel::showUndoNotice(const ThreadActionReceipt& receipt) {
    UndoNotice notice{receipt, noticeTitle(receipt), actionClock(), lastDeparture.value_or(RowSet{})};
    // Shown before its rows left: the departure hands them over when it settles.
    if (!lastDeparture && pendingChange) {
        noticeAwaitingDeparture = receipt.id;
    } else {
        noticeAwaitingDeparture.reset();
    }
    lastDeparture.reset();
    actionNotice.set(std::nullopt);
    const std::string title = notice.title;
    undoNotice.set(std::move(notice));
    if (announce) announce(title);
    if (undoExpiry) undoExpiry->cancel();
    undoExpiry = Task::spawn(main_, [weak = weak_from_this(), wait = waitForAction, id = receipt.id,
                                     deadline = receipt.undoableUntil] {
        return expireUndoNotice(weak, wait, id, deadline);
    });
}

void InboxModel::showActionNotice(const std::string& message) {
    actionNotice.set(message);
    if (announce) announce(message);
    if (noticeExpiry) noticeExpiry->cancel();
    noticeExpiry =
        Task::spawn(main_, [weak = weak_from_this(), wait = noticeWait] { return expireActionNotice(weak, wait); });
}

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
