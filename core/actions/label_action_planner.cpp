/*
 * Plans label renames, merges and deletes: each request is checked against the local database,
 * turned into a payload, applied locally at once and left as a queued row for Gmail. The three
 * planners share plannerQueueStep(), which records how to roll the local change back, and return a
 * receipt that undo() later takes. Undo either withdraws a step that was never tried or queues a
 * compensating one. The remaining functions list and dismiss failed rows and summarize the open
 * ones. No transaction is opened here, so keeping the several writes of a call together is up to
 * the caller.
 */
#include "core/actions/label_action_planner.hpp"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/actions/action_error.hpp"
#include "core/actions/label_action_error.hpp"
#include "core/actions/label_action_payload.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/thread_label.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::LabelActionPlanner {
namespace {

// rowid breaks ties between actions queued in the same millisecond.
constexpr std::string_view kOpenLabelActions = R"sql(
SELECT * FROM pending_action
WHERE account_id = :accountID AND kind = 'label' AND state IN ('queued', 'running')
ORDER BY created_at, rowid
)sql";

constexpr std::string_view kPlannerFailedLabelActions = R"sql(
SELECT * FROM pending_action WHERE kind = 'label' AND state = 'failed' ORDER BY created_at, rowid
)sql";
// The kind and state are tested again beside the IDs, so an ID that belongs to a queued or running
// row deletes nothing. The IDs arrive as one JSON array, which json_each turns into rows.
constexpr std::string_view kPlannerDismissFailed = R"sql(
DELETE FROM pending_action
WHERE kind = 'label' AND state = 'failed' AND id IN (SELECT value FROM json_each(:ids))
)sql";

constexpr std::string_view kPlannerSpacesNamingLabel =
    "SELECT space_id FROM space_rule WHERE kind = 'label' AND value = :name ORDER BY space_id";
constexpr std::string_view kPlannerNameElsewhere =
    "SELECT EXISTS (SELECT 1 FROM label WHERE name = :name AND account_id <> :accountID)";
constexpr std::string_view kPlannerInboxStack =
    "SELECT stack FROM inbox_label WHERE account_id = :accountID AND label_id = :labelID";
// The label's own row is left out, so a change of case alone, such as trips to Trips, is not a
// clash. The result is the other label's name as stored, which goes into the error.
constexpr std::string_view kPlannerNameTaken =
    "SELECT name FROM label WHERE account_id = :accountID AND id <> :labelID AND lowercased(name) = lowercased(:name)";
constexpr std::string_view kPlannerLabelThreads =
    "SELECT thread_id FROM thread_label WHERE account_id = :accountID AND label_id = :labelID ORDER BY thread_id";
constexpr std::string_view kPlannerThreadMessages =
    "SELECT id FROM message WHERE account_id = :accountID AND thread_id = :threadID";
constexpr std::string_view kPlannerLabelUses =
    "SELECT COUNT(*) FROM thread_label WHERE account_id = :accountID AND label_id = :labelID";

// Whole milliseconds of the window, truncated.
Timestamp plannerWindowEnd(Timestamp now, std::chrono::nanoseconds window) {
    // For example, a window of 2,500.9 ms starting at 10,000 ends at 12,500.
    return Timestamp{now.milliseconds + std::chrono::duration_cast<std::chrono::milliseconds>(window).count()};
}

// Canonically equivalent texts are the same name; case matters.
bool plannerSameText(std::string_view a, std::string_view b) { return composed(a) == composed(b); }

