#pragma once
// The sidebar snapshot of the store-backed source: spaces and accounts with their unread numbers,
// the stack and later counts of the place shown, all stored threads, and the sync progress line.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store/sync_progress.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

class Connection;
struct StoreMailbox;

// One snapshot in the caller's read access; the space id narrows only the stack and later counts.
// Throws the database error; writes nothing.
[[nodiscard]] SidebarSnapshot readSidebarSnapshot(Connection& db, const std::optional<std::string>& spaceID);

// The count form of the query for each account, summed per stack; stack texts other than the
// three stacks are not counted. Throws the database error.
[[nodiscard]] std::map<StackKind, std::int64_t> countStacks(const ThreadQuery& query,
                                                            const std::vector<std::string>& accountIDs,
                                                            const StoreMailbox& mailbox, Connection& db);

// The sync line over the given accounts' progress: idle when none is syncing; else the earliest
// phase, the stored threads of the syncing accounts, their total when each has one, and retrying
// when one of them failed other than by being offline (or is in error without a stored text).
[[nodiscard]] SyncProgressSummary summarizeSyncProgress(const std::vector<SyncProgress>& progress,
                                                        const std::set<std::string>& errorAccounts);

}  // namespace velmo
