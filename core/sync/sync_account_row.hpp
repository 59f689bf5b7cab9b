#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "core/store/store.hpp"
#include "core/store/sync_progress.hpp"

namespace velmo {

// The sync columns of one account row (`sync_phase`, `sync_error`, `threads_total`), as the
// account's sync engine keeps them so that the interface can follow the work through the store.
// Each operation is its own transaction; the engine calls them from its strand, one at a time.
class SyncAccountRow {
public:
    // The mailbox's thread total from the account's profile, asked for at background priority;
    // absent when the provider gives none. May throw; refreshTotals drops its failure.
    using ThreadTotalFetch = std::function<asio::awaitable<std::optional<std::int64_t>>()>;

    SyncAccountRow(Store store, std::string accountID);

    // Logs the phase, then stores it and clears the last step's error. Throws the store's error.
    asio::awaitable<void> setPhase(SyncProgress::Phase phase);
    // Logs the label and the detail, then stores only the label; the phase stays. Throws the
    // store's error.
    asio::awaitable<void> recordStepFailure(std::string label, std::optional<std::string> detail);
    // Sets the phase from the row's own dates, so that a phase an interrupted pass left behind
    // does not outlive it: none before the inbox head is stored, "backfill" while older mail
    // remains, "idle" after. The error stays. Throws the store's error.
    asio::awaitable<void> settlePhase();
    // Fills `threads_total` from the profile while it is unknown; every failure (read, fetch,
    // write) leaves the row as it was and is dropped. Only cancellation is thrown.
    asio::awaitable<void> refreshTotals(ThreadTotalFetch fetchThreadTotal);

private:
    Store store_;
    std::string accountID_;
};

}  // namespace velmo
