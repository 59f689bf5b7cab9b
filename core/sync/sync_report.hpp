#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// One timed step of a pass: "profile", "labels", "list inbox", "fetch threads", "changes",
// "store" and the like, with its duration on the monotonic clock.
struct SyncPhase {
    std::string name{};
    std::chrono::nanoseconds duration{};

    bool operator==(const SyncPhase&) const = default;
};

// What one sync pass did.
struct SyncReport {
    enum class Kind {
        initial,  // the first fill of an account
        delta,    // the changes since the stored history id
        resync,   // a full pass after the history id became too old
    };

    Kind kind = Kind::delta;
    std::vector<SyncPhase> phases{};  // in the order the steps ran
    int labels = 0;                   // labels in the label list the pass handled
    int threadsWritten = 0;
    int threadsDeleted = 0;
    int messagesWritten = 0;
    int messagesDeleted = 0;
    int labelChanges = 0;   // label additions and removals applied to stored messages
    int changeRecords = 0;  // change records the provider sent
    int failedItems = 0;    // items this pass could not fetch
    std::optional<std::string> historyID{};  // where the pass left the account

    // The pass's line in the sync log, "nothing new" for a delta pass without change records,
    // and, after a delta pass that wrote mail, the "NewMailStored" signpost event.
    void publish(std::string_view accountID) const;

    bool operator==(const SyncReport&) const = default;
};

template <>
struct RawNames<SyncReport::Kind> {
    static constexpr std::pair<SyncReport::Kind, std::string_view> table[] = {
        {SyncReport::Kind::initial, "initial"},
        {SyncReport::Kind::delta, "delta"},
        {SyncReport::Kind::resync, "resync"},
    };
};

}  // namespace velmo
