/*
 * Turns each operation on the account row into one UPDATE keyed by the account id. setPhase and
 * recordStepFailure log before they write, so their line stands even when the store refuses the
 * change. refreshTotals chains a read, a fetch and a write, each awaited through valueOrNothing.
 * The coroutines work through `this`, so the object must outlive every awaitable it returns.
 */
#include "core/sync/sync_account_row.hpp"

#include <string_view>
#include <utility>

#include "core/gmail/sync_logger.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// One statement for both columns, so no reader sees the new phase beside the old step's error.
constexpr std::string_view kSetPhase = "UPDATE account SET sync_phase = :phase, sync_error = NULL WHERE id = :id";

constexpr std::string_view kSetError = "UPDATE account SET sync_error = :label WHERE id = :id";

// The first true branch wins: without inbox_synced_at the phase is NULL even if backfill_done_at
// is set.
constexpr std::string_view kSettlePhase = R"sql(UPDATE account SET sync_phase = CASE
  WHEN inbox_synced_at IS NULL THEN NULL
  WHEN backfill_done_at IS NULL THEN 'backfill'
  ELSE 'idle' END
WHERE id = :id)sql";

constexpr std::string_view kThreadsTotal = "SELECT threads_total FROM account WHERE id = :id";

// A NULL parameter keeps the stored value: 1234 and NULL over a row with inbox_total 7 give 1234
// and 7.
constexpr std::string_view kSetTotals = R"sql(UPDATE account SET threads_total = COALESCE(:threadsTotal, threads_total),
  inbox_total = COALESCE(:inboxTotal, inbox_total)
WHERE id = :id)sql";

// The work's value, or nothing when it fails; a cancelled caller still ends.
template <class T>
asio::awaitable<std::optional<T>> valueOrNothing(asio::awaitable<T> work) {
    try {
        co_return co_await std::move(work);
    } catch (...) {
        // Swallowed here, a cancellation would look like an unknown total and refreshTotals would
        // go on to its next step.
        if (isCancellation(std::current_exception())) throw;
    }
    co_return std::nullopt;
}

}  // namespace

SyncAccountRow::SyncAccountRow(Store store, std::string accountID)
    : store_(std::move(store)), accountID_(std::move(accountID)) {}

asio::awaitable<void> SyncAccountRow::setPhase(SyncProgress::Phase phase) {
    syncLogger().info("Account %{public}s: phase %{public}s", syncLogAccount(accountID_), rawValue(phase));
    co_await store_.write([&](Connection& db) {
        db.execute(kSetPhase, {{":phase", rawValue(phase)}, {":id", accountID_}});
    });
}

asio::awaitable<void> SyncAccountRow::recordStepFailure(std::string label, std::optional<std::string> detail) {
    // An absent detail leaves a trailing space in the line.
    syncLogger().notice("Account %{public}s: sync step stopped, %{public}s %{public}s", syncLogAccount(accountID_),
                        label, detail.value_or(""));
    co_await store_.write([&](Connection& db) { db.execute(kSetError, {{":label", label}, {":id", accountID_}}); });
}

asio::awaitable<void> SyncAccountRow::settlePhase() {
    co_await store_.write([&](Connection& db) { db.execute(kSettlePhase, {{":id", accountID_}}); });
}

asio::awaitable<void> SyncAccountRow::refreshTotals(ThreadTotalFetch fetchThreadTotal) {
    auto readTotal = store_.read([&](Connection& db) { return db.fetchInt64(kThreadsTotal, {{":id", accountID_}}); });
    // The outer optional is empty when the read failed, the inner one when there is no total.
    const auto known = co_await valueOrNothing(std::move(readTotal));
    // 0 is a known total: only NULL, no row or a failed read ask the provider.
    if (known && *known) co_return;

    const auto fetched = co_await valueOrNothing(fetchThreadTotal());
    if (!fetched || !*fetched) co_return;

    const std::int64_t threadsTotal = **fetched;
    auto writeTotal = store_.write([&](Connection& db) {
        db.execute(kSetTotals,
                   {{":threadsTotal", threadsTotal}, {":inboxTotal", SqlValue(nullptr)}, {":id", accountID_}});
        // valueOrNothing needs a value to wrap, as std::optional cannot hold void.
        return true;
    });
    co_await valueOrNothing(std::move(writeTotal));
}

}  // namespace velmo
