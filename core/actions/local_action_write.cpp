/*
 * Turns one action on many threads into local changes, queued rows and a receipt. For each target
 * it collects the labels involved, builds a forward patch, applies it, and derives the undo from
 * the inverse patch that comes back; the row's payload and the receipt entry both keep that
 * inverse and undo. What depends on the old state has to be read before the patch is applied. No
 * transaction is opened here: an error on a later target leaves the earlier ones written on the
 * connection until the caller rolls back.
 */
#include "core/actions/local_action_write.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <type_traits>
#include <variant>

#include "core/actions/action_error.hpp"
#include "core/actions/action_labels.hpp"
#include "core/actions/action_payload.hpp"
#include "core/actions/mail_action.hpp"
#include "core/actions/thread_patch.hpp"
#include "core/actions/unsubscribe.hpp"
#include "core/store/account.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/json_column.hpp"
#include "core/store/label_role.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/message.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/signposts.hpp"
#include "core/store/snooze_record.hpp"
#include "core/store/thread_label.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo::LocalActionWrite {
namespace {

using LocalWriteCase = MailAction;
using LocalWriteLabels = std::optional<std::vector<std::string>>;

// What one write reads once per account, however many of its threads it touches.
class LocalWriteLookups {
public:
    // Made anew for each request, because cached answers are not refreshed when the store changes.
    // The connection is held by reference and must outlive the object.
    explicit LocalWriteLookups(Connection& db) : db_(db) {}

    // An account without a snooze label is cached as absent, so it is not queried again for its
    // next thread. The returned reference stays valid while other accounts are added, since a
    // std::map does not move its elements.
    const std::optional<std::string>& snoozeLabel(const std::string& accountID) {
        auto found = snoozeLabels_.find(accountID);
        if (found == snoozeLabels_.end()) found = snoozeLabels_.emplace(accountID, snoozeLabelID(db_, accountID)).first;
        return found->second;
    }

    const std::set<std::string>& inboxLabels(const std::string& accountID) {
        auto found = inboxLabels_.find(accountID);
        if (found == inboxLabels_.end()) {
            std::set<std::string> ids;
            // Just the label ids matter here; the stack each one belongs to is dropped.
            for (const auto& entry : InboxLabelRecord::stacks(db_, accountID)) ids.insert(entry.first);
            found = inboxLabels_.emplace(accountID, std::move(ids)).first;
        }
        return found->second;
    }

    // Absent when the account has no row; the payload's sender is then absent too.
    const std::optional<std::string>& ownAddress(const std::string& accountID) {
        auto found = addresses_.find(accountID);
        if (found == addresses_.end()) {
            std::optional<std::string> email;
            if (auto account = MailRecords::fetchByKey<Account>(db_, {accountID})) email = std::move(account->email);
            found = addresses_.emplace(accountID, std::move(email)).first;
        }
        return found->second;
    }

private:
    Connection& db_;
    std::map<std::string, std::optional<std::string>> snoozeLabels_;
    std::map<std::string, std::set<std::string>> inboxLabels_;
    std::map<std::string, std::optional<std::string>> addresses_;
};

// Treats an empty list like a missing one, so that callers have a single "nothing to give back"
// case and an unsnooze can fall back to its snooze row.
LocalWriteLabels localWriteNonEmpty(const LocalWriteLabels& list) {
    if (!list || list->empty()) return std::nullopt;
    return list;
}

// The labels that put the thread in the inbox: its account's inbox labels it carries, sorted, the
// system inbox label first when it carries that; absent when that is nothing or the system label
// alone.
LocalWriteLabels localWriteHeldInboxLabels(Connection& db, const ThreadRef& target, const std::set<std::string>& inboxLabels,
                               const ActionLabels& labels) {
    const std::vector<std::string> held = ThreadLabel::labelIDs(db, target.accountID, target.threadID);
    std::set<std::string> kept;
    for (const std::string& id : held) {
        // The system inbox label is left out of the set even if the account lists it as an inbox
        // label, because it is added separately in front and must not appear twice.
        if (id != labels.inbox && inboxLabels.contains(id)) kept.insert(id);
    }
    std::vector<std::string> result;
    if (std::find(held.begin(), held.end(), labels.inbox) != held.end()) result.push_back(labels.inbox);
    result.insert(result.end(), kept.begin(), kept.end());
    // With inbox labels L1 and L2, a thread holding L3, L2, INBOX and L1 gives INBOX, L1, L2, and
    // one holding just L2 gives L2. A thread holding INBOX and UNREAD gives nothing, as the system
    // label alone needs no list.
    if (result.empty() || (result.size() == 1 && result.front() == labels.inbox)) return std::nullopt;
    return result;
}

// Chooses where the inbox labels come from. Actions that take a thread out of the inbox read them
// from the thread, and actions that bring it back use the caller's list or the snooze row. It must
// run before the patch is applied, which removes both the labels and the snooze row it reads.
LocalWriteLabels localWriteInboxLabels(Connection& db, const MailAction& action, const ThreadRef& target,
                                 const std::set<std::string>& inboxLabels, const ActionLabels& labels,
                                 const LocalWriteLabels& given) {
    return std::visit(
        [&](const auto& c) -> LocalWriteLabels {
            using Case = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Case, LocalWriteCase::Archive> || std::is_same_v<Case, LocalWriteCase::Unsubscribe> ||
                          std::is_same_v<Case, LocalWriteCase::Snooze>) {
                // The caller's list is not used for these cases; what the thread holds now
                // decides.
                return localWriteHeldInboxLabels(db, target, inboxLabels, labels);
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::MoveToInbox>) {
                return localWriteNonEmpty(given);
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::Unsnooze>) {
                // A non-empty list from the caller wins over the one saved when the thread was
                // snoozed.
                if (LocalWriteLabels list = localWriteNonEmpty(given)) return list;
                const std::optional<SnoozeRecord> snooze = SnoozeRecord::fetch(db, target.accountID, target.threadID);
                // Without a snooze row, or with one that saved no labels, the unsnooze goes on
                // without a list.
                return snooze ? localWriteNonEmpty(snooze->restoreLabelIDs) : std::nullopt;
            } else {
                return std::nullopt;
            }
        },
        action.value);
}