// Inserts the step's row, applies its forward patch and stores the inverse that application
// returned, so that a final refusal by Gmail can roll back exactly what changed here.
LabelReceipt::Entry plannerQueueStep(Connection& db, std::string_view accountID, LabelActionPayload payload,
                                     const SystemLabels& systemLabels, Timestamp now,
                                     std::optional<Timestamp> notBefore) {
    PendingAction row{.id = randomUpperCaseUUID(),
                      .accountID = std::string(accountID),
                      .kind = ActionKind::label,
                      .payload = encodeLabelActionPayloadColumn(payload),
                      .createdAt = now,
                      .notBefore = notBefore,
                      .attempts = 0,
                      .state = ActionState::queued};
    // A step waits only for the undo time, which runs on the monotonic clock.
    if (notBefore) row.waitMs = notBefore->milliseconds - now.milliseconds;
    // The inverse is known only after the patch has been applied, so the row is written twice:
    // first with the inverse the caller left empty, then with the real one. Without the update,
    // the stored payload could not roll the local change back.
    MailRecords::insert(db, row);
    payload.inverse = payload.forward.apply(db, accountID, systemLabels);
    row.payload = encodeLabelActionPayloadColumn(payload);
    MailRecords::update(db, row);
    return LabelReceipt::Entry{.actionID = row.id,
                               .accountID = std::string(accountID),
                               .inverse = std::move(payload.inverse),
                               .undo = std::move(payload.undo)};
}

}  // namespace

// A label that is absent, is not a user label or has a role gives the same error, so callers past
// this point hold a plain user label.
MailLabel userLabel(Connection& db, std::string_view accountID, std::string_view labelID) {
    std::optional<MailLabel> label = MailLabel::fetchOne(db, accountID, labelID);
    if (!label || label->type != LabelType::user || label->role) throw LabelActionError::labelMissing();
    return std::move(*label);
}

// Plans one change for each space whose rules name the old label. Rules match by name across
// accounts, so the old name is removed only if no other account has a label so called. Renaming
// Trips to Travel gives {remove Trips, add Travel}, but just {add Travel} while another account
// still has Trips. No matching space gives an empty list.
std::vector<RuleChange> ruleChanges(Connection& db, std::string_view accountID, std::string_view oldName,
                                    std::string_view newName) {
    const std::vector<std::string> spaceIDs =
        db.fetchAll(kPlannerSpacesNamingLabel, {{":name", oldName}}, [](const Row& row) { return row.text(0); });
    if (spaceIDs.empty()) return {};
    const bool heldElsewhere =
        db.fetchInt64(kPlannerNameElsewhere, {{":name", oldName}, {":accountID", accountID}}).value_or(0) != 0;
    std::vector<RuleChange> changes;
    changes.reserve(spaceIDs.size());
    for (const std::string& spaceID : spaceIDs) {
        changes.push_back(RuleChange{.spaceID = spaceID,
                                     .remove = heldElsewhere ? std::nullopt : std::optional<std::string>(oldName),
                                     .add = std::string(newName)});
    }
    return changes;
}

// Absent when the label has no row in inbox_label, which merge() reads as having no stack to pass
// on or to protect.
std::optional<Stack> inboxStack(Connection& db, std::string_view accountID, std::string_view labelID) {
    const std::optional<std::string> raw =
        db.fetchText(kPlannerInboxStack, {{":accountID", accountID}, {":labelID", labelID}});
    if (!raw) return std::nullopt;
    return fromRaw<Stack>(*raw);
}

LabelReceipt rename(Connection& db, std::string_view accountID, std::string_view labelID, std::string_view name,
                    const SystemLabels& systemLabels, Timestamp now, std::chrono::nanoseconds undoWindow) {
    const MailLabel label = userLabel(db, accountID, labelID);
    const std::string newName(trimWhitespaceAndNewlines(name));
    if (newName.empty()) throw LabelActionError::emptyName();
    // Names that differ only in how accents are composed count as unchanged, while a change of
    // case goes through.
    if (plannerSameText(newName, label.name)) throw LabelActionError::sameName();
    // Spaces/Work is refused because of its prefix, while Spaces alone is not.
    if (plannerSameText(newName, "Snoozed") || composed(newName).starts_with("Spaces/")) {
        throw LabelActionError::reservedName();
    }
    if (std::optional<std::string> taken = db.fetchText(
            kPlannerNameTaken, {{":accountID", accountID}, {":labelID", labelID}, {":name", newName}})) {
        throw LabelActionError::nameTaken(std::move(*taken));
    }

    // The rule changes are looked up before the patch is applied, while the space rules still hold
    // the old name. The undo is a rename back to that name.
    LabelActionPayload payload{
        .kind = LabelActionKind::rename,
        .change = LabelChange{LabelChange::Rename{std::string(labelID), newName}},
        .forward = LabelPatch{.names = {{std::string(labelID), newName}},
                              .rules = ruleChanges(db, accountID, label.name, newName)},
        .undo = LabelChange{LabelChange::Rename{std::string(labelID), label.name}},
        .group = randomUpperCaseUUID(),
        .labelName = label.name,
        .labelIDs = {std::string(labelID)},
    };
    // The receipt copies the group as its ID, so it has to be built before the payload is moved
    // into the queue step.
    LabelReceipt receipt{.id = payload.group,
                         .kind = LabelActionKind::rename,
                         .accountID = std::string(accountID),
                         .labelID = std::string(labelID),
                         .title = "Renamed to " + newName,
                         .undoableUntil = plannerWindowEnd(now, undoWindow)};
    // No start time is set, so the rename does not wait for the undo window; a later undo may have
    // to rename back in Gmail.
    receipt.entries.push_back(plannerQueueStep(db, accountID, std::move(payload), systemLabels, now, std::nullopt));
    return receipt;
}

