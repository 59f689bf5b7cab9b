/*
 * Keeps, per thread id, how many fetches failed in a row and when the next one may run. due()
 * drops the entries of threads no longer listed and filters the rest, and record() then takes the
 * outcome of the attempt. Neither reads a clock: the caller passes `now`.
 */
#include "core/sync/thread_refetch_backoff.hpp"

#include <algorithm>
#include <chrono>
#include <set>

namespace velmo {
namespace {

constexpr std::chrono::minutes kRefetchFirstWait{1};
constexpr std::chrono::minutes kRefetchLongestWait{60};

}  // namespace

Duration ThreadRefetchBackoff::delay(int failures) noexcept {
    std::chrono::minutes wait = kRefetchFirstWait;
    // The bound on `wait` ends the loop after six doublings at most, so a huge count cannot
    // overflow: 7 failures reach 64, cut to 60 below. A count of zero or less gives the first
    // wait.
    for (int failure = 1; failure < failures && wait < kRefetchLongestWait; ++failure) wait *= 2;
    return std::min(wait, kRefetchLongestWait);
}

std::vector<std::string> ThreadRefetchBackoff::due(const std::vector<std::string>& threadIDs, Timestamp now) {
    const std::set<std::string> current(threadIDs.begin(), threadIDs.end());
    std::erase_if(waits_, [&current](const auto& entry) { return !current.contains(entry.first); });
    std::vector<std::string> due;
    for (const std::string& threadID : threadIDs) {
        const auto found = waits_.find(threadID);
        if (found == waits_.end() || found->second.due <= now) due.push_back(threadID);
    }
    return due;
}

void ThreadRefetchBackoff::record(const std::vector<std::string>& attempted, const std::vector<std::string>& failed,
                                  Timestamp now) {
    const std::set<std::string> failing(failed.begin(), failed.end());
    for (const std::string& threadID : attempted) {
        if (!failing.contains(threadID)) {
            waits_.erase(threadID);
            continue;
        }
        // A new entry starts at zero failures, so the first failure waits delay(1), one minute.
        Wait& wait = waits_[threadID];
        ++wait.failures;
        const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(delay(wait.failures));
        wait.due = Timestamp{now.milliseconds + pause.count()};
    }
}

}  // namespace velmo
