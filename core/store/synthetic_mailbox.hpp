#pragma once
// A large, reproducible mailbox written straight into the mail database, for fixture runs and
// measurements: up to four accounts with their labels and generated threads, all drawn from one
// seeded stream and dated backwards from one fixed reference time.
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/store/account.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
class Store;

namespace SyntheticMailbox {

struct Options {
    // accountCount is clamped to 1...4; the other values are kept as given.
    Options(std::int64_t threadCount, std::int64_t accountCount, std::uint64_t seed, double inboxFraction,
            std::int64_t threadsWithBodies) noexcept;

    std::int64_t threadCount;        // over all accounts together
    std::int64_t accountCount;
    std::uint64_t seed;              // initial state of the stream
    double inboxFraction;            // chance that a thread is in the inbox
    std::int64_t threadsWithBodies;  // per account: threads below this index get bodies

    bool operator==(const Options&) const = default;
};

// Rows written, per table.
struct Summary {
    std::int64_t accounts = 0;
    std::int64_t labels = 0;
    std::int64_t threads = 0;
    std::int64_t threadLabels = 0;
    std::int64_t messages = 0;
    std::int64_t bodies = 0;
    std::int64_t attachments = 0;

    bool operator==(const Summary&) const = default;
};

// 2026-11-01 12:00:00 UTC. Accounts record it as their sync times; every thread and message date
// lies before it, so a caller moves the mailbox to the present by adding (now - referenceTime).
inline constexpr Timestamp referenceTime{1'793'534'400'000};

// Writes the mailbox into a store that holds none of its accounts: per account one transaction
// for the account and its labels, then one per batch of at most 5,000 threads. The first failing
// transaction is rolled back and its database error thrown; those committed before it stay.
// Throws std::invalid_argument, before writing anything, for a negative threadCount or an
// accountCount above 4; an accountCount of 0 or less writes nothing.
[[nodiscard]] asio::awaitable<Summary> populate(Store store, Options options);

// The 15 labels of a fixture account: ten system labels, four spaces, and the snoozed label.
[[nodiscard]] std::vector<MailLabel> labels(std::string_view accountID);

// Inside an open write transaction: the account, then its labels in order, each with a plain
// insert that fails on an existing key.
void insertAccount(const Account& account, const std::vector<MailLabel>& labels, Connection& db);

}  // namespace SyntheticMailbox

}  // namespace velmo

template <>
struct std::hash<velmo::SyntheticMailbox::Options> {
    std::size_t operator()(const velmo::SyntheticMailbox::Options& options) const noexcept;
};

template <>
struct std::hash<velmo::SyntheticMailbox::Summary> {
    std::size_t operator()(const velmo::SyntheticMailbox::Summary& summary) const noexcept;
};