// Moves every thread of one label to another and can delete the emptied label afterwards. A label
// without threads still gets its row, because its inbox entry and space rules may have to move.
LabelReceipt merge(Connection& db, std::string_view accountID, std::string_view from, std::string_view into,
                   bool deleteAfter, const SystemLabels& systemLabels, Timestamp now,
                   std::chrono::nanoseconds undoWindow) {
    if (from == into) throw LabelActionError::sameLabel();
    const MailLabel merged = userLabel(db, accountID, from);
    const MailLabel receiving = userLabel(db, accountID, into);
    const std::string fromID(from);
    const std::string intoID(into);

    const std::vector<std::string> threadIDs = db.fetchAll(
        kPlannerLabelThreads, {{":accountID", accountID}, {":labelID", from}}, [](const Row& row) { return row.text(0); });
    LabelPatch forward;
    std::vector<ThreadLabelChange> undoThreads;
    for (const std::string& threadID : threadIDs) {
        const std::vector<std::string> labels = ThreadLabel::labelIDs(db, accountID, threadID);
        // The undo must not take away a label the thread had before the merge. A thread with only
        // Label_1, merged into Label_2, gains Label_2 and loses Label_1, and the undo swaps them
        // back. A thread with both only loses Label_1, and its undo only adds Label_1 again.
        const bool carriesInto = std::find(labels.begin(), labels.end(), intoID) != labels.end();
        forward.threads.push_back(ThreadLabelChange{
            .threadID = threadID, .add = carriesInto ? std::vector<std::string>{} : std::vector{intoID}, .remove = {fromID}});
        undoThreads.push_back(ThreadLabelChange{
            .threadID = threadID, .add = {fromID}, .remove = carriesInto ? std::vector<std::string>{} : std::vector{intoID}});
        db.forEachRow(kPlannerThreadMessages, {{":accountID", accountID}, {":threadID", threadID}},
                      [&](const Row& row) {
                          forward.messages.push_back(
                              MessageLabelChange{.messageID = row.text(0), .add = {intoID}, .remove = {fromID}});
                      });
    }
    // The merged label's inbox entry is cleared, and its stack passes on only if the receiving
    // label has none. With fyi merged into a label set to low, low stays.
    if (const std::optional<Stack> stack = inboxStack(db, accountID, from)) {
        forward.inbox.push_back(InboxChoice{.labelID = fromID});
        if (!inboxStack(db, accountID, into)) forward.inbox.push_back(InboxChoice{.labelID = intoID, .stack = stack});
    }
    forward.rules = ruleChanges(db, accountID, merged.name, receiving.name);

    const std::string group = randomUpperCaseUUID();
    LabelReceipt receipt{.id = group,
                         .kind = LabelActionKind::merge,
                         .accountID = std::string(accountID),
                         .labelID = fromID,
                         .title = "Merged into " + receiving.name,
                         .undoableUntil = plannerWindowEnd(now, undoWindow)};
    LabelActionPayload payload{.kind = LabelActionKind::merge,
                               .change = LabelChange{LabelChange::Merge{fromID, intoID}},
                               .forward = std::move(forward),
                               .undo = LabelChange{LabelChange::Relabel{std::move(undoThreads)}},
                               .group = group,
                               .labelName = merged.name,
                               .labelIDs = {fromID, intoID},
                               .threadIDs = threadIDs};
    receipt.entries.push_back(plannerQueueStep(db, accountID, std::move(payload), systemLabels, now, std::nullopt));
    // The delete is queued second, so its patch runs on the state the merge left. It takes effect
    // locally at once but is held back from Gmail until the undo window ends: a 5 s window gives a
    // wait of 5,000 ms. Both steps share the group and the receipt.
    if (deleteAfter) {
        LabelActionPayload removal{.kind = LabelActionKind::delete_,
                                   .change = LabelChange{LabelChange::Delete{fromID}},
                                   .forward = LabelPatch{.inbox = {InboxChoice{.labelID = fromID}}, .removeLabelIDs = {fromID}},
                                   .group = group,
                                   .labelName = merged.name,
                                   .labelIDs = {fromID}};
        receipt.entries.push_back(
            plannerQueueStep(db, accountID, std::move(removal), systemLabels, now, receipt.undoableUntil));
    }
    return receipt;
}

