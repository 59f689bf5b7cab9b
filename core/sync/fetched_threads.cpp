#include "core/sync/fetched_threads.hpp"

namespace velmo {
namespace {

int severity(SyncProblem problem) noexcept {
    switch (problem) {
    case SyncProblem::rateLimited:
        return 0;
    case SyncProblem::dailyLimit:
        return 1;
    case SyncProblem::refused:
        return 2;
    case SyncProblem::blockedByAdmin:
    case SyncProblem::missingPermission:
    case SyncProblem::apiNotEnabled:
        return 3;
    }
    return 2;
}

}  // namespace

void FetchedThreads::recordFailure(const std::string& threadID, std::optional<SyncProblem> cause) {
    ++failed;
    if (!cause) return;
    if (*cause == SyncProblem::rateLimited) rateLimited.push_back(threadID);
    mergeProblem(problem, *cause);
}

void FetchedThreads::mergeProblem(std::optional<SyncProblem>& kept, SyncProblem candidate) noexcept {
    if (!kept || severity(candidate) >= severity(*kept)) kept = candidate;
}

}  // namespace velmo
