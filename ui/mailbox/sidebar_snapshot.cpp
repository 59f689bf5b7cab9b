/*
 * Derives the sidebar's inbox total and its sign-in and offline notices from the snapshot's fields
 * on each call, storing no result, and hashes the snapshot in step with its equality.
 */
#include "ui/mailbox/sidebar_snapshot.hpp"

#include <algorithm>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::int64_t SidebarSnapshot::inboxCount() const noexcept {
    std::int64_t sum = 0;
    for (const auto& entry : stackCounts) sum += entry.second;
    return sum;
}

std::optional<AccountSummary> SidebarSnapshot::accountNeedingReauth() const {
    const auto found = std::find_if(accounts.begin(), accounts.end(), [](const AccountSummary& account) {
        return account.syncState == AccountSyncState::needsReauth;
    });
    if (found == accounts.end()) return std::nullopt;
    return *found;
}

bool SidebarSnapshot::showsOffline() const noexcept {
    // The snapshot's own flag is tested first; the accounts are looked at only when it is false.
    return isOffline || std::ranges::any_of(accounts, &AccountSummary::cannotReachGmail);
}

}  // namespace velmo

std::size_t std::hash<velmo::SidebarSnapshot>::operator()(const velmo::SidebarSnapshot& s) const noexcept {
    std::size_t seed = velmo::hashFields(s.spaces, s.allUnreadCount, s.accounts);
    // The map's entries in key order, which is the same for equal maps.
    velmo::hashCombine(seed, s.stackCounts.size());
    // An entry with a count of zero still changes the hash, just as it makes two maps unequal.
    for (const auto& [stack, count] : s.stackCounts) {
        velmo::hashCombine(seed, velmo::hashFields(velmo::rawValue(stack), count));
    }
    velmo::hashCombine(seed, velmo::hashFields(s.laterCount, s.isOffline, s.isDiskFull, s.syncProgress, s.allMailCount));
    return seed;
}