LabelReceipt deleteLabel(Connection& db, std::string_view accountID, std::string_view labelID,
                         const SystemLabels& systemLabels, Timestamp now, std::chrono::nanoseconds undoWindow) {
    const MailLabel label = userLabel(db, accountID, labelID);
    const std::string group = randomUpperCaseUUID();
    // A label that any thread still carries locally is refused, so no thread loses a label through
    // this path.
    if (db.fetchInt64(kPlannerLabelUses, {{":accountID", accountID}, {":labelID", labelID}}).value_or(0) != 0) {
        throw LabelActionError::notEmpty();
    }
    const std::string id(labelID);
    // There is no undo change to store. The step waits out the undo window, so undoing it normally
    // means withdrawing a row that was never tried.
    LabelActionPayload payload{.kind = LabelActionKind::delete_,
                               .change = LabelChange{LabelChange::Delete{id}},
                               .forward = LabelPatch{.inbox = {InboxChoice{.labelID = id}}, .removeLabelIDs = {id}},
                               .group = group,
                               .labelName = label.name,
                               .labelIDs = {id}};
    LabelReceipt receipt{.id = group,
                         .kind = LabelActionKind::delete_,
                         .accountID = std::string(accountID),
                         .labelID = id,
                         .title = "Deleted " + label.name,
                         .undoableUntil = plannerWindowEnd(now, undoWindow)};
    receipt.entries.push_back(
        plannerQueueStep(db, accountID, std::move(payload), systemLabels, now, receipt.undoableUntil));
    return receipt;
}

