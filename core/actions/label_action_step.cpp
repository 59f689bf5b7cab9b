/*
 * Carries a claimed label row to the mail provider and keeps its progress in the row itself. A
 * merge is first turned into a list of changes per thread, a relabel brings its own list, and both
 * go through one batch loop; a rename or a delete is a single call. The loop depends on the
 * payload's done count, which is stored after the provider has answered a batch and before the
 * next one starts. The row is completed only when nothing threw, so an error leaves the last saved
 * count for the next try or for forgetCarriedThreads.
 */
#include "core/actions/label_action_step.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "core/actions/action_failure_reason.hpp"
#include "core/actions/action_queue.hpp"
#include "core/actions/label_action_payload.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/pending_action.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The progress write: a label row that still exists takes the payload; its state, attempts and
// not_before stay as they are.
asio::awaitable<void> labelStepWriteProgress(Store& store, const std::string& actionID,
                                             const LabelActionPayload& payload) {
    // The payload is encoded before the write is awaited, so the work owns its text and holds no
    // reference to the caller's payload.
    auto work = [actionID, column = encodeLabelActionPayloadColumn(payload)](Connection& db) {
        // The row is read again inside the write instead of being rebuilt from the claimed copy;
        // otherwise the update could put back older values of its other columns.
        std::optional<PendingAction> row = MailRecords::fetchByKey<PendingAction>(db, {actionID});
        if (!row || row->kind != ActionKind::label) return;
        row->payload = column;
        MailRecords::update(db, *row);
    };
    co_await store.write(std::move(work));
}

// How many of `count` entries the payload records as done, within [0, count].
std::size_t labelStepDone(const LabelActionPayload& payload, std::size_t count) {
    // A negative count is raised to 0 before the cast, because -1 as a size_t would be huge and
    // would mark every entry as done. With 50 entries, a stored 70 gives 50 and no stored value
    // gives 0.
    const std::int64_t done = std::max<std::int64_t>(payload.done.value_or(0), 0);
    return std::min(static_cast<std::size_t>(done), count);
}

}  // namespace

LabelActionStep::LabelActionStep(Store store, std::shared_ptr<MailActionProvider> provider)
    : store_(std::move(store)), provider_(std::move(provider)) {}

// The coroutine takes copies: the step object lives in a std::function the queue may outlive a
// call of.
asio::awaitable<void> LabelActionStep::operator()(ActionQueue& queue, PendingAction claimed) const {
    return perform(store_, provider_, queue, std::move(claimed));
}

asio::awaitable<void> LabelActionStep::perform(Store store, std::shared_ptr<MailActionProvider> provider,
                                               ActionQueue& queue, PendingAction claimed) {
    std::optional<LabelActionPayload> payload = labelPayload(claimed);
    if (!payload) {
        // The same stored text would fail to decode on each new try, so the row is failed here
        // instead of throwing to the queue.
        co_await queue.failLabelAction(claimed.id, ActionFailureReason::refused);
        co_return;
    }
    if (const auto* merge = std::get_if<LabelChange::Merge>(&payload->change.value)) {
        const std::string from = merge->from;
        const std::string into = merge->into;
        // The lookup must not be repeated once batches have gone out: threads already moved no
        // longer carry the merged label, so a new list would be shorter and done would point at
        // the wrong entries.
        if (!payload->resolved) {
            std::vector<std::string> fromOnly{from};
            std::vector<std::string> fromAndInto{from, into};
            const std::vector<std::string> moving = co_await provider->threadIDs(std::move(fromOnly));
            const std::vector<std::string> carrying = co_await provider->threadIDs(std::move(fromAndInto));
            const std::set<std::string> carriedInto(carrying.begin(), carrying.end());
            std::vector<ThreadLabelChange> forward;
            std::vector<ThreadLabelChange> back;
            forward.reserve(moving.size());
            back.reserve(moving.size());
            for (const std::string& threadID : moving) {
                forward.push_back(ThreadLabelChange{.threadID = threadID, .add = {into}, .remove = {from}});
                // A thread that carried both labels before keeps the receiving one on the way back.
                back.push_back(ThreadLabelChange{
                    .threadID = threadID,
                    .add = {from},
                    .remove = carriedInto.contains(threadID) ? std::vector<std::string>{} : std::vector{into}});
            }
            payload->resolved = std::move(forward);
            payload->undo = LabelChange{LabelChange::Relabel{std::move(back)}};
            payload->done = 0;
            // The list, its undo and a zero count are stored together before the first batch, so a
            // try cut short in that batch finds this same list again.
            co_await labelStepWriteProgress(store, claimed.id, *payload);
        }
        // A copy is needed: the payload still holds the list when it is encoded after each batch,
        // and moving it out would store an empty one.
        std::vector<ThreadLabelChange> resolved = *payload->resolved;
        co_await saveLabelProgress(store, provider, std::move(resolved), *payload, claimed.id);
    } else if (const auto* relabel = std::get_if<LabelChange::Relabel>(&payload->change.value)) {
        std::vector<ThreadLabelChange> threads = relabel->threads;
        co_await saveLabelProgress(store, provider, std::move(threads), *payload, claimed.id);
    } else {
        // No progress is kept for these changes, so a retry repeats the whole call.
        co_await provider->applyLabelChange(payload->change);
    }
    co_await queue.complete(claimed.id);
}

asio::awaitable<void> LabelActionStep::saveLabelProgress(Store store, std::shared_ptr<MailActionProvider> provider,
                                                         std::vector<ThreadLabelChange> changes,
                                                         LabelActionPayload& payload, std::string actionID) {
    const std::size_t count = changes.size();
    std::size_t start = labelStepDone(payload, count);
    while (start < count) {
        // For 120 threads the ranges are 0 to 50, 50 to 100 and 100 to 120, with the end excluded.
        const std::size_t end = std::min(start + batchSize, count);
        LabelChange batch{LabelChange::Relabel{std::vector<ThreadLabelChange>(
            changes.begin() + static_cast<std::ptrdiff_t>(start), changes.begin() + static_cast<std::ptrdiff_t>(end))}};
        // The call comes before the progress write. A stop between the two sends the batch again
        // with the same labels; the opposite order would skip threads that never moved.
        co_await provider->applyLabelChange(std::move(batch));
        payload.done = static_cast<std::int64_t>(end);
        co_await labelStepWriteProgress(store, actionID, payload);
        start = end;
    }
}

std::vector<std::string> LabelActionStep::forgetCarriedThreads(Connection& db, std::string_view accountID,
                                                               const LabelActionPayload& payload) {
    const std::vector<ThreadLabelChange>* carried = nullptr;
    if (std::holds_alternative<LabelChange::Merge>(payload.change.value) && payload.resolved) {
        carried = &*payload.resolved;
    } else if (const auto* relabel = std::get_if<LabelChange::Relabel>(&payload.change.value)) {
        carried = &relabel->threads;
    }
    // Nothing is counted for a rename, a delete or a merge that has not been resolved yet.
    if (carried == nullptr) return {};
    std::vector<std::string> threadIDs;
    const std::size_t done = labelStepDone(payload, carried->size());
    threadIDs.reserve(done);
    for (std::size_t i = 0; i < done; ++i) threadIDs.push_back((*carried)[i].threadID);
    MailThread::forgetHistoryIDs(db, accountID, threadIDs);
    return threadIDs;
}

}  // namespace velmo
