/*
 * Translates a mail action into a patch of flags, labels and snooze, and applies such a patch to a
 * stored thread. Applying yields a second patch holding only what really changed, so applying that
 * one in turn takes the change back. Patches can be stored as JSON between the two steps, and
 * masked() trims an older patch so that it leaves a newer one's changes alone. The inbox and
 * unread flags each have a system label that must move with them, which is why flags and label
 * lists are merged before label rows are written.
 */
#include "core/actions/thread_patch.hpp"

#include <algorithm>
#include <set>
#include <type_traits>

#include "core/actions/action_labels.hpp"
#include "core/actions/detail/case_coding.hpp"
#include "core/actions/mail_action.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/snooze_record.hpp"
#include "core/store/space_membership.hpp"
#include "core/store/thread_label.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using PatchWake = ThreadPatch::Wake;

// The wake time is an unlabelled payload value, keyed "_0".
struct PatchWakeFields {
    // Only At has a value to code; Never is written as an empty object.
    static nlohmann::json write(const PatchWake::At& c) { return {{"_0", c.time}}; }
    static PatchWake::At read(std::type_identity<PatchWake::At>, const nlohmann::json& fields) {
        return {.time = JSONFields::value<Timestamp>(JSONFields::member(fields, "_0"))};
    }
};

using PatchWakeCoding = detail::CaseCoding<decltype(PatchWake::value), PatchWakeFields>;

bool patchListHolds(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// An absent list becomes an empty one, so the patch names no labels and the inbox flag alone
// decides what happens to the system inbox label.
std::vector<std::string> patchLabelsOrEmpty(const std::optional<std::vector<std::string>>& list) {
    return list.value_or(std::vector<std::string>{});
}

// An account without a snooze label is still snoozed through the inbox flag and the wake; just no
// label is added or removed.
std::vector<std::string> patchSnoozeLabel(const std::optional<std::string>& labelID) {
    if (!labelID) return {};
    return {*labelID};
}

// Writes the thread's snooze as the wake asks and returns the wake that undoes it.
std::optional<PatchWake> applyPatchWake(Connection& db, std::string_view accountID, std::string_view threadID,
                                   const PatchWake& wake) {
    // Nothing is returned when the snooze is already as asked, so the inverse patch leaves it
    // alone. For example, a row waking at 9000 that is asked for 9500 is updated and gives back
    // at(9000), while asking for 9000 again writes nothing.
    std::optional<SnoozeRecord> row = SnoozeRecord::fetch(db, accountID, threadID);
    if (std::holds_alternative<PatchWake::Never>(wake.value)) {
        if (!row) return std::nullopt;
        // The deleted row's labels to restore are not part of the returned wake, which holds only
        // the time. A caller that recreates the snooze has to supply them itself.
        MailRecords::deleteByKey<SnoozeRecord>(db, {row->accountID, row->threadID});
        return PatchWake::at(row->wakeAt);
    }
    const Timestamp time = std::get<PatchWake::At>(wake.value).time;
    if (!row) {
        // A new row starts without labels to restore; undoing it means no snooze at all.
        MailRecords::insert(db, SnoozeRecord{.accountID = std::string(accountID),
                                             .threadID = std::string(threadID),
                                             .wakeAt = time});
        return PatchWake::never();
    }
    if (row->wakeAt == time) return std::nullopt;
    const Timestamp old = row->wakeAt;
    row->wakeAt = time;  // the labels to restore stay
    MailRecords::update(db, *row);
    return PatchWake::at(old);
}

}  // namespace

// Builds the patch from the action alone, without reading the thread, so it may ask for things
// that already hold. apply() later drops those from the inverse.
ThreadPatch ThreadPatch::forward(const MailAction& action, const ActionLabels& labels,
                                 const std::optional<std::string>& snoozeLabelID,
                                 const std::optional<std::vector<std::string>>& inboxLabelIDs) {
    using A = MailAction;
    ThreadPatch patch;
    std::visit(
        [&](const auto& c) {
            using Case = std::decay_t<decltype(c)>;
            // Locally an unsubscribe is the same change as an archive. With inbox labels INBOX and
            // L1, the flag is cleared and both labels are listed for removal.
            if constexpr (std::is_same_v<Case, A::Archive> || std::is_same_v<Case, A::Unsubscribe>) {
                patch.inInbox = false;
                patch.removeLabelIDs = patchLabelsOrEmpty(inboxLabelIDs);
            } else if constexpr (std::is_same_v<Case, A::MoveToInbox>) {
                patch.inInbox = true;
                patch.restoreInboxLabels(inboxLabelIDs);
            } else if constexpr (std::is_same_v<Case, A::Trash>) {
                // Only the flag and the trash label are set, so of the labels that put a thread in
                // the inbox just the system one goes; the others stay on the thread.
                patch.inInbox = false;
                patch.addLabelIDs = {labels.trash};
            } else if constexpr (std::is_same_v<Case, A::RestoreFromTrash>) {
                // When the action does not ask for the inbox, the flag stays absent and the thread
                // keeps whatever inbox state it has.
                if (c.toInbox) patch.inInbox = true;
                patch.removeLabelIDs = {labels.trash};
            } else if constexpr (std::is_same_v<Case, A::MarkRead>) {
                patch.isUnread = false;
            } else if constexpr (std::is_same_v<Case, A::MarkUnread>) {
                patch.isUnread = true;
            } else if constexpr (std::is_same_v<Case, A::AddLabel>) {
                patch.addLabelIDs = {c.labelID};
            } else if constexpr (std::is_same_v<Case, A::RemoveLabel>) {
                patch.removeLabelIDs = {c.labelID};
            } else if constexpr (std::is_same_v<Case, A::Snooze>) {
                patch.inInbox = false;
                patch.addLabelIDs = patchSnoozeLabel(snoozeLabelID);
                patch.removeLabelIDs = patchLabelsOrEmpty(inboxLabelIDs);
                patch.wake = Wake::at(c.until);
            } else {
                // A newly added action case fails to compile here instead of silently being
                // treated as an unsnooze.
                static_assert(std::is_same_v<Case, A::Unsnooze>);
                patch.inInbox = true;
                patch.restoreInboxLabels(inboxLabelIDs);
                patch.removeLabelIDs = patchSnoozeLabel(snoozeLabelID);
                patch.wake = Wake::never();
            }
        },
        action.value);
    return patch;
}