// Returns only the accounts for which a compensating action was queued; steps withdrawn locally
// add none. When a step's row is gone, the receipt's entry supplies the undo.
std::set<std::string> undo(Connection& db, const LabelReceipt& receipt, const SystemLabels& systemLabels,
                           Timestamp now) {
    // The deadline itself still counts: a receipt undoable until 10,000 can be undone at 10,000
    // but not at 10,001.
    if (receipt.undoableUntil < now) throw ActionError::undoExpired();
    std::set<std::string> accounts;
    // Steps are undone last first, so a label deleted after a merge is restored before the merge's
    // inverse gives it back to its threads.
    for (auto it = receipt.entries.rbegin(); it != receipt.entries.rend(); ++it) {
        const LabelReceipt::Entry& entry = *it;
        const std::optional<PendingAction> row = MailRecords::fetchByKey<PendingAction>(db, {entry.actionID});
        // Never tried means Gmail has seen nothing, so dropping the row and applying the inverse
        // locally is enough.
        if (row && row->state == ActionState::queued && row->attempts == 0) {
            MailRecords::deleteByKey<PendingAction>(db, {row->id});
            (void)entry.inverse.apply(db, entry.accountID, systemLabels);
            continue;
        }
        // A failed step is only removed: no inverse is applied here and nothing is queued, and
        // failures() no longer lists it.
        if (row && row->state == ActionState::failed) {
            MailRecords::deleteByKey<PendingAction>(db, {row->id});
            continue;
        }
        // Waiting for a retry: the earlier try may have reached Gmail, so it is reversed there too.
        if (row && row->state == ActionState::queued) MailRecords::deleteByKey<PendingAction>(db, {row->id});

        // The row's own undo is preferred: a merge learns on its first try which threads it moves.
        const std::optional<LabelActionPayload> stored = row ? labelPayload(*row) : std::nullopt;
        std::optional<LabelChange> change;
        if (stored && stored->undo) {
            change = stored->undo;
        } else if (entry.undo) {
            change = entry.undo;
        } else {
            continue;
        }
        // The compensation is a step like any other, with the roles swapped: the old inverse is
        // its forward patch, and the original change is its undo. For a rename from Trips to
        // Travel, it renames to Trips and keeps the rename to Travel as its undo. Without a
        // readable row, the kind and label come from the receipt and the name stays empty.
        LabelActionPayload compensation{.kind = stored ? stored->kind : receipt.kind,
                                        .change = std::move(*change),
                                        .forward = entry.inverse,
                                        .undo = stored ? std::optional<LabelChange>(stored->change) : std::nullopt,
                                        .group = randomUpperCaseUUID(),
                                        .labelName = stored ? stored->labelName : std::string(),
                                        .labelIDs = stored ? stored->labelIDs : std::vector<std::string>{receipt.labelID},
                                        .threadIDs = stored ? stored->threadIDs : std::nullopt};
        (void)plannerQueueStep(db, entry.accountID, std::move(compensation), systemLabels, now, std::nullopt);
        accounts.insert(entry.accountID);
    }
    return accounts;
}

// Covers all accounts, oldest first. A row whose payload does not decode is skipped, and one
// without a stored reason is reported as refused.
std::vector<LabelActionFailure> failures(Connection& db) {
    std::vector<LabelActionFailure> listed;
    db.forEachRow(kPlannerFailedLabelActions, {}, [&listed](const Row& row) {
        const PendingAction action = PendingAction::fromRow(row);
        std::optional<LabelActionPayload> payload = labelPayload(action);
        if (!payload) return;
        listed.push_back(LabelActionFailure{.id = action.id,
                                            .accountID = action.accountID,
                                            .kind = payload->kind,
                                            .labelName = std::move(payload->labelName),
                                            .reason = payload->failure.value_or(ActionFailureReason::refused)});
    });
    return listed;
}

void dismissFailures(Connection& db, const std::vector<std::string>& ids) {
    db.execute(kPlannerDismissFailed, {{":ids", encodeStringListColumn(ids)}});
}

// Collects the renames and deletions that queued or running rows still have to carry to Gmail.
// Rows come oldest first, so if Label_1 is renamed to Travel and then to Journeys, the result
// holds Journeys. Rows that do not decode are passed over.
PendingOverrides pendingLabelOverrides(Connection& db, std::string_view accountID) {
    PendingOverrides overrides;
    db.forEachRow(kOpenLabelActions, {{":accountID", accountID}}, [&](const Row& row) {
        const std::optional<LabelActionPayload> payload = labelPayload(PendingAction::fromRow(row));
        if (!payload) return;
        std::visit(
            [&](const auto& change) {
                using Case = std::decay_t<decltype(change)>;
                // The choice is made at compile time because only some cases have a labelID or
                // name. Merges and relabels match neither branch and add nothing.
                if constexpr (std::is_same_v<Case, LabelChange::Rename>) {
                    overrides.renames.insert_or_assign(change.labelID, change.name);
                } else if constexpr (std::is_same_v<Case, LabelChange::Delete>) {
                    overrides.deletions.insert(change.labelID);
                }
            },
            payload->change.value);
    });
    return overrides;
}

}  // namespace velmo::LabelActionPlanner
