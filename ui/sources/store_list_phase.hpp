#pragma once
// The loading phase of the thread list, from the accounts' sync columns and whether any thread
// is stored.
#include <utility>
#include <vector>

#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"

namespace velmo {

class Connection;

namespace StoreListPhase {

struct Account {
    AccountSyncState syncState = AccountSyncState::idle;
    bool hasInbox = false;    // the first inbox pass is stored
    bool hasAllMail = false;  // the backfill of older mail is finished

    bool operator==(const Account&) const = default;
};

// Every account in row order, as the sidebar shows it (no short name, no unread count yet) and
// as the list phase needs it. Unknown sync states read as idle, unknown sync errors as no issue.
// Throws the database error.
[[nodiscard]] std::vector<std::pair<AccountSummary, Account>> accounts(Connection& db);

// With threads stored: ready, loading more while an account that is not failing (needing a new
// sign-in or in error) lacks its older mail. Without: ready when no account lacks its inbox,
// else first sync while one of those is not failing, else failed.
[[nodiscard]] ListPhase phase(const std::vector<Account>& accounts, bool hasThreads) noexcept;

// The phase from the store, in the caller's read access. Throws the database error.
[[nodiscard]] ListPhase current(Connection& db);

}  // namespace StoreListPhase

}  // namespace velmo