void ThreadPatch::restoreInboxLabels(const std::optional<std::vector<std::string>>& labelIDs) {
    // Returning early leaves setsInboxLabel absent, which counts as true, so the thread still gets
    // the system inbox label when its flag is turned on.
    if (!labelIDs || labelIDs->empty()) return;
    for (const std::string& id : *labelIDs) {
        if (!patchListHolds(addLabelIDs, id)) addLabelIDs.push_back(id);
    }
    // From here the list decides. With only L1 listed, the thread enters the inbox without the
    // system label; with INBOX listed, that label comes through addLabelIDs.
    setsInboxLabel = false;
}

ThreadPatch::LabelMoves ThreadPatch::labelMoves(const ActionLabels& labels) const {
    LabelMoves moves;
    // Repeats are dropped within one list only. An archive listing INBOX and L1 gives INBOX from
    // the flag first, then skips it in the list and appends L1.
    const auto put = [](std::vector<std::string>& list, const std::string& id) {
        if (!patchListHolds(list, id)) list.push_back(id);
    };
    if (inInbox) {
        // setsInboxLabel matters only for entering the inbox; leaving it removes the system label
        // regardless.
        if (!*inInbox) put(moves.remove, labels.inbox);
        else if (setsInboxLabel.value_or(true)) put(moves.add, labels.inbox);
    }
    if (isUnread) put(*isUnread ? moves.add : moves.remove, labels.unread);
    for (const std::string& id : addLabelIDs) put(moves.add, id);
    for (const std::string& id : removeLabelIDs) put(moves.remove, id);
    return moves;
}

bool ThreadPatch::changesNothing() const noexcept {
    return !inInbox && !isUnread && !wake && addLabelIDs.empty() && removeLabelIDs.empty();
}

// Works out all flag and label changes against the thread as it was found, writes them, and
// collects the inverse along the way. Anything already in the wanted state is left out of the
// inverse, so undoing does not disturb it.
std::optional<ThreadPatch> ThreadPatch::apply(Connection& db, std::string_view accountID, std::string_view threadID,
                                              const ActionLabels& labels) const {
    std::optional<MailThread> thread = MailThread::fetchOne(db, accountID, threadID);
    if (!thread) return std::nullopt;
    // This snapshot is taken before any write, and each later holds() check refers to it, not to
    // the rows as they are being changed.
    const std::vector<std::string> held = ThreadLabel::labelIDs(db, accountID, threadID);
    const std::set<std::string> current(held.begin(), held.end());
    const auto holds = [&current](const std::string& id) { return current.contains(id); };

    ThreadPatch inverse;
    std::vector<std::string> gained;
    std::vector<std::string> lost;
    // Sets merge the labels that come from flags with those from the lists, so INBOX named by both
    // is written once.
    std::set<std::string> toAdd;
    std::set<std::string> toRemove;
    bool rowChanged = false;

    // Archiving a thread that is already out of the inbox records no flag, so the undo will not
    // move it in.
    if (inInbox && *inInbox != thread->inInbox) {
        inverse.inInbox = thread->inInbox;
        thread->inInbox = *inInbox;
        rowChanged = true;
        if (*inInbox) {
            if (setsInboxLabel.value_or(true)) toAdd.insert(labels.inbox);
        } else {
            toRemove.insert(labels.inbox);
            // Undoing must not give the thread an inbox label it never had.
            if (!holds(labels.inbox)) inverse.setsInboxLabel = false;
        }
    }
    if (isUnread && *isUnread != thread->isUnread) {
        inverse.isUnread = thread->isUnread;
        thread->isUnread = *isUnread;
        rowChanged = true;
        (*isUnread ? toAdd : toRemove).insert(labels.unread);
    }
    // A label the thread already has is not counted as gained; otherwise undoing would take away a
    // label that was there before the action.
    for (const std::string& id : addLabelIDs) {
        if (holds(id)) continue;
        gained.push_back(id);
        toAdd.insert(id);
    }
    for (const std::string& id : removeLabelIDs) {
        if (!holds(id)) continue;
        lost.push_back(id);
        toRemove.insert(id);
    }
    if (wake) inverse.wake = applyPatchWake(db, accountID, threadID, *wake);
    if (rowChanged) MailRecords::update(db, *thread);

    const std::string account(accountID);
    const std::string threadKey(threadID);
    // Labels from the flags were queued without looking at the snapshot. A thread out of the inbox
    // may still carry the inbox label, and inserting it again would duplicate the row.
    for (const std::string& id : toAdd) {
        if (!holds(id)) MailRecords::insert(db, ThreadLabel{.accountID = account, .threadID = threadKey, .labelID = id});
    }
    for (const std::string& id : toRemove) {
        if (holds(id)) MailRecords::deleteByKey<ThreadLabel>(db, {account, threadKey, id});
    }
    // Runs after the label rows are written, and only if some label was asked to move.
    if (!toAdd.empty() || !toRemove.empty()) SpaceMembership::labelsChanged(db, accountID, threadID, toAdd, toRemove);

    // The lists swap sides. A thread holding INBOX and L1 that is archived with both listed loses
    // them, so its inverse turns the inbox flag on and adds INBOX and L1.
    inverse.addLabelIDs = std::move(lost);
    inverse.removeLabelIDs = std::move(gained);
    return inverse;
}

