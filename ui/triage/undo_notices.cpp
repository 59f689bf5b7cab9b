// The answers of triage that stay on screen: the undo notice until its deadline, the short action
// notice, undo and the redo offer after it, and the bars floating over the list's bottom.
#include <asio/this_coro.hpp>

#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/sources/feedback.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/triage/triage_wording.hpp"
#include "ui/values/thread_actions.hpp"

namespace velmo {
namespace {

constexpr std::string_view kUndoTooLate = "That can’t be undone any more.";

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

asio::awaitable<void> undoReceipt(std::weak_ptr<InboxModel> weak, std::shared_ptr<ThreadActions> actions,
                                  ThreadActionReceipt receipt, FeedbackInput input) {
    const bool undone = co_await actions->undo(receipt);
    auto model = weak.lock();
    if (!model) co_return;
    if (!undone) {
        // The expected arrival will not come.
        model->pendingChange.reset();
        model->showActionNotice(std::string(kUndoTooLate));
        co_return;
    }
    model->redoable.set(RedoableAction{receipt.action, receipt.threads});
    if (model->feedback) model->feedback->play(FeedbackMoment::undo, input);
    if (model->announce) model->announce("Undone");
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

void InboxModel::undo() {
    const auto notice = undoNotice.get();
    if (!notice || !actions) return;
    clearUndoNotice();
    // The rows come back where they were once the snapshot with the restored threads arrives.
    if (!notice->departedRows.empty()) {
        const auto& threads = notice->receipt.threads;
        pendingChange = PendingListChange{
            PendingListChange::Arrival{notice->departedRows, {threads.begin(), threads.end()}, notice->receipt.action},
            false};
    }
    const FeedbackInput input = feedback ? feedback->currentInput() : FeedbackInput::programmatic;
    Task::spawn(main_, [weak = weak_from_this(), held = actions, receipt = notice->receipt, input] {
        return undoReceipt(weak, held, receipt, input);
    });
}

void InboxModel::redo() {
    const auto kept = redoable.get();
    if (!kept || !actions) return;
    redoable.set(std::nullopt);
    const RowSet rows = triageRows();
    std::unordered_set<ThreadID> shown;
    for (const auto row : rows) {
        if (auto thread = layout->thread(row)) shown.insert(std::move(thread->id));
    }
    const std::unordered_set<ThreadID> wanted(kept->threads.begin(), kept->threads.end());
    if (!rows.empty() && shown == wanted && !searchExcludesTriage()) {
        triage(kept->action, rows);
    } else if (!kept->threads.empty()) {
        performAction(kept->action, kept->threads, true);
    }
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