// The labels the action names, then the inbox labels it does not name yet; absent when none.
LocalWriteLabels localWritePayloadLabels(const MailAction& action, const ActionLabels& labels, const LocalWriteLabels& inboxLabelIDs) {
    // Example: a move to the inbox names INBOX, so with INBOX and L1 given the result is INBOX,
    // L1, with INBOX listed once.
    std::vector<std::string> ids = action.touchedLabelIDs(labels).value_or(std::vector<std::string>{});
    if (inboxLabelIDs) {
        for (const std::string& id : *inboxLabelIDs) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
    }
    if (ids.empty()) return std::nullopt;
    return ids;
}

// Whole milliseconds of the window, the rest dropped.
Timestamp localWriteWindowEnd(Timestamp now, std::chrono::nanoseconds window) {
    // A window of 2'999 microseconds counts as 2 milliseconds, so a start at 100 ends at 102.
    return Timestamp{now.milliseconds + std::chrono::duration_cast<std::chrono::milliseconds>(window).count()};
}

// Saves the labels in the snooze row, where a later unsnooze looks for them. The row must exist by
// now, so this runs after the forward patch; without a row it does nothing.
void localWriteSnoozeRestore(Connection& db, const ThreadRef& target, const std::vector<std::string>& labelIDs) {
    std::optional<SnoozeRecord> snooze = SnoozeRecord::fetch(db, target.accountID, target.threadID);
    if (!snooze) return;
    snooze->restoreLabelIDs = labelIDs;
    MailRecords::update(db, *snooze);
}

