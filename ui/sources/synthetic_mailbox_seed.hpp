#pragma once
// Fills an empty mail database with the generated mailbox for a fixture run and makes it look
// current: every date moved so the mail ends at the present, every account fully synced, snoozed
// threads given wake times, and the full-text index built when it is empty.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
class Store;

namespace SyntheticMailboxSeed {

// Generates only when the database holds no account (true then); otherwise only builds an empty
// full-text index (false). The account count is clamped to 1...4; threads with bodies default to
// 250. Throws the first failing step's error; the steps before it stay done.
[[nodiscard]] asio::awaitable<bool> generate(Store store, std::int64_t threadCount, std::int64_t accountCount,
                                             std::chrono::system_clock::time_point now,
                                             std::optional<std::int64_t> threadsWithBodies = std::nullopt);

// How a seeding that start-up waits for ended.
enum class SeedOutcome {
    generated,  // the mailbox was generated
    kept,       // the database already held accounts
    failed,     // a step failed (logged); the steps before it stay done
    timedOut,   // still running when the wait ended (logged); it goes on by itself
};

// Seeds `fixture` threads in two accounts and blocks the calling thread until that ends, at most
// `limit`. The seeding runs on `pool` (the shared blocking pool when empty) and never needs the
// caller's executor, so a caller that blocks its own thread, as start-up blocks the main thread,
// cannot hold it up. After a time-out the database shows what the seeding had committed, and the
// rest arrives as it commits.
[[nodiscard]] SeedOutcome seedAndWait(Store store, std::int64_t fixture, std::chrono::system_clock::time_point now,
                                      std::chrono::milliseconds limit, asio::any_io_executor pool = {});

// Inside the caller's write transaction: adds (now - the generator's reference time) to every
// thread and message date, marks every account's inbox pass and backfill done at `now`, and
// snoozes each snoozed thread outside the inbox until now + 2 h + (its row id mod 143) × 2 h.
void moveToPresent(Connection& db, Timestamp now);

}  // namespace SyntheticMailboxSeed

}  // namespace velmo
