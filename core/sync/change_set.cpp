/*
 * Folds mailbox history records into one change per message, then sorts those changes into work
 * for a sync pass. The constructor fills the change list, the index by message and the last marker
 * of each thread together, and `plan` relies on them agreeing. `plan` works in two steps: it files
 * each change by its flags and by what the store holds, then leaves out the single-message work of
 * threads that are fetched whole. `labelsAfter` replays label changes, and through `finalLabelIDs`
 * its result decides whether an added message is planned at all.
 */
#include "core/sync/change_set.hpp"

#include <unordered_map>

#include "core/gmail/gmail_wire.hpp"
#include "core/store/system_labels.hpp"

namespace velmo {
namespace {

// Finds the message's change, or appends a fresh one that records the thread and the marker.
ChangeSet::Change& changeFor(ChangeSet& set, const std::string& messageID, const std::string& threadID,
                             const std::string& marker) {
    if (const auto found = set.indexByMessage.find(messageID); found != set.indexByMessage.end()) {
        return set.changes[static_cast<std::size_t>(found->second)];
    }
    // The size is read before the append, so it is the position the new entry will get. The
    // reference returned below holds only until the next append, which may move the whole vector.
    set.indexByMessage.emplace(messageID, static_cast<std::int64_t>(set.changes.size()));
    return set.changes.emplace_back(ChangeSet::Change{.messageID = messageID, .threadID = threadID, .marker = marker});
}

}  // namespace

ChangeSet::ChangeSet(const std::vector<GmailHistoryRecord>& history) {
    for (const GmailHistoryRecord& record : history) {
        const std::string& marker = record.id;
        // Each entry that names its thread touches the message's change and marks both with this record.
        const auto touch = [&](const GmailMessageRef& message) -> Change* {
            if (!message.threadId) return nullptr;
            Change& change = changeFor(*this, message.id, *message.threadId, marker);
            change.marker = marker;
            // Keyed by the thread this entry names, which can differ from `change.threadID`: a
            // message first seen under t1 and later under t9 keeps t1, while the later marker is
            // filed under t9.
            lastMarkerByThread[*message.threadId] = marker;
            return &change;
        };
        const auto labelChanges = [&](const auto& entries, bool add) {
            for (const GmailHistoryLabelChange& entry : entries.value_or(std::vector<GmailHistoryLabelChange>{})) {
                if (Change* change = touch(entry.message)) {
                    change->labelChanges.push_back(
                        {.add = add, .labelIDs = entry.labelIds.value_or(std::vector<std::string>{})});
                }
            }
        };

        for (const GmailHistoryMessage& entry : record.messagesAdded.value_or(std::vector<GmailHistoryMessage>{})) {
            if (Change* change = touch(entry.message)) {
                change->added = true;
                change->addedLabelIDs = entry.message.labelIds.value_or(std::vector<std::string>{});
            }
        }
        labelChanges(record.labelsAdded, true);
        labelChanges(record.labelsRemoved, false);
        for (const GmailHistoryMessage& entry : record.messagesDeleted.value_or(std::vector<GmailHistoryMessage>{})) {
            if (Change* change = touch(entry.message)) change->deleted = true;
        }
    }
    // Taken from the last record in the list even if that record contributed no change; ids are
    // not compared, so the list order decides.
    if (!history.empty()) lastMarker = history.back().id;
    recordCount = static_cast<std::int64_t>(history.size());
}

std::vector<std::string> ChangeSet::Change::finalLabelIDs() const { return labelsAfter(addedLabelIDs, labelChanges); }

std::vector<std::string> ChangeSet::labelsAfter(std::vector<std::string> labels, const std::vector<LabelChange>& changes) {
    // A removal only marks the positions it empties and the survivors are gathered once at the
    // end: searching and erasing in the list per id made a long change quadratic.
    std::vector<bool> kept(labels.size(), true);
    // Holds for each id the indexes where it is still kept, so an empty list means the id is not
    // held. Removing A from A, B and adding it back leaves A, B, A with the flags false, true,
    // true, which gathers to B, A.
    std::unordered_map<std::string, std::vector<std::size_t>> positions;
    for (std::size_t i = 0; i < labels.size(); ++i) positions[labels[i]].push_back(i);
    for (const LabelChange& change : changes) {
        for (const std::string& id : change.labelIDs) {
            // An id not seen before gets an empty list here, which makes its removal a no-op and
            // its addition an append.
            std::vector<std::size_t>& at = positions[id];
            if (!change.add) {
                for (const std::size_t i : at) kept[i] = false;
                at.clear();
            } else if (at.empty()) {
                at.push_back(labels.size());
                labels.push_back(id);
                kept.push_back(true);
            }
        }
    }
    std::vector<std::string> result;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (kept[i]) result.push_back(std::move(labels[i]));
    }
    return result;
}

