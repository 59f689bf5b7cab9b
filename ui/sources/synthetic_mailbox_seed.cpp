/*
 * Seeding is one coroutine: on a store without accounts it populates the generated mailbox, adopts
 * its label spaces and moves it to the present, then it fills the full-text index if that has no
 * rows. A blocking caller reaches the same coroutine through a pool, with a shared promise
 * carrying the outcome back to the waiting thread. The wait may give up early, so the promise
 * belongs to the coroutine and not to the waiter.
 */
#include "ui/sources/synthetic_mailbox_seed.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "core/queries/mail_search.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/space_store.hpp"
#include "core/store/store.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo::SyntheticMailboxSeed {
namespace {

// No WHERE clause here or in the two statements below, so they touch every row. Running the shift
// twice would add it twice, which is why generation runs it only on a mailbox it has just
// populated.
constexpr std::string_view kInboxFixtureShiftThreads = "UPDATE thread SET last_date = last_date + ?";
constexpr std::string_view kInboxFixtureShiftMessages = "UPDATE message SET date = date + ?";
constexpr std::string_view kInboxFixtureSynced = "UPDATE account SET inbox_synced_at = ?, backfill_done_at = ?";
// The row id spreads the wake times: row 143 gives 143 % 143 = 0 and wakes at now + 2 h, row 144
// at now + 4 h, and row 142 latest of all at now + 286 h.
constexpr std::string_view kInboxFixtureSnooze =
    "INSERT INTO snooze (account_id, thread_id, wake_at)\n"
    "SELECT t.account_id, t.id, ? + 7200000 + (t.rowid % 143) * 7200000\n"
    "FROM thread t\n"
    "JOIN thread_label l ON l.account_id = t.account_id AND l.thread_id = t.id\n"
    "JOIN label ON label.account_id = l.account_id AND label.id = l.label_id\n"
    "WHERE label.role = 'snoozed' AND t.in_inbox = 0";

constexpr std::uint64_t kInboxFixtureSeed = 1;
constexpr double kInboxFixtureInboxFraction = 0.8;
constexpr std::int64_t kInboxFixtureThreadsWithBodies = 250;
constexpr std::int64_t kInboxFixtureSeedAccounts = 2;

const Logger& fixtureLog() {
    static const Logger logger("velmo", "fixture");
    return logger;
}

// Sets the outcome once, whether the seeding ends, fails or is cancelled with its pool.
asio::awaitable<void> seedOnPool(Store store, std::int64_t fixture, std::chrono::system_clock::time_point now,
                                 std::shared_ptr<std::promise<SeedOutcome>> done) {
    // Stays at failed when the handler below runs, since only a finished generation overwrites it.
    SeedOutcome outcome = SeedOutcome::failed;
    try {
        const bool generated = co_await generate(std::move(store), fixture, kInboxFixtureSeedAccounts, now);
        outcome = generated ? SeedOutcome::generated : SeedOutcome::kept;
    } catch (const std::exception& error) {
        const std::string kind = thrownTypeName(std::current_exception());
        fixtureLog().error("Seeding the store fixture failed: %{public}s %s", std::string_view(kind),
                           std::string_view(error.what()));
    }
    // Placed after the handler so that success and a caught error both end the wait. After a
    // time-out nobody listens, but the shared pointer still keeps the promise valid.
    done->set_value(outcome);
}

}  // namespace

SeedOutcome seedAndWait(Store store, std::int64_t fixture, std::chrono::system_clock::time_point now,
                        std::chrono::milliseconds limit, asio::any_io_executor pool) {
    if (!pool) pool = AsyncRuntime::shared().blocking();
    auto done = std::make_shared<std::promise<SeedOutcome>>();
    // Taken before the promise is moved away. From then on the coroutine alone owns it, so
    // destroying an unfinished coroutine breaks the promise and wakes the waiter.
    std::future<SeedOutcome> outcome = done->get_future();
    asio::co_spawn(pool, seedOnPool(std::move(store), fixture, now, std::move(done)), asio::detached);
    if (outcome.wait_for(limit) != std::future_status::ready) {
        fixtureLog().error("Seeding the store fixture is still running after %ld ms; going on with what it wrote",
                           static_cast<long>(limit.count()));
        return SeedOutcome::timedOut;
    }
    try {
        return outcome.get();
    } catch (const std::future_error&) {
        // The pool went away before the seeding could end.
        return SeedOutcome::failed;
    }
}

void moveToPresent(Connection& db, Timestamp now) {
    // One shift for both tables keeps each thread's last date in step with its messages. It is
    // negative when now lies before the reference time.
    const std::int64_t shift = now.milliseconds - SyntheticMailbox::referenceTime.milliseconds;
    executeInOrder(db, kInboxFixtureShiftThreads, {shift});
    executeInOrder(db, kInboxFixtureShiftMessages, {shift});
    executeInOrder(db, kInboxFixtureSynced, {now.milliseconds, now.milliseconds});
    executeInOrder(db, kInboxFixtureSnooze, {now.milliseconds});
}

asio::awaitable<bool> generate(Store store, std::int64_t threadCount, std::int64_t accountCount,
                               std::chrono::system_clock::time_point now,
                               std::optional<std::int64_t> threadsWithBodies) {
    auto countAccounts = [](Connection& db) { return db.fetchInt64("SELECT COUNT(*) FROM account").value_or(0); };
    const bool empty = co_await store.read(countAccounts) == 0;
    if (empty) {
        const SyntheticMailbox::Options options(threadCount, std::clamp<std::int64_t>(accountCount, 1, 4),
                                                kInboxFixtureSeed, kInboxFixtureInboxFraction,
                                                threadsWithBodies.value_or(kInboxFixtureThreadsWithBodies));
        co_await SyntheticMailbox::populate(store, options);
        co_await adoptLabelSpaces(store);
        const Timestamp present = Timestamp::fromDate(now);
        auto move = [present](Connection& db) { moveToPresent(db, present); };
        co_await store.write(move);
    }
    auto indexHasRows = [](Connection& db) {
        return db.fetchInt64("SELECT EXISTS (SELECT 1 FROM search_index LIMIT 1)").value_or(0) != 0;
    };
    // Outside the branch above, so a database that was kept also gets its index.
    if (!co_await store.read(indexHasRows)) co_await rebuildSearchIndex(store);
    // Tells whether a mailbox was generated, not whether the index was rebuilt.
    co_return empty;
}

}  // namespace velmo::SyntheticMailboxSeed
