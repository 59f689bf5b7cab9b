#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Store;

// How far the sync engine has come with one account, read from the account's progress columns
// (written only by the sync engine) and counts of its stored threads.
struct SyncProgress {
    // Declared in the order the sync moves through them; comparisons follow that order.
    enum class Phase { labels, inbox, bodies, backfill, idle };

    // The error kinds named here; lastError keeps whatever text the sync engine stored.
    struct ErrorKind {
        static constexpr std::string_view offline = "offline";
        static constexpr std::string_view needsReauth = "needsReauth";
        static constexpr std::string_view incomplete = "incomplete";
        static constexpr std::string_view failed = "failed";
        // The database's disk had no room (SQLITE_FULL, SQLite's word for ENOSPC).
        static constexpr std::string_view diskFull = "diskFull";
    };

    // What an observation of the progress watches.
    static constexpr std::array<std::string_view, 2> tables{"account", "thread"};

    std::string accountID{};
    Phase phase = Phase::idle;  // a NULL or unknown stored phase reads as idle
    std::int64_t done = 0;      // the account's stored threads
    std::optional<std::int64_t> total{};
    std::optional<std::int64_t> inboxTotal{};
    std::int64_t inboxStored = 0;  // the account's stored threads in the inbox
    std::optional<std::string> lastError{};

    [[nodiscard]] bool isSyncing() const noexcept { return phase != Phase::idle; }
    // 1 once idle; otherwise done / total capped at 0.99, so a running sync never shows complete;
    // absent without a positive total.
    [[nodiscard]] std::optional<double> fraction() const noexcept { return fraction(phase, done, total); }
    // The same for any progress line, such as one summed over several accounts.
    [[nodiscard]] static std::optional<double> fraction(Phase phase, std::int64_t done,
                                                        std::optional<std::int64_t> total) noexcept;

    // One value per account row, in the account table's rowid order. Throws the access layer's
    // error, or RecordDecodingError for an account row without an id.
    [[nodiscard]] static std::vector<SyncProgress> fetchAll(Connection& db);
    [[nodiscard]] static std::optional<SyncProgress> fetchOne(Connection& db, std::string_view accountID);

    bool operator==(const SyncProgress&) const = default;
};

template <>
struct RawNames<SyncProgress::Phase> {
    using P = SyncProgress::Phase;
    static constexpr std::pair<P, std::string_view> table[] = {
        {P::labels, "labels"}, {P::inbox, "inbox"}, {P::bodies, "bodies"}, {P::backfill, "backfill"}, {P::idle, "idle"},
    };
};

// Every account's progress, read in one read of the store.
[[nodiscard]] asio::awaitable<std::vector<SyncProgress>> syncProgress(Store& store);

}  // namespace velmo

template <>
struct std::hash<velmo::SyncProgress> {
    std::size_t operator()(const velmo::SyncProgress& progress) const noexcept;
};