bool ChangeSet::Change::bringsIntoMailbox(const SystemLabels& labels) const {
    for (const LabelChange& change : labelChanges) {
        for (const std::string& id : change.labelIDs) {
            // One matching change is enough and a later reversal is not weighed: inbox added and
            // then removed still gives true.
            if (change.add ? (id == labels.inbox || id == labels.sent)
                           : (id == labels.trash || labels.neverStored.contains(id))) {
                return true;
            }
        }
    }
    return false;
}

std::set<std::string> ChangeSet::labelIDs() const {
    std::set<std::string> ids;
    for (const Change& change : changes) {
        ids.insert(change.addedLabelIDs.begin(), change.addedLabelIDs.end());
        for (const LabelChange& labelChange : change.labelChanges) {
            ids.insert(labelChange.labelIDs.begin(), labelChange.labelIDs.end());
        }
    }
    return ids;
}

ChangeSet::Plan ChangeSet::plan(const std::set<std::string>& storedMessageIDs,
                                const std::set<std::string>& storedThreadIDs, const SystemLabels& labels) const {
    Plan plan;
    std::set<std::string> queued;
    // These two lists wait until every change has been filed, because a later change may queue the
    // same thread. The pointers stay valid since `changes` is not modified here.
    std::vector<const Change*> newMessages;
    std::vector<const Change*> labelUpdates;
    std::map<std::string, std::string> remembered;

    const auto queue = [&](const std::string& threadID) {
        if (queued.insert(threadID).second) plan.threadsToFetch.push_back(threadID);
    };
    // A change of a thread the store does not hold: the thread is noted with its last marker.
    const auto remember = [&](const Change& change) {
        if (storedThreadIDs.contains(change.threadID)) return;
        // Another message may have touched the thread later: with m1 deleted at marker 5 and m9
        // relabelled at 6, the thread is noted with 6. The constructor enters the thread of every
        // change, so the fallback matters only for a set filled by other means.
        const auto last = lastMarkerByThread.find(change.threadID);
        remembered[change.threadID] = last != lastMarkerByThread.end() ? last->second : change.marker;
    };

    for (const Change& change : changes) {
        const bool stored = storedMessageIDs.contains(change.messageID);
        // Deletion is tested before addition, so a message with both flags is not planned as a new
        // one.
        if (change.deleted && stored) {
            plan.deletedMessageIDs.push_back(change.messageID);
            queue(change.threadID);  // the stored thread is read again without the message
        } else if (change.deleted) {
            remember(change);
        } else if (change.added) {
            // Judged by the labels after all changes, not those it arrived with. A message turned
            // away here does not get its thread noted either.
            if (!labels.storesMessage(change.finalLabelIDs())) continue;
            if (storedThreadIDs.contains(change.threadID)) {
                newMessages.push_back(&change);
            } else {
                queue(change.threadID);
            }
        } else if (stored) {
            labelUpdates.push_back(&change);
        } else if (change.bringsIntoMailbox(labels)) {
            queue(change.threadID);
        } else {
            remember(change);
        }
    }

    // A queued thread is fetched whole, which covers its single messages and label updates.
    for (const Change* change : newMessages) {
        if (!queued.contains(change->threadID)) plan.messagesToFetch.push_back(change->messageID);
    }
    for (const Change* change : labelUpdates) {
        if (!queued.contains(change->threadID)) plan.labelUpdates.push_back(*change);
    }
    for (auto& [threadID, marker] : remembered) {
        if (!queued.contains(threadID)) plan.unknownThreads.emplace(threadID, std::move(marker));
    }
    return plan;
}

}  // namespace velmo
