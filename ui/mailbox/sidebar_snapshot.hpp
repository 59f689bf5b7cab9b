#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/space_summary.hpp"
#include "ui/mailbox/sync_progress_summary.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// Everything the sidebar shows. The stack counts are a map, so two snapshots with the same
// entries are equal whatever order the source filled them in.
struct SidebarSnapshot {
    std::vector<SpaceSummary> spaces{};  // in sidebar order, each with its unread number
    std::int64_t allUnreadCount = 0;
    std::vector<AccountSummary> accounts{};  // in sidebar order
    std::map<StackKind, std::int64_t> stackCounts{};  // of the inbox shown; a stack without threads may be missing
    std::int64_t laterCount = 0;                      // snoozed threads of the place shown
    bool isOffline = false;
    // The mail database's disk had no room at its last write: nothing new is stored until it has.
    bool isDiskFull = false;
    SyncProgressSummary syncProgress{};
    std::int64_t allMailCount = 0;  // threads stored for all accounts

    // The sum of the stack counts.
    [[nodiscard]] std::int64_t inboxCount() const noexcept;
    // The first account, in list order, that needs a new sign-in.
    [[nodiscard]] std::optional<AccountSummary> accountNeedingReauth() const;
    // Offline as the user meets it: no network, or Gmail out of reach for some account while the
    // network is up.
    [[nodiscard]] bool showsOffline() const noexcept;

    bool operator==(const SidebarSnapshot&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SidebarSnapshot> {
    std::size_t operator()(const velmo::SidebarSnapshot& snapshot) const noexcept;
};
