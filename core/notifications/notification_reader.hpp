#pragma once
#include <set>

#include "core/notifications/notification_ledger.hpp"
#include "core/notifications/notification_snapshot.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
class NotificationSpaceResolving;

namespace NotificationReader {

// The accounts, the threads the planner decides on and the badge's count, all read on `db`, which
// the caller holds inside one read transaction. The threads are each account's newest 1,000 after
// its floor (none for an account without one) and every thread the ledger shows or `restore`
// names, whatever its date; the facts that cost a query each are read only for unread inbox
// threads. Throws the first query's error; there is no partial snapshot.
[[nodiscard]] NotificationSnapshot snapshot(Connection& db, const NotificationLedger& ledger,
                                            const NotificationSpaceResolving& spaces, Timestamp now,
                                            const std::set<ThreadRef>& restore);

}  // namespace NotificationReader

}  // namespace velmo
