#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/store/record_row.hpp"
#include "core/store/sync_state.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// One signed-in Gmail mailbox with its sync position. The table's progress columns (sync_phase,
// threads_total, inbox_total, sync_error) belong to the sync engine and are not fields: writing an
// account leaves them alone.
struct Account {
    std::string id{};
    std::string email{};
    std::optional<std::string> historyID{};
    SyncState syncState = SyncState::idle;
    std::optional<std::string> backfillPage{};
    std::optional<Timestamp> watchExpires{};
    std::optional<Timestamp> inboxSyncedAt{};
    std::optional<Timestamp> backfillDoneAt{};

    static constexpr std::string_view tableName = "account";
    enum class CodingKeys { id, email, historyID, syncState, backfillPage, watchExpires, inboxSyncedAt, backfillDoneAt };
    static constexpr std::array primaryKey{CodingKeys::id};

    [[nodiscard]] RecordRow toRow() const;
    // Throws RecordDecodingError for a row that breaks the reading rule.
    [[nodiscard]] static Account fromRow(const Row& row);

    [[nodiscard]] static std::optional<Account> fetchOne(Connection& db, std::string_view email);
    // The account whose id sorts first in byte order; none in a store without accounts.
    [[nodiscard]] static std::optional<Account> fetchFirst(Connection& db);
    // Removes the account and all of its stored mail; false when no account has the id. Needs a
    // write; the first failing statement throws and the caller's transaction undoes the rest.
    static bool purge(Connection& db, std::string_view id);

    bool operator==(const Account&) const = default;
};

template <>
struct RawNames<Account::CodingKeys> {
    using K = Account::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::id, "id"},
        {K::email, "email"},
        {K::historyID, "history_id"},
        {K::syncState, "sync_state"},
        {K::backfillPage, "backfill_page"},
        {K::watchExpires, "watch_expires"},
        {K::inboxSyncedAt, "inbox_synced_at"},
        {K::backfillDoneAt, "backfill_done_at"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::Account> {
    std::size_t operator()(const velmo::Account& account) const noexcept;
};
