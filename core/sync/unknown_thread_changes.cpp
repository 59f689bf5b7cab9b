/*
 * Counts the running fetches and, while there is one, keeps the newest marker of each changed
 * thread. The public methods take the mutex, while State has no lock of its own and relies on its
 * caller.
 */
#include "core/sync/unknown_thread_changes.hpp"

namespace velmo {

void UnknownThreadChanges::State::record(const std::map<std::string, std::string>& given, const MarkerOrder& order) {
    if (fetches <= 0) return;
    for (const auto& [threadID, marker] : given) {
        const auto [held, inserted] = markers.try_emplace(threadID, marker);
        // After 50, a 40 changes nothing and a 60 replaces it. A pair that isOlder does not rank
        // leaves the held marker.
        if (!inserted && order.isOlder(held->second, marker)) held->second = marker;
    }
}

void UnknownThreadChanges::fetchStarted() {
    const std::lock_guard lock(mutex_);
    ++state_.fetches;
}

void UnknownThreadChanges::fetchEnded() {
    const std::lock_guard lock(mutex_);
    // A surplus call stops at zero. Below it, the next fetch would not lift the count above zero
    // and its changes would be dropped.
    if (state_.fetches <= 1) {
        state_.fetches = 0;
        state_.markers.clear();
    } else {
        --state_.fetches;
    }
}

void UnknownThreadChanges::record(const std::map<std::string, std::string>& markers, const MarkerOrder& order) {
    const std::lock_guard lock(mutex_);
    state_.record(markers, order);
}

std::optional<std::string> UnknownThreadChanges::marker(const std::string& threadID) const {
    const std::lock_guard lock(mutex_);
    const auto found = state_.markers.find(threadID);
    if (found == state_.markers.end()) return std::nullopt;
    return found->second;
}

}  // namespace velmo
