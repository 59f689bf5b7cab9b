#include "core/auth/store_account_registry.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "core/auth/auth_error.hpp"
#include "core/store/account.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/search_index_row.hpp"
#include "core/auth/detail/auth_logger.hpp"
#include "platform/log/logger.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

constexpr std::string_view kListAccounts = R"sql(SELECT id, email, sync_state FROM account ORDER BY rowid)sql";
constexpr std::string_view kUpdateAccount =
    R"sql(UPDATE account SET email = :email, sync_state = :syncState WHERE id = :id)sql";
constexpr std::string_view kSetSyncState = R"sql(UPDATE account SET sync_state = :syncState WHERE id = :id)sql";
constexpr std::string_view kAccountTables =
    R"sql(SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name != 'account')sql";
constexpr std::string_view kFullTextTables = R"sql(
SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE % USING fts5(%'
)sql";
constexpr std::string_view kTableColumns = R"sql(SELECT name FROM pragma_table_info(:table))sql";
constexpr std::string_view kStoreAccountRegistryDeleteAccount = R"sql(DELETE FROM account WHERE id = :id)sql";

SignedInAccount::AuthState authStateOf(std::string_view syncState) {
    return syncState == rawValue(SyncState::needsReauth) ? SignedInAccount::AuthState::needsReauth
                                                         : SignedInAccount::AuthState::active;
}

// `active` lifts only the need to sign in again; a running or failed sync keeps its state.
SyncState syncStateFor(SignedInAccount::AuthState state, std::optional<SyncState> stored) {
    if (state == SignedInAccount::AuthState::needsReauth) return SyncState::needsReauth;
    if (!stored || *stored == SyncState::needsReauth) return SyncState::idle;
    return *stored;
}

std::string syncStateText(SignedInAccount::AuthState state, std::optional<SyncState> stored) {
    return std::string(rawValue(syncStateFor(state, stored)));
}

// An SQL identifier in double quotes, inner quotes doubled, so that any table name stays one name.
std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

bool hasAccountIDColumn(Connection& db, const std::string& table) {
    bool found = false;
    db.forEachRow(kTableColumns, {{":table", table}}, [&](const Row& row) {
        if (row.text(0) == "account_id") found = true;
    });
    return found;
}

}  // namespace

StoreAccountRegistry::StoreAccountRegistry(Store store) : store_(std::move(store)) {}

asio::awaitable<std::vector<SignedInAccount>> StoreAccountRegistry::accounts() {
    co_return co_await store_.read([](Connection& db) {
        return db.fetchAll(kListAccounts, {}, [](const Row& row) {
            return SignedInAccount{.id = row.text(0), .email = row.text(1), .authState = authStateOf(row.text(2))};
        });
    });
}

asio::awaitable<void> StoreAccountRegistry::save(SignedInAccount account) {
    auto work = [account = std::move(account)](Connection& db) {
        const auto stored = MailRecords::fetchByKey<Account>(db, {account.id});
        if (stored) {
            db.execute(kUpdateAccount, {{":email", account.email},
                                        {":syncState", syncStateText(account.authState, stored->syncState)},
                                        {":id", account.id}});
            return;
        }
        MailRecords::insert(db, Account{.id = account.id,
                                        .email = account.email,
                                        .syncState = syncStateFor(account.authState, std::nullopt)});
    };
    co_await store_.write(std::move(work));
}

asio::awaitable<void> StoreAccountRegistry::setAuthState(SignedInAccount::AuthState state, std::string accountID) {
    auto work = [state, accountID = std::move(accountID)](Connection& db) {
        const auto stored = MailRecords::fetchByKey<Account>(db, {accountID});
        if (!stored) throw AuthError::unknownAccount();
        db.execute(kSetSyncState, {{":syncState", syncStateText(state, stored->syncState)}, {":id", accountID}});
    };
    co_await store_.write(std::move(work));
}

asio::awaitable<void> StoreAccountRegistry::remove(std::string accountID) {
    // Every per-account table names its account "account_id", so tables added later are reached
    // without a list of them. The recipients' index has no such column: its rows go first, by the
    // rowids of the account's messages.
    auto work = [accountID = std::move(accountID)](Connection& db) {
        SearchIndexRow::deleteAccount(db, accountID);
        const auto tables = db.fetchAll(kAccountTables, {}, [](const Row& row) { return row.text(0); });
        for (const auto& table : tables) {
            if (!hasAccountIDColumn(db, table)) continue;
            db.execute("DELETE FROM " + quotedIdentifier(table) + " WHERE account_id = :id", {{":id", accountID}});
        }
        db.execute(kStoreAccountRegistryDeleteAccount, {{":id", accountID}});
        // A full-text index only marks deleted rows; their words stay in its older segments until
        // those are merged. Merged into one now, nothing of the account's mail is left in them.
        const auto indexes = db.fetchAll(kFullTextTables, {}, [](const Row& row) { return row.text(0); });
        for (const auto& index : indexes) {
            const std::string name = quotedIdentifier(index);
            db.execute("INSERT INTO " + name + " (" + name + ") VALUES ('optimize')");
        }
    };
    co_await store_.write(std::move(work));
    // The log still holds the pages as they were before; emptied, the mail has left every file.
    // The rows are gone whatever happens here: a reader that keeps the log busy leaves it to the
    // checkpoint at quit.
    try {
        co_await store_.checkpointLog();
    } catch (const SqliteError& error) {
        detail::authLogger().error("The log of a removed account's mail was not emptied: %{public}s",
                                   std::string_view(error.what()));
    }
}

}  // namespace velmo
