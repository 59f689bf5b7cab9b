#include "core/store/sync_progress.hpp"

#include "core/store/record_columns.hpp"
#include "core/store/record_decoding_error.hpp"
#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

constexpr std::string_view kSyncProgressFetchAll = R"sql(SELECT account.id, account.sync_phase, account.threads_total, account.inbox_total, account.sync_error,
  (SELECT COUNT(*) FROM thread WHERE thread.account_id = account.id),
  (SELECT COUNT(*) FROM thread WHERE thread.account_id = account.id AND thread.in_inbox = 1)
FROM account ORDER BY account.rowid)sql";

constexpr double kRunningCap = 0.99;

SyncProgress progressOf(const Row& row) {
    if (row.isNull(0)) throw RecordDecodingError("account", "id", "is NULL");
    const auto phase = row.optionalText(1);
    return SyncProgress{
        .accountID = row.text(0),
        .phase = phase ? fromRaw<SyncProgress::Phase>(*phase).value_or(SyncProgress::Phase::idle)
                       : SyncProgress::Phase::idle,
        .done = row.int64(5),
        .total = row.optionalInt64(2),
        .inboxTotal = row.optionalInt64(3),
        .inboxStored = row.int64(6),
        .lastError = row.optionalText(4),
    };
}

}  // namespace

std::optional<double> SyncProgress::fraction(Phase phase, std::int64_t done,
                                             std::optional<std::int64_t> total) noexcept {
    if (phase == Phase::idle) return 1.0;
    if (!total || *total <= 0) return std::nullopt;
    const double ratio = static_cast<double>(done) / static_cast<double>(*total);
    return ratio < kRunningCap ? ratio : kRunningCap;
}

std::vector<SyncProgress> SyncProgress::fetchAll(Connection& db) { return db.fetchAll(kSyncProgressFetchAll, {}, progressOf); }

std::optional<SyncProgress> SyncProgress::fetchOne(Connection& db, std::string_view accountID) {
    for (auto& progress : fetchAll(db)) {
        if (progress.accountID == accountID) return std::move(progress);
    }
    return std::nullopt;
}

asio::awaitable<std::vector<SyncProgress>> syncProgress(Store& store) {
    co_return co_await store.read([](Connection& db) { return SyncProgress::fetchAll(db); });
}

}  // namespace velmo

std::size_t std::hash<velmo::SyncProgress>::operator()(const velmo::SyncProgress& p) const noexcept {
    return velmo::detail::hashFields(p.accountID, p.phase, p.done, p.total, p.inboxTotal, p.inboxStored, p.lastError);
}