// Handles the targets one after another on the same connection, so each sees the changes made for
// those before it. A target ends up in the receipt's entries or its skipped list, unless an error
// ends the whole request.
ActionReceipt localWriteEach(Connection& db, const MailAction& action, const std::vector<ThreadRef>& targets,
                        const ActionLabels& labels, Timestamp now, std::chrono::nanoseconds undoWindow, std::string receiptID,
                        const LocalWriteLabels& givenInboxLabels) {
    const bool snoozes = std::holds_alternative<LocalWriteCase::Snooze>(action.value);
    const bool unsnoozes = std::holds_alternative<LocalWriteCase::Unsnooze>(action.value);
    const bool unsubscribes = std::holds_alternative<LocalWriteCase::Unsubscribe>(action.value);
    LocalWriteLookups lookups(db);
    // The id is moved into the receipt here, so later code must use receipt.id; receiptID no
    // longer holds it.
    ActionReceipt receipt{.id = std::move(receiptID), .action = action, .undoableUntil = localWriteWindowEnd(now, undoWindow)};

    for (const ThreadRef& target : targets) {
        std::optional<std::string> snoozeLabel;
        if (snoozes || unsnoozes) {
            snoozeLabel = lookups.snoozeLabel(target.accountID);
            // A snooze cannot go on without the label, but an unsnooze can and then carries no
            // label id.
            if (snoozes && !snoozeLabel) throw ActionError::snoozeLabelMissing(target.accountID);
        }
        std::optional<UnsubscribeMethod> method;
        std::optional<std::string> sender;
        if (unsubscribes) {
            // Checked before anything is written for this target, so a thread that offers no way
            // to unsubscribe is skipped without being archived.
            method = Unsubscribe::method(Message::fetchThreadMessages(db, target.accountID, target.threadID));
            if (!method) {
                receipt.skipped.push_back(target);
                continue;
            }
            sender = lookups.ownAddress(target.accountID);
        }
        // Has to come before the patch is applied: afterwards an archived thread no longer holds
        // its inbox labels and an unsnoozed one has lost its snooze row.
        const LocalWriteLabels inboxLabelIDs = localWriteInboxLabels(db, action, target, lookups.inboxLabels(target.accountID),
                                                               labels, givenInboxLabels);
        const ThreadPatch forward = ThreadPatch::forward(action, labels, snoozeLabel, inboxLabelIDs);
        // Changes the stored thread at once and returns the patch that would change it back, or
        // nothing when the thread has no row.
        const std::optional<ThreadPatch> inverse = forward.apply(db, target.accountID, target.threadID, labels);
        // An unsubscribe must reach the list even when the thread is out of the inbox already.
        if (!inverse || (inverse->changesNothing() && !unsubscribes)) {
            // No row is queued for a skipped thread, so there is nothing to send or undo for it.
            // An example is archiving a thread that holds no inbox label and is already out of the
            // inbox.
            receipt.skipped.push_back(target);
            continue;
        }
        // Comes after apply, which creates or updates the snooze row this fills in.
        if (snoozes && inboxLabelIDs) localWriteSnoozeRestore(db, target, *inboxLabelIDs);

        // Derived from the inverse because the store already holds the new state and can no longer
        // tell where the thread was.
        const std::optional<MailAction> undo = undoAction(action, *inverse, snoozeLabel);
        // Keeps all that is needed to replay or reverse this step without the receipt, which is a
        // separate object. The group is the receipt's id and ties together the rows of one
        // request.
        const ActionPayload payload{.action = action,
                                    .labelIDs = localWritePayloadLabels(action, labels, inboxLabelIDs),
                                    .forward = forward,
                                    .inverse = *inverse,
                                    .undo = undo,
                                    .group = receipt.id,
                                    .snoozeLabelID = snoozeLabel,
                                    .inboxLabelIDs = inboxLabelIDs,
                                    .unsubscribe = method,
                                    .sender = sender};
        // Each row gets its own random id, distinct from the request's id; the receipt entry
        // repeats it so that an undo can find the row.
        PendingAction row{.id = randomUUID(),
                          .accountID = target.accountID,
                          .kind = rowKind(action),
                          .threadID = target.threadID,
                          .payload = encodeActionPayloadColumn(payload),
                          .createdAt = now,
                          .state = ActionState::queued};
        // Gmail cannot take an unsubscribe back, so it waits out the undo window.
        if (unsubscribes) {
            row.notBefore = localWriteWindowEnd(now, undoWindow);
            // Taken from the shortened end time, so both fields describe the same wait: with a
            // window of 10 seconds, notBefore is now plus 10'000 and waitMs is 10'000. Other
            // actions leave notBefore unset.
            row.waitMs = row.notBefore->milliseconds - now.milliseconds;
        }
        MailRecords::insert(db, row);
        receipt.entries.push_back(ActionReceipt::Entry{.actionID = row.id,
                                                       .target = target,
                                                       .inverse = *inverse,
                                                       .undo = undo,
                                                       .inboxLabelIDs = inboxLabelIDs});
    }
    // An empty target list is no error and returns an empty receipt. Targets that were all skipped
    // are one, whether they lacked a way to unsubscribe or a stored row.
    if (unsubscribes && !targets.empty() && receipt.entries.empty()) throw ActionError::cannotUnsubscribe();
    return receipt;
}

}  // namespace

ActionReceipt writeAction(Connection& db, const MailAction& action, const std::vector<ThreadRef>& targets,
                          const ActionLabels& labels, Timestamp now, std::chrono::nanoseconds undoWindow, std::string receiptID,
                          const std::optional<std::vector<std::string>>& inboxLabelIDs) {
    return Signposts::interval("ActionWrite", [&] {
        // The id is moved out of the captured parameter, so this body may run just once.
        return localWriteEach(db, action, targets, labels, now, undoWindow, std::move(receiptID), inboxLabelIDs);
    });
}

std::optional<std::string> snoozeLabelID(Connection& db, std::string_view accountID) {
    std::vector<std::string> ids = MailLabel::idsWithRole(db, accountID, LabelRole::snoozed);
    if (ids.empty()) return std::nullopt;
    // Moving out of the vector is fine because it is local and about to be destroyed.
    return std::move(ids.front());
}

