#include "core/actions/thread_action_undo.hpp"

#include <optional>
#include <variant>

#include "core/actions/action_error.hpp"
#include "core/actions/action_labels.hpp"
#include "core/actions/action_payload.hpp"
#include "core/actions/action_receipt.hpp"
#include "core/actions/local_action_write.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/snooze_record.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo::ThreadActionUndo {
namespace {

constexpr std::string_view kUndoDismissFailed = R"sql(
DELETE FROM pending_action WHERE state = 'failed' AND id IN (SELECT value FROM json_each(:ids))
)sql";

// Whether the row may already have reached Gmail, so that only a reverse action takes it back.
bool undoNeedsReverseAction(const std::optional<PendingAction>& row) {
    if (!row) return true;  // purged after it was done
    switch (row->state) {
    case ActionState::queued:
        return row->attempts > 0;
    case ActionState::running:
    case ActionState::done:
        return true;
    case ActionState::failed:
        return false;
    }
    return false;
}

// Withdraws a row: the thread gets its inverse back unless the queue already rolled it back.
void undoWithdraw(Connection& db, const PendingAction& row, const ActionReceipt& receipt,
                  const ActionReceipt::Entry& entry, const ActionLabels& labels) {
    MailRecords::deleteByKey<PendingAction>(db, {row.id});
    if (row.state != ActionState::queued || row.attempts > 0) return;
    const std::optional<ThreadPatch> applied =
        entry.inverse.apply(db, entry.target.accountID, entry.target.threadID, labels);
    // Snoozing again puts back a snooze row without the labels its wake gives back; an undone
    // unsnooze still knows them, so the thread wakes into the inbox it left.
    const bool resnoozed = applied && applied->wake &&
                           std::holds_alternative<ThreadPatch::Wake::Never>(applied->wake->value);
    if (resnoozed && std::holds_alternative<MailAction::Unsnooze>(receipt.action.value) && entry.inboxLabelIDs) {
        std::optional<SnoozeRecord> snooze = SnoozeRecord::fetch(db, entry.target.accountID, entry.target.threadID);
        if (snooze) {
            snooze->restoreLabelIDs = entry.inboxLabelIDs;
            MailRecords::update(db, *snooze);
        }
    }
}

}  // namespace

std::set<std::string> undoReceipt(Connection& db, const ActionReceipt& receipt, const ActionLabels& labels,
                                  Timestamp now, std::chrono::nanoseconds undoWindow) {
    if (receipt.undoableUntil < now) throw ActionError::undoExpired();
    std::set<std::string> accounts;
    for (auto it = receipt.entries.rbegin(); it != receipt.entries.rend(); ++it) {
        const ActionReceipt::Entry& entry = *it;
        const std::optional<PendingAction> row = MailRecords::fetchByKey<PendingAction>(db, {entry.actionID});
        const bool reverse = undoNeedsReverseAction(row);
        if (row && row->state != ActionState::running && row->state != ActionState::done) {
            undoWithdraw(db, *row, receipt, entry, labels);
        }
        // An unsubscribe has no reverse action.
        if (!reverse || !entry.undo) continue;
        (void)LocalActionWrite::writeAction(db, *entry.undo, {entry.target}, labels, now, undoWindow, randomUUID(),
                                            entry.inboxLabelIDs);
        accounts.insert(entry.target.accountID);
    }
    return accounts;
}

std::set<std::string> requeueFailed(Connection& db, const std::vector<std::string>& actionIDs,
                                    const ActionLabels& labels, Timestamp now) {
    std::set<std::string> accounts;
    for (const std::string& id : actionIDs) {
        std::optional<PendingAction> row = MailRecords::fetchByKey<PendingAction>(db, {id});
        if (!row || row->state != ActionState::failed || !row->threadID) continue;
        if (row->kind == ActionKind::send || row->kind == ActionKind::label) continue;
        std::optional<ActionPayload> payload = actionPayload(*row);
        if (!payload) continue;

        // A thread that is gone keeps the inverse it had.
        if (std::optional<ThreadPatch> inverse = payload->forward.apply(db, row->accountID, *row->threadID, labels)) {
            payload->inverse = std::move(*inverse);
        }
        payload->failure.reset();
        row->payload = encodeActionPayloadColumn(*payload);
        row->createdAt = now;  // to the end of its thread's line
        row->notBefore.reset();
        row->attempts = 0;
        row->state = ActionState::queued;
        MailRecords::update(db, *row);
        accounts.insert(row->accountID);
    }
    return accounts;
}

std::int64_t dismissFailed(Connection& db, const std::vector<std::string>& actionIDs) {
    db.execute(kUndoDismissFailed, {{":ids", encodeStringListColumn(actionIDs)}});
    return db.changes();
}

}  // namespace velmo::ThreadActionUndo
