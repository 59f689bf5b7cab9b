/*
 * Builds the sidebar's numbers from one database connection. readSidebarSnapshot loads the
 * mailbox, counts threads per stack for the inbox and later places, gathers unread counts per
 * account and per space, and joins these by id into the summaries. countStacks and
 * summarizeSyncProgress do the parts that need merging across accounts. No state outlives a call,
 * so consistency between the numbers rests on the read access the caller holds.
 */
#include "ui/sources/store_sidebar_snapshot.hpp"

#include <algorithm>
#include <chrono>

#include "core/queries/space_counts.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/sources/store_list_phase.hpp"
#include "ui/sources/store_mailbox.hpp"
#include "ui/sources/store_thread_index.hpp"

namespace velmo {
namespace {

// Accounts without an unread inbox thread get no row here, so readers of the result must treat a
// missing id as zero.
constexpr std::string_view kSidebarUnreadPerAccount = R"sql(SELECT account_id, COUNT(*) FROM thread
WHERE account_id IN (SELECT id FROM account) AND in_inbox = 1 AND is_unread = 1
GROUP BY account_id)sql";

std::int64_t sidebarValueOr0(const std::map<std::string, std::int64_t>& counts, const std::string& id) {
    const auto found = counts.find(id);
    return found == counts.end() ? 0 : found->second;
}

}  // namespace

std::map<StackKind, std::int64_t> countStacks(const ThreadQuery& query, const std::vector<std::string>& accountIDs,
                                              const StoreMailbox& mailbox, Connection& db) {
    std::map<StackKind, std::int64_t> counts;
    // The count form leaves out the one filter that depends on the time.
    const auto now = std::chrono::system_clock::now();
    for (const std::string& accountID : accountIDs) {
        const auto statement = StoreThreadIndex::statement(query, accountID, mailbox, true, now);
        // An account for which the query has no statement adds nothing, and the others are still
        // counted.
        if (!statement) continue;
        db.forEachRow(statement->sql, statement->bound(), [&counts](const Row& row) {
            // A stack text that maps to no StackKind is dropped. A new map entry starts at 0, so 2
            // and 3 threads of one stack in two accounts give 5.
            if (const auto stack = fromRaw<StackKind>(row.text(0))) counts[*stack] += row.int64(1);
    });
    }
    return counts;
}

SyncProgressSummary summarizeSyncProgress(const std::vector<SyncProgress>& progress,
                                          const std::set<std::string>& errorAccounts) {
    std::vector<const SyncProgress*> active;
    for (const SyncProgress& value : progress) {
        // Idle accounts drop out here, so their counts, totals and errors cannot affect the line.
        if (value.phase != SyncProgress::Phase::idle) active.push_back(&value);
    }
    if (active.empty()) return SyncProgressSummary::idle();

    SyncProgressSummary summary;
    // Relies on the enumerators being declared in sync order, the earliest smallest. Dereferencing
    // is valid because the empty case has returned above.
    summary.phase = (*std::ranges::min_element(active, {}, &SyncProgress::phase))->phase;
    // Starts as a known zero so that the first total can be added to it.
    summary.total = std::int64_t{0};
    for (const SyncProgress* value : active) {
        summary.done += value->done;
        // One missing total makes the sum unknown for good: totals 100, none, 50 end as none,
        // since the reset value fails this test from then on.
        if (summary.total && value->total) {
            *summary.total += *value->total;
        } else {
            summary.total.reset();
        }
        // A stored error decides alone, so an offline account does not count as failed even when
        // it is in errorAccounts. That set is asked only when no error is stored.
        const bool failed = value->lastError ? *value->lastError != SyncProgress::ErrorKind::offline
                                             : errorAccounts.contains(value->accountID);
        summary.isRetrying = summary.isRetrying || failed;
    }
    return summary;
}

SidebarSnapshot readSidebarSnapshot(Connection& db, const std::optional<std::string>& spaceID) {
    const StoreMailbox mailbox = StoreMailbox::load(db);
    std::vector<std::string> accountIDs;
    for (const auto& entry : mailbox.addresses) accountIDs.push_back(entry.first);

    SidebarSnapshot snapshot;
    ThreadQuery query;
    query.spaceID = spaceID;
    query.destination = Destination::inbox();
    for (const auto& entry : countStacks(query, accountIDs, mailbox, db)) {
        // Stacks without threads stay absent from the map rather than appearing with 0.
        if (entry.second >= 1) snapshot.stackCounts.insert(entry);
    }
    // The same query is reused, so the space id still narrows this count.
    query.destination = Destination::later();
    for (const auto& entry : countStacks(query, accountIDs, mailbox, db)) snapshot.laterCount += entry.second;

    std::map<std::string, std::int64_t> unreadByAccount;
    db.forEachRow(kSidebarUnreadPerAccount, {}, [&unreadByAccount](const Row& row) {
        unreadByAccount[row.text(0)] = row.int64(1);
    });
    for (const auto& entry : unreadByAccount) snapshot.allUnreadCount += entry.second;

    std::map<std::string, std::int64_t> unreadBySpace;
    for (const SpaceCounts& counts : SpaceCounts::fetchAll(db)) unreadBySpace[counts.spaceID] = counts.totalUnread();

    const auto accounts = StoreListPhase::accounts(db);
    const std::vector<SyncProgress> progress = SyncProgress::fetchAll(db);
    std::set<std::string> needingReauth;
    std::set<std::string> inError;
    for (const auto& account : accounts) {
        if (account.first.syncState == AccountSyncState::needsReauth) needingReauth.insert(account.first.id);
        if (account.first.syncState == AccountSyncState::error) inError.insert(account.first.id);
    }
    std::vector<SyncProgress> considered;
    for (const SyncProgress& value : progress) {
        // An account waiting for a new sign-in is kept out of the sync line, while its stored
        // threads still count towards all mail below.
        if (!needingReauth.contains(value.accountID)) considered.push_back(value);
        snapshot.allMailCount += value.done;
    }
    snapshot.syncProgress = summarizeSyncProgress(considered, inError);

    for (const StoreMailbox::Space& space : mailbox.spaces) {
        // A space without a usable icon is shown with the label icon, and one without unread
        // threads gets 0.
        snapshot.spaces.push_back(SpaceSummary{space.id, space.name, space.icon.value_or(Icon::label), space.tint,
                                               sidebarValueOr0(unreadBySpace, space.id)});
    }
    for (const auto& account : accounts) {
        AccountSummary summary = account.first;
        summary.unreadCount = sidebarValueOr0(unreadByAccount, summary.id);
        snapshot.accounts.push_back(std::move(summary));
    }
    snapshot.isOffline = false;
    return snapshot;
}

}  // namespace velmo
