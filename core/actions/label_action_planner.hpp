#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions/label_action_failure.hpp"
#include "core/actions/label_patch.hpp"
#include "core/actions/label_receipt.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/stack.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
struct SystemLabels;

// The store steps of label actions; each runs in the transaction its caller holds.
namespace LabelActionPlanner {

// What the account's label actions still on their way to Gmail change of its label list.
struct PendingOverrides {
    std::map<std::string, std::string> renames{};  // label id to its new name
    std::set<std::string> deletions{};              // label ids

    bool operator==(const PendingOverrides&) const = default;
};

// From the account's queued and running label actions, oldest first, so that a later rename of a
// label wins over an earlier one. Merges, relabels and payloads that do not decode add nothing.
[[nodiscard]] PendingOverrides pendingLabelOverrides(Connection& db, std::string_view accountID);

// Plan a request inside the caller's write transaction: check it against the stored labels
// (throwing LabelActionError before anything is written), queue its pending_action rows, apply
// their forward patches at once and return the receipt that can undo them until
// now + undoWindow. A delete, also the one after a merge, reaches Gmail only once that window
// has passed.
[[nodiscard]] LabelReceipt rename(Connection& db, std::string_view accountID, std::string_view labelID,
                                  std::string_view name, const SystemLabels& systemLabels, Timestamp now,
                                  std::chrono::nanoseconds undoWindow);
[[nodiscard]] LabelReceipt merge(Connection& db, std::string_view accountID, std::string_view from,
                                 std::string_view into, bool deleteAfter, const SystemLabels& systemLabels,
                                 Timestamp now, std::chrono::nanoseconds undoWindow);
// Only a label that no thread carries is deleted.
[[nodiscard]] LabelReceipt deleteLabel(Connection& db, std::string_view accountID, std::string_view labelID,
                                       const SystemLabels& systemLabels, Timestamp now,
                                       std::chrono::nanoseconds undoWindow);

// Undoes the request, its last step first (so a delete that follows a merge is undone before the
// merge): a step never tried is dropped and its local change reverted; a failed one, already
// rolled back by the queue, is only dropped; a step that reached Gmail or may have (running,
// done, cleared away, or waiting for a retry) gets a compensating label action queued, with its
// reverse applied locally at once. A delete has no reverse. Throws ActionError::undoExpired,
// changing nothing, once `now` is past the receipt's deadline (its own millisecond still counts).
// Returns the accounts whose queues must be woken after the commit.
[[nodiscard]] std::set<std::string> undo(Connection& db, const LabelReceipt& receipt, const SystemLabels& systemLabels,
                                         Timestamp now);
// The failed label actions of every account, oldest first; rows whose payload does not decode are
// left out.
[[nodiscard]] std::vector<LabelActionFailure> failures(Connection& db);
// Deletes the named label rows that failed; other rows and unknown ids are left alone.
void dismissFailures(Connection& db, const std::vector<std::string>& ids);

// The label when it is a plain user label of the account (type user, no role); system, space and
// snooze labels throw labelMissing as if they did not exist.
[[nodiscard]] MailLabel userLabel(Connection& db, std::string_view accountID, std::string_view labelID);
// The space rules that name `oldName` and must name `newName` instead, by space id. The old name
// stays in a rule while another account still holds a label of that name, since space rules match
// labels of every account by name.
[[nodiscard]] std::vector<RuleChange> ruleChanges(Connection& db, std::string_view accountID,
                                                  std::string_view oldName, std::string_view newName);
// The stack the label feeds in the inbox; none when it feeds none or the stored text is unknown.
[[nodiscard]] std::optional<Stack> inboxStack(Connection& db, std::string_view accountID, std::string_view labelID);

}  // namespace LabelActionPlanner
}  // namespace velmo