// Flags and wake are kept only where the other patch has none, whatever value it sets. For
// instance, if this patch adds L1 and L2 and the other removes L1, only L2 is left to add.
ThreadPatch ThreadPatch::masked(const ThreadPatch& other) const {
    ThreadPatch result;
    if (!other.inInbox) {
        result.inInbox = inInbox;
        // This qualifies the inbox flag, so it is carried over or dropped together with it.
        result.setsInboxLabel = setsInboxLabel;
    }
    if (!other.isUnread) result.isUnread = isUnread;
    if (!other.wake) result.wake = wake;
    // Appearing in either of the other patch's lists counts as touched, even when both patches
    // move the label the same way.
    const auto untouched = [&other](const std::string& id) {
        return !patchListHolds(other.addLabelIDs, id) && !patchListHolds(other.removeLabelIDs, id);
    };
    std::copy_if(addLabelIDs.begin(), addLabelIDs.end(), std::back_inserter(result.addLabelIDs), untouched);
    std::copy_if(removeLabelIDs.begin(), removeLabelIDs.end(), std::back_inserter(result.removeLabelIDs), untouched);
    return result;
}

void to_json(nlohmann::json& json, const ThreadPatch::Wake& wake) { json = PatchWakeCoding::write(wake.value); }

void from_json(const nlohmann::json& json, ThreadPatch::Wake& wake) { wake.value = PatchWakeCoding::read(json); }

void to_json(nlohmann::json& json, const ThreadPatch& patch) {
    using JSONFields::putIfPresent;
    json = nlohmann::json::object();
    putIfPresent(json, "inInbox", patch.inInbox);
    putIfPresent(json, "isUnread", patch.isUnread);
    json["addLabelIDs"] = patch.addLabelIDs;
    json["removeLabelIDs"] = patch.removeLabelIDs;
    putIfPresent(json, "wake", patch.wake);
    putIfPresent(json, "setsInboxLabel", patch.setsInboxLabel);
}

void from_json(const nlohmann::json& json, ThreadPatch& patch) {
    using namespace JSONFields;
    // The new patch is complete before it is assigned, so a missing list or a value of the wrong
    // type throws and leaves the target unchanged.
    patch = ThreadPatch{
        .inInbox = optionalValue(json, "inInbox", boolean),
        .isUnread = optionalValue(json, "isUnread", boolean),
        .addLabelIDs = strings(member(json, "addLabelIDs")),
        .removeLabelIDs = strings(member(json, "removeLabelIDs")),
        .wake = optionalValue(json, "wake", JSONFields::value<ThreadPatch::Wake>),
        .setsInboxLabel = optionalValue(json, "setsInboxLabel", boolean),
    };
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadPatch::Wake>::operator()(const velmo::ThreadPatch::Wake& wake) const noexcept {
    // The case index goes in first, so the two cases feed different input to the hash; the time is
    // added only for At.
    const std::size_t number = wake.value.index();
    if (const auto* at = std::get_if<velmo::ThreadPatch::Wake::At>(&wake.value)) return velmo::hashFields(number, at->time);
    return velmo::hashFields(number);
}

// Covers the same fields that the defaulted equality compares, so equal patches hash alike. The
// order of labels matters to equality: L1, L2 and L2, L1 are different patches.
std::size_t std::hash<velmo::ThreadPatch>::operator()(const velmo::ThreadPatch& p) const noexcept {
    return velmo::hashFields(p.inInbox, p.isUnread, p.addLabelIDs, p.removeLabelIDs, p.wake, p.setsInboxLabel);
}
