#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/gmail/sync_problem.hpp"
#include "core/sync/sync_writer.hpp"

namespace velmo {

// What one run of the thread store step did with the references it was given.
struct StoredThreads {
    int stored = 0;       // fetched threads written, the deferred ones left out, over all slices
    int unchanged = 0;    // references skipped because the stored copy is current
    int failed = 0;       // fetches that failed and were not tried again
    int rateLimited = 0;  // throttled threads given up after their retries
    std::optional<SyncProblem> problem{};  // the most severe provider problem kept
    // The threads behind `failed` that were not throttled, in the order they failed: a throttled
    // fetch passes once the provider lets it, these may keep failing.
    std::vector<std::string> failedIDs{};
    SyncStats stats{};                     // the sum of every slice's write

    bool operator==(const StoredThreads&) const = default;
};

}  // namespace velmo