// Reads nothing but its arguments, so it gives the same answer before and after the store changes.
std::optional<MailAction> undoAction(const MailAction& action, const ThreadPatch& inverse,
                                     const std::optional<std::string>& snoozeLabelID) {
    // Set when the inverse restores a wake time, which means the thread was snoozed before. An
    // inverse that clears the snooze leaves it absent.
    std::optional<Timestamp> wokenAt;
    if (inverse.wake) {
        if (const auto* at = std::get_if<ThreadPatch::Wake::At>(&inverse.wake->value)) wokenAt = at->time;
    }
    // An inverse without an inbox value means the action did not change that, and counts as not
    // coming from the inbox.
    const bool wasInInbox = inverse.inInbox.value_or(false);
    return std::visit(
        [&](const auto& c) -> std::optional<MailAction> {
            using Case = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Case, LocalWriteCase::Archive>) {
                // The move carries no labels itself; those to give back travel beside it as
                // inboxLabelIDs in the payload and the receipt entry.
                return MailAction{LocalWriteCase::MoveToInbox{}};
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::MoveToInbox>) {
                return MailAction{LocalWriteCase::Archive{}};
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::Trash>) {
                // Remembers where the thread was, so undoing the trash does not put an archived
                // thread in the inbox.
                return MailAction{LocalWriteCase::RestoreFromTrash{.toInbox = wasInInbox}};
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::RestoreFromTrash>) {
                return MailAction{LocalWriteCase::Trash{}};
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::MarkRead>) {
                return MailAction{LocalWriteCase::MarkUnread{}};
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::MarkUnread>) {
                return MailAction{LocalWriteCase::MarkRead{}};
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::AddLabel>) {
                return MailAction{LocalWriteCase::RemoveLabel{.labelID = c.labelID}};
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::RemoveLabel>) {
                return MailAction{LocalWriteCase::AddLabel{.labelID = c.labelID}};
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::Snooze>) {
                // Snoozed before: back to that time; in the inbox before: out of the snooze.
                if (wokenAt) return MailAction{LocalWriteCase::Snooze{.until = *wokenAt}};
                if (wasInInbox) return MailAction{LocalWriteCase::Unsnooze{}};
                // The thread was neither snoozed nor in the inbox. Unsnoozing would bring it into
                // the inbox, where it was not, so just the snooze label is taken off again.
                if (snoozeLabelID) return MailAction{LocalWriteCase::RemoveLabel{.labelID = *snoozeLabelID}};
                return std::nullopt;
            } else if constexpr (std::is_same_v<Case, LocalWriteCase::Unsnooze>) {
                // A thread that was to wake at 7 is snoozed until 7 again; one without a snooze
                // row is simply taken back out of the inbox.
                if (wokenAt) return MailAction{LocalWriteCase::Snooze{.until = *wokenAt}};
                return MailAction{LocalWriteCase::Archive{}};
            } else {
                // Makes a newly added case fail to compile here instead of quietly getting no
                // undo.
                static_assert(std::is_same_v<Case, LocalWriteCase::Unsubscribe>);
                return std::nullopt;
            }
        },
        action.value);
}

namespace {

// Rows in use hold these kinds, so each case names its own: a case added without one does not
// compile, and the order of the variant's cases means nothing here.
constexpr ActionKind storedKind(const MailAction::Archive&) noexcept { return ActionKind::archive; }
// Shares its kind with AddLabel, so the kind alone does not tell which action a row holds; the
// payload does.
constexpr ActionKind storedKind(const MailAction::MoveToInbox&) noexcept { return ActionKind::addLabel; }
constexpr ActionKind storedKind(const MailAction::Trash&) noexcept { return ActionKind::trash; }
constexpr ActionKind storedKind(const MailAction::RestoreFromTrash&) noexcept { return ActionKind::removeLabel; }
constexpr ActionKind storedKind(const MailAction::MarkRead&) noexcept { return ActionKind::markRead; }
constexpr ActionKind storedKind(const MailAction::MarkUnread&) noexcept { return ActionKind::markUnread; }
constexpr ActionKind storedKind(const MailAction::AddLabel&) noexcept { return ActionKind::addLabel; }
constexpr ActionKind storedKind(const MailAction::RemoveLabel&) noexcept { return ActionKind::removeLabel; }
constexpr ActionKind storedKind(const MailAction::Snooze&) noexcept { return ActionKind::snooze; }
constexpr ActionKind storedKind(const MailAction::Unsnooze&) noexcept { return ActionKind::unsnooze; }
// An unsubscribe also takes the thread out of the inbox, and its row differs from a plain archive
// by the payload's action and unsubscribe method.
constexpr ActionKind storedKind(const MailAction::Unsubscribe&) noexcept { return ActionKind::archive; }

}  // namespace

ActionKind rowKind(const MailAction& action) noexcept {
    // The overload is picked at compile time from the case's type, so no default kind exists that
    // an unlisted case could fall into.
    return std::visit([](const auto& c) noexcept { return storedKind(c); }, action.value);
}

}  // namespace velmo::LocalActionWrite
