#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/gmail/sync_problem.hpp"
#include "core/sync/remote_thread.hpp"

namespace velmo {

// The outcome of fetching a batch of listed threads.
struct FetchedThreads {
    std::vector<RemoteThread> threads{};      // in request order
    std::vector<std::string> missing{};       // the provider has no such thread any more; not a failure
    int failed = 0;                         // fetches that failed for any other reason
    std::vector<std::string> rateLimited{};   // the failed ids that were throttled
    std::optional<SyncProblem> problem{};     // the most severe provider problem among the failures

    // Counts a failed fetch. `cause` is the provider problem behind it, if any: a throttled fetch
    // (`rateLimited`) is also listed in `rateLimited`; failures of no provider problem only count.
    void recordFailure(const std::string& threadID, std::optional<SyncProblem> cause);

    // Keeps the more severe of the kept problem and `candidate`; of equal severity the candidate,
    // the later one, wins. From least to most severe: rateLimited, dailyLimit, refused, then
    // blockedByAdmin, missingPermission and apiNotEnabled alike.
    static void mergeProblem(std::optional<SyncProblem>& kept, SyncProblem candidate) noexcept;

    bool operator==(const FetchedThreads&) const = default;
};

}  // namespace velmo
