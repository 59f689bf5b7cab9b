/*
 * Decides whether the thread list is ready, still in its first sync or failed. One query turns the
 * account rows into pairs of sidebar summary and sync facts, and a function without database
 * access derives the phase from those facts and a flag for stored threads. The entry point that
 * takes only a connection joins the two.
 */
#include "ui/sources/store_list_phase.hpp"

#include <algorithm>

#include "core/store/sync_progress.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo::StoreListPhase {
namespace {

// The row reader addresses these columns by position, 0 to 5, so a change to their order must be
// made there too. Both timestamps are reduced to whether they are set.
constexpr std::string_view kListPhaseAccounts = R"sql(
SELECT id, email, sync_state, inbox_synced_at IS NOT NULL, backfill_done_at IS NOT NULL, sync_error
FROM account ORDER BY rowid
)sql";

constexpr std::string_view kListPhaseHasThreads = "SELECT EXISTS (SELECT 1 FROM thread)";

bool listPhaseFailing(const Account& account) noexcept {
    return account.syncState == AccountSyncState::needsReauth || account.syncState == AccountSyncState::error;
}

}  // namespace

std::vector<std::pair<AccountSummary, Account>> accounts(Connection& db) {
    std::vector<std::pair<AccountSummary, Account>> result;
    db.forEachRow(kListPhaseAccounts, {}, [&result](const Row& row) {
        AccountSummary summary;
        summary.id = row.text(0);
        summary.email = row.text(1);
        summary.syncState = fromRaw<AccountSyncState>(row.text(2)).value_or(AccountSyncState::idle);
        if (const auto issue = row.optionalText(5)) {
            summary.syncIssue = fromRaw<AccountSyncIssue>(*issue);
            // Compares the raw text, so the flag does not depend on whether the text also maps to
            // an issue.
            summary.cannotReachGmail = *issue == SyncProgress::ErrorKind::offline;
        }
        const Account account{summary.syncState, row.boolean(3), row.boolean(4)};
        result.emplace_back(std::move(summary), account);
    });
    return result;
}

ListPhase phase(const std::vector<Account>& accounts, bool hasThreads) noexcept {
    if (hasThreads) {
        // Failing accounts are skipped, so one that needs a new sign-in cannot keep the list
        // loading forever.
        const bool loadingMore = std::ranges::any_of(
            accounts, [](const Account& account) { return !listPhaseFailing(account) && !account.hasAllMail; });
        return ListPhase::ready(loadingMore);
    }
    bool anyWithoutInbox = false;
    bool anyWaiting = false;
    for (const Account& account : accounts) {
        if (account.hasInbox) continue;
        anyWithoutInbox = true;
        anyWaiting = anyWaiting || !listPhaseFailing(account);
    }
    // Also covers an empty account list, since the loop then finds nothing missing.
    if (!anyWithoutInbox) return ListPhase::ready(false);
    return anyWaiting ? ListPhase::firstSync() : ListPhase::failed();
}

ListPhase current(Connection& db) {
    const bool hasThreads = db.fetchInt64(kListPhaseHasThreads).value_or(0) != 0;
    std::vector<Account> states;
    for (const auto& entry : accounts(db)) states.push_back(entry.second);
    return phase(states, hasThreads);
}

}  // namespace velmo::StoreListPhase
