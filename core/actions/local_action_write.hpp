#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions/action_receipt.hpp"
#include "core/store/action_kind.hpp"
#include <chrono>

namespace velmo {

class Connection;
struct ActionLabels;
struct ThreadRef;
struct MailAction;
struct ThreadPatch;

// The store side of a thread action request: each target's change applied locally at once and
// queued for Gmail as one pending_action row, in the write transaction its caller holds, so a
// request is written entirely or not at all.
namespace LocalActionWrite {

// Applies `action` to every target, in order, and queues one row per thread it changed. Threads
// without a stored row, threads the action would not change (never so for an unsubscribe) and
// unsubscribe targets that offer no way to unsubscribe are listed as skipped. `inboxLabelIDs` are
// the labels to give back, passed only when the write undoes an earlier action. The receipt's
// `id` is `receiptID`; it can be undone until `now` + `undoWindow` (whole milliseconds).
// Throws ActionError::snoozeLabelMissing when a snoozed thread's account has no snooze label,
// ActionError::cannotUnsubscribe when an unsubscribe of some threads queued none, and the
// store's errors.
[[nodiscard]] ActionReceipt writeAction(Connection& db, const MailAction& action,
                                        const std::vector<ThreadRef>& targets, const ActionLabels& labels,
                                        Timestamp now, std::chrono::nanoseconds undoWindow, std::string receiptID,
                                        const std::optional<std::vector<std::string>>& inboxLabelIDs = std::nullopt);

// The id of the account's first label whose role is `snoozed`; absent when it has none.
[[nodiscard]] std::optional<std::string> snoozeLabelID(Connection& db, std::string_view accountID);

// The action that reverses `action` on Gmail, from the inverse its local change returned; absent
// when none does (an unsubscribe, or a snooze of an account without a snooze label that was
// neither snoozed nor in the inbox before).
[[nodiscard]] std::optional<MailAction> undoAction(const MailAction& action, const ThreadPatch& inverse,
                                                   const std::optional<std::string>& snoozeLabelID);

// The kind a thread action's row is stored under: moving to the inbox is an added label,
// restoring from the trash a removed one, and an unsubscribe an archive.
[[nodiscard]] ActionKind rowKind(const MailAction& action) noexcept;

}  // namespace LocalActionWrite
}  // namespace velmo
