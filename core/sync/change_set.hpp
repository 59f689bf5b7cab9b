#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmo {

struct GmailHistoryRecord;
struct SystemLabels;

// The provider's account of what happened in a mailbox since a marker, one entry per message:
// added, deleted, which labels came and went, and the marker of the record that last touched it.
struct ChangeSet {
    struct LabelChange {
        bool add = false;  // true: the ids were added; false: removed
        std::vector<std::string> labelIDs{};

        bool operator==(const LabelChange&) const = default;
    };

    struct Change {
        std::string messageID{};
        std::string threadID{};  // as first recorded for the message
        bool added = false;
        bool deleted = false;
        std::vector<std::string> addedLabelIDs{};  // the labels reported with the addition
        std::vector<LabelChange> labelChanges{};   // in record order
        std::string marker{};                      // of the last record that touched the message

        // The message's labels after all its changes: labelsAfter(addedLabelIDs, labelChanges).
        [[nodiscard]] std::vector<std::string> finalLabelIDs() const;
        // Whether a label change can make an unstored message one to store: the first change
        // that adds the inbox or sent label, or removes the trash label or a never-stored one.
        [[nodiscard]] bool bringsIntoMailbox(const SystemLabels& labels) const;

        bool operator==(const Change&) const = default;
    };

    // What a delta pass does with a change set, given what the store holds.
    struct Plan {
        std::vector<std::string> threadsToFetch{};     // whole threads, each once, in the order first needed
        std::vector<std::string> messagesToFetch{};    // added messages of stored threads
        std::vector<std::string> deletedMessageIDs{};  // stored messages the provider deleted
        std::vector<Change> labelUpdates{};            // label changes of stored messages
        std::map<std::string, std::string> unknownThreads{};  // unstored thread to the marker of its last change

        bool operator==(const Plan&) const = default;
    };

    std::vector<Change> changes{};  // in the order each message was first touched
    std::map<std::string, std::int64_t> indexByMessage{};
    std::map<std::string, std::string> lastMarkerByThread{};
    std::optional<std::string> lastMarker{};  // absent when built from no records
    std::int64_t recordCount = 0;             // records read, those that contributed nothing included

    ChangeSet() = default;
    // One record after the other, each taken as messages added, labels added, labels removed,
    // messages deleted; an entry without a thread id is skipped. A message added and deleted in
    // one record ends with both flags.
    explicit ChangeSet(const std::vector<GmailHistoryRecord>& history);

    // The labels after each change in order: an addition appends each id not yet held, a removal
    // drops every occurrence. Time linear in the labels and the changes' ids, however many changes.
    [[nodiscard]] static std::vector<std::string> labelsAfter(std::vector<std::string> labels,
                                                              const std::vector<LabelChange>& changes);

    // Every label id the set mentions, added with a message or in a label change.
    [[nodiscard]] std::set<std::string> labelIDs() const;

    // Pure: `storedMessageIDs` and `storedThreadIDs` are those of the set's ids the store holds.
    [[nodiscard]] Plan plan(const std::set<std::string>& storedMessageIDs, const std::set<std::string>& storedThreadIDs,
                            const SystemLabels& labels) const;

    bool operator==(const ChangeSet&) const = default;
};

// One page of the change listing.
struct ChangePage {
    ChangeSet changes{};
    std::optional<std::string> nextCursor{};  // present when more pages follow
    // Where the mailbox stands once this page is applied; the delta pass stores it as the
    // account's history id after writing the page.
    std::optional<std::string> marker{};

    bool operator==(const ChangePage&) const = default;
};

}  // namespace velmo
