#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
struct SystemLabels;
struct ThreadProtection;

// Thread id to protection; a thread without an entry is unprotected.
using ThreadProtections = std::map<std::string, ThreadProtection>;

// The parts of a stored thread that the sync writer leaves as they are stored, because a local
// action on the thread has not reached the server yet.
struct ThreadProtection {
    bool inbox = false;               // the in-inbox state
    bool unread = false;              // the unread state
    std::set<std::string> labelIDs{}; // the state of these labels
    bool allLabels = false;           // the state of every label

    // Both protections at once: the flags ORed, the label ids united.
    void merge(const ThreadProtection& other);

    // The protections of the account's queued and running actions, read inside the caller's
    // transaction; failed and done actions protect nothing. A thread action protects what the
    // change it applied locally (its payload's "forward" patch) changed, and the kind's labels
    // otherwise. Throws only what the store throws: a payload that cannot be read only protects
    // less, or for a label added or removed, the whole thread.
    [[nodiscard]] static ThreadProtections load(Connection& db, std::string_view accountID,
                                                const SystemLabels& labels);
    // The same for the account's actions carried to Gmail at `since` or later: what a sync answer
    // fetched from `since` on may still show from before the action.
    [[nodiscard]] static ThreadProtections loadCarried(Connection& db, std::string_view accountID,
                                                       const SystemLabels& labels, Timestamp since);

    bool operator==(const ThreadProtection&) const = default;
};

// The ids of the account's labels whose role is "snoozed", in the store's row order.
[[nodiscard]] std::vector<std::string> snoozedLabelIDs(Connection& db, std::string_view accountID);

// The label ids a queued action's payload names: the texts of its "labelIDs" array and its
// "labelID" text. Anything that is not a JSON object, and members of any other shape, name none.
[[nodiscard]] std::set<std::string> payloadLabelIDs(const std::optional<std::string>& payload);

}  // namespace velmo
