/*
 * Converts accounts to and from their database rows, looks them up by email or by lowest id, and
 * removes an account with everything stored under it. Writing and reading share the keys of
 * Account::CodingKeys, so the two conversions have to change together. The deletes of a purge run
 * one after another on the caller's connection, so whether they stand or fall as one depends on
 * the transaction the caller holds.
 */
#include "core/store/account.hpp"

#include "core/store/record_columns.hpp"
#include "core/store/search_index_row.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using AccountKey = Account::CodingKeys;

constexpr std::string_view kFetchByEmail = R"sql(SELECT * FROM account WHERE email = :email)sql";
// Ordering by id makes the answer repeatable; it is the lowest id, not necessarily the account
// added first.
constexpr std::string_view kFetchFirstAccount = R"sql(SELECT * FROM account ORDER BY id LIMIT 1)sql";

// The full-text index has no reference to the account, and these six tables none in the schema;
// each is cleared by its own account_id column before the account row goes.
constexpr std::string_view kPurgeDrafts = R"sql(DELETE FROM draft WHERE account_id = :id)sql";
constexpr std::string_view kPurgePendingActions = R"sql(DELETE FROM pending_action WHERE account_id = :id)sql";
constexpr std::string_view kPurgeAttachments = R"sql(DELETE FROM attachment WHERE account_id = :id)sql";
constexpr std::string_view kPurgeMessageBodies = R"sql(DELETE FROM message_body WHERE account_id = :id)sql";
constexpr std::string_view kPurgeMessages = R"sql(DELETE FROM message WHERE account_id = :id)sql";
constexpr std::string_view kPurgeThreadLabels = R"sql(DELETE FROM thread_label WHERE account_id = :id)sql";
// The schema's cascades and the thread trigger take the account's remaining rows with it.
constexpr std::string_view kAccountDeleteAccount = R"sql(DELETE FROM account WHERE id = :id)sql";

std::string_view accountColumn(AccountKey key) { return rawValue(key); }

}  // namespace

RecordRow Account::toRow() const {
    // The values are handed over without column names, so their order and their count of eight
    // matter, and a new field has to be added both here and in fromRow.
    return detail::rowOf<AccountKey>(std::array<SqlValue, 8>{
        detail::columnValue(id), detail::columnValue(email), detail::columnValue(historyID),
        detail::columnValue(syncState), detail::columnValue(backfillPage), detail::columnValue(watchExpires),
        detail::columnValue(inboxSyncedAt), detail::columnValue(backfillDoneAt)});
}

// Columns are read by name, so the column order that SELECT * returns does not matter.
Account Account::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return Account{
        .id = read.text(accountColumn(AccountKey::id)),
        .email = read.text(accountColumn(AccountKey::email)),
        .historyID = read.optionalText(accountColumn(AccountKey::historyID)),
        .syncState = read.enumeration<SyncState>(accountColumn(AccountKey::syncState)),
        .backfillPage = read.optionalText(accountColumn(AccountKey::backfillPage)),
        .watchExpires = read.optionalTimestamp(accountColumn(AccountKey::watchExpires)),
        .inboxSyncedAt = read.optionalTimestamp(accountColumn(AccountKey::inboxSyncedAt)),
        .backfillDoneAt = read.optionalTimestamp(accountColumn(AccountKey::backfillDoneAt)),
    };
}

std::optional<Account> Account::fetchOne(Connection& db, std::string_view email) {
    return db.fetchOne(kFetchByEmail, {{":email", email}}, fromRow);
}

std::optional<Account> Account::fetchFirst(Connection& db) { return db.fetchOne(kFetchFirstAccount, {}, fromRow); }

bool Account::purge(Connection& db, std::string_view id) {
    SearchIndexRow::deleteAccount(db, id);
    // Runs before the account row is deleted, because these rows are found by their own account_id
    // and nothing in the schema would remove them with it.
    for (const auto statement : {kPurgeDrafts, kPurgePendingActions, kPurgeAttachments,
                                 kPurgeMessageBodies, kPurgeMessages, kPurgeThreadLabels}) {
        db.execute(statement, {{":id", id}});
    }
    db.execute(kAccountDeleteAccount, {{":id", id}});
    // Asked right after the last delete, so the answer is about the account row: an id with
    // leftover drafts but no account gives false.
    return db.changes() > 0;
}

}  // namespace velmo

std::size_t std::hash<velmo::Account>::operator()(const velmo::Account& a) const noexcept {
    // Covers the same eight fields that toRow writes, so changing any of them in an account used
    // as a hash key would make it unfindable.
    return velmo::detail::hashFields(a.id, a.email, a.historyID, a.syncState, a.backfillPage, a.watchExpires,
                                     a.inboxSyncedAt, a.backfillDoneAt);
}
