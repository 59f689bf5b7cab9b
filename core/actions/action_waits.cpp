/*
 * Turns a row's wait into the time left. Both track and untilDue record where a wait ends when
 * they first meet its row; only track removes ends, so it must be given the full list of waiting
 * rows each time.
 */
#include "core/actions/action_waits.hpp"

#include <algorithm>
#include <chrono>
#include <set>

namespace velmo {

ActionWaits::Moment ActionWaits::now() const {
    const Timestamp wall = clock_.now();
    // Without an uptime source the wall clock serves as both.
    return {.wall = wall, .uptime = clock_.uptime ? clock_.uptime() : std::chrono::milliseconds(wall.milliseconds)};
}

void ActionWaits::track(const std::vector<PendingAction>& waiting, Moment now) {
    std::set<std::string> open;
    for (const PendingAction& row : waiting) {
        if (!row.waitMs || !row.notBefore) continue;
        open.insert(row.id);
        (void)untilDue(row, now);
    }
    std::erase_if(ends_, [&open](const auto& entry) { return !open.contains(entry.first); });
}

Duration ActionWaits::untilDue(const PendingAction& row, Moment now) {
    if (!row.notBefore) return Duration::zero();
    const Duration byWall =
        std::max<Duration>(std::chrono::milliseconds(row.notBefore->milliseconds - now.wall.milliseconds), Duration::zero());
    if (!row.waitMs) return byWall;
    auto found = ends_.find(row.id);
    if (found == ends_.end() || found->second.notBefore != *row.notBefore) {
        const Duration whole = std::max<Duration>(std::chrono::milliseconds(*row.waitMs), Duration::zero());
        // With 10 s of waitMs, a notBefore 4 s ahead ends the wait after 4 s, one an hour ahead
        // after 10 s.
        found = ends_.insert_or_assign(row.id, End{*row.notBefore, now.uptime + std::min(byWall, whole)}).first;
    }
    return std::max<Duration>(found->second.at - now.uptime, Duration::zero());
}

}  // namespace velmo
