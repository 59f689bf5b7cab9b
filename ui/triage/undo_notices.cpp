// The answers of triage that stay on screen: the undo notice until its deadline, the short action
// notice, undo and the redo offer after it, and the bars floating over the list's bottom.
#include <asio/this_coro.hpp>

#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/triage/triage_wording.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

constexpr std::string_view kUndoTooLate = "That can’t be undone any more.";

// Ends the notice of this receipt at its deadline; a newer notice is left alone.
asio::awaitable<void> expireUndoNotice(std::weak_ptr<TriageModel> weak, TriageHost::WaitForAction wait,
                                       std::string receiptID, TriageModel::Date deadline) {
    co_await wait(deadline);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    auto model = weak.lock();
    if (!model) co_return;
    if (const auto& shown = model->undoNotice.get(); shown && shown->receipt.id == receiptID) {
        model->undoNotice.set(std::nullopt);
    }
}

asio::awaitable<void> expireActionNotice(std::weak_ptr<TriageModel> weak, TriageHost::Wait wait) {
    co_await wait(TriageModel::kActionNoticeDuration);
    // A wait cut short by its cancellation clears nothing.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    if (auto model = weak.lock()) model->actionNotice.set(std::nullopt);
}

asio::awaitable<void> undoReceipt(std::weak_ptr<TriageModel> weak, std::shared_ptr<ThreadActions> actions,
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
    model->play(FeedbackMoment::undo, input);
    model->say("Undone");
}

}  // namespace

void TriageModel::showUndoNotice(const ThreadActionReceipt& receipt) {
    UndoNotice notice{receipt, noticeTitle(receipt), inbox_.actionClock(), lastDeparture.value_or(RowSet{})};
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
    if (inbox_.announce) inbox_.announce(title);
    if (undoExpiry) undoExpiry->cancel();
    undoExpiry = Task::spawn(inbox_.mainExecutor, [weak = weakSelf(), wait = inbox_.waitForAction, id = receipt.id,
                                     deadline = receipt.undoableUntil] {
        return expireUndoNotice(weak, wait, id, deadline);
    });
}

void TriageModel::showActionNotice(const std::string& message) {
    actionNotice.set(message);
    if (inbox_.announce) inbox_.announce(message);
    if (noticeExpiry) noticeExpiry->cancel();
    noticeExpiry =
        Task::spawn(inbox_.mainExecutor,
                    [weak = weakSelf(), wait = inbox_.noticeWait] { return expireActionNotice(weak, wait); });
}

std::string TriageModel::noticeTitle(const ThreadActionReceipt& receipt) const {
    if (madeSpaceNames.empty()) return TriageWording::noticeTitle(receipt, inbox_.locale, inbox_.spaceNames);
    // The sidebar's names first: a space renamed since it was made goes by its new name.
    TriageWording::SpaceNames names = inbox_.spaceNames;
    names.insert(madeSpaceNames.begin(), madeSpaceNames.end());
    return TriageWording::noticeTitle(receipt, inbox_.locale, names);
}

void TriageModel::clearUndoNotice() {
    if (!undoNotice.get()) return;
    undoNotice.set(std::nullopt);
    if (undoExpiry) undoExpiry->cancel();
}

void TriageModel::undo() {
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
    const FeedbackInput input = inbox_.feedback ? inbox_.feedback->currentInput() : FeedbackInput::programmatic;
    Task::spawn(inbox_.mainExecutor, [weak = weakSelf(), held = actions, receipt = notice->receipt, input] {
        return undoReceipt(weak, held, receipt, input);
    });
}

void TriageModel::redo() {
    const auto kept = redoable.get();
    if (!kept || !actions) return;
    redoable.set(std::nullopt);
    const RowSet rows = triageRows();
    std::unordered_set<ThreadID> shown;
    for (const auto row : rows) {
        if (auto thread = inbox_.layout->thread(row)) shown.insert(std::move(thread->id));
    }
    const std::unordered_set<ThreadID> wanted(kept->threads.begin(), kept->threads.end());
    if (!rows.empty() && shown == wanted && !searchExcludesTriage()) {
        triage(kept->action, rows);
    } else if (!kept->threads.empty()) {
        performAction(kept->action, kept->threads, true);
    }
}

bool TriageModel::hasActionTargets() const { return inbox_.openThread.get() || !triageRows().empty(); }

int TriageModel::floatingBarCount() const {
    const auto& todoList = inbox_.todos.get();
    int bars = 0;
    if (failureTitle()) ++bars;
    if (todoList && !todoList->failedIDs->empty()) ++bars;
    if (canUndoAction() || actionNotice.get()) ++bars;
    if (hasActionTargets() && !showsTodoPlace()) ++bars;
    return bars;
}

}  // namespace velmo
