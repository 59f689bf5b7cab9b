/*
 * Runs the operations of SyncAccountRow to their end against the fixture's store, then reads the
 * row back. Most checks compare four columns at once, so a change to a column that should have
 * stayed also fails the test. Captured log lines show what was logged even when the write failed,
 * and a trigger that refuses updates plays the failing store.
 */
#include "core/sync/sync_account_row.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using SyncAccountRowPhase = SyncProgress::Phase;

// Log lines show only the first eight characters, "a1b2c3d4"; the filter in syncLines and the
// expected messages depend on them.
constexpr const char* kSyncAccountRowAccount = "a1b2c3d4-0000-4000-8000-000000000001";

// A default value has all four columns NULL, which is how addAccount leaves them; tests compare
// with SyncColumns{} to show that nothing was written.
struct SyncColumns {
    std::optional<std::string> phase, error;
    std::optional<std::int64_t> threadsTotal, inboxTotal;
    bool operator==(const SyncColumns&) const = default;
};

class SyncAccountRowTest : public StoreFixture {
protected:
    // The row must exist first: an UPDATE that matches no id succeeds and changes nothing.
    SyncAccountRowTest() { addAccount(kSyncAccountRowAccount, "ann@example.com"); }

    // The text goes into the SQL as it is, so it can set several columns, or NULL, in one call.
    void setColumns(const std::string& assignments) {
        write([&](Connection& db) {
            db.execute("UPDATE account SET " + assignments + " WHERE id = :id", {{":id", kSyncAccountRowAccount}});
        });
    }

    SyncColumns columns() {
        return read([](Connection& db) {
            // The dereference relies on the account row being there. The column order here must
            // match the indexes read below.
            return *db.fetchOne("SELECT sync_phase, sync_error, threads_total, inbox_total FROM account WHERE id = :id",
                                {{":id", kSyncAccountRowAccount}}, [](const Row& row) {
                                    return SyncColumns{row.optionalText(0), row.optionalText(1), row.optionalInt64(2),
                                                       row.optionalInt64(3)};
                                });
        });
    }

    template <class T>
    T run(asio::awaitable<T> work) {
        // Blocks the test's thread until the work ends; what the work throws comes out here, where
        // the tests expect it.
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }

    std::vector<LogLine> syncLines(const LogCapture& capture) {
        std::vector<LogLine> lines;
        for (const LogLine& line : capture.lines()) {
            // Leaves out whatever else is logged during the capture, so that the tests can count
            // lines exactly.
            if (line.category == "sync" && line.message.starts_with("Account a1b2c3d4:")) lines.push_back(line);
        }
        return lines;
    }

    // Every later change of the account row fails, as a full disk or a broken file would.
    void refuseAccountUpdates() {
        // A TEMP trigger belongs to the connection that made it, so this works because later
        // writes use the same one. ABORT undoes the refused UPDATE, and reads still work, so
        // columns() can show the row unchanged.
        write([](Connection& db) {
            db.execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON account BEGIN SELECT RAISE(ABORT, 'refused'); END");
        });
    }

    // Built before the constructor's body adds the account, which is fine because it only keeps
    // the store and the id.
    SyncAccountRow row{store, kSyncAccountRowAccount};
};

TEST_F(SyncAccountRowTest, SetsThePhaseAndClearsTheLastError) {
    // All three columns start filled, so the test sees the error cleared and the total of 10 kept.
    setColumns("sync_phase = 'bodies', sync_error = 'offline', threads_total = 10");
    const LogCapture capture;
    run(row.setPhase(SyncAccountRowPhase::backfill));
    EXPECT_EQ(columns(), (SyncColumns{"backfill", std::nullopt, 10, std::nullopt}));
    const auto lines = syncLines(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::info);
    EXPECT_EQ(lines[0].message, "Account a1b2c3d4: phase backfill");
}

TEST_F(SyncAccountRowTest, RecordsTheFailedStepsLabelButLogsItsDetailOnly) {
    setColumns("sync_phase = 'backfill'");
    const LogCapture capture;
    run(row.recordStepFailure("failed", "404"));
    EXPECT_EQ(columns(), (SyncColumns{"backfill", "failed", std::nullopt, std::nullopt}));
    // A second failure replaces the first label, and the phase stays through both.
    run(row.recordStepFailure("offline", std::nullopt));
    EXPECT_EQ(columns(), (SyncColumns{"backfill", "offline", std::nullopt, std::nullopt}));

    const auto lines = syncLines(capture);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::notice);
    EXPECT_EQ(lines[0].message, "Account a1b2c3d4: sync step stopped, failed 404");
    EXPECT_EQ(lines[1].message, "Account a1b2c3d4: sync step stopped, offline ");
}

TEST_F(SyncAccountRowTest, LogsBeforeAFailingWriteAndThrowsIt) {
    refuseAccountUpdates();
    const LogCapture capture;
    EXPECT_ANY_THROW(run(row.setPhase(SyncAccountRowPhase::labels)));
    EXPECT_ANY_THROW(run(row.recordStepFailure("dailyLimit", std::nullopt)));
    EXPECT_ANY_THROW(run(row.settlePhase()));
    const auto lines = syncLines(capture);
    // Three operations threw but only two lines exist: settlePhase logs nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "Account a1b2c3d4: phase labels");
    EXPECT_EQ(lines[1].message, "Account a1b2c3d4: sync step stopped, dailyLimit ");
    EXPECT_EQ(columns(), SyncColumns{});
}

TEST_F(SyncAccountRowTest, SettlesThePhaseFromTheRowsDates) {
    const struct {
        const char* name;
        std::string row;
        std::optional<std::string> phase;
    } cases[] = {
        {"inbox never stored, whatever the pass left",
         "sync_phase = 'labels', inbox_synced_at = NULL, backfill_done_at = NULL", std::nullopt},
        {"inbox stored, older mail left", "sync_phase = 'bodies', inbox_synced_at = 1000, backfill_done_at = NULL",
         "backfill"},
        {"no phase yet, older mail left", "sync_phase = NULL, inbox_synced_at = 1000, backfill_done_at = NULL",
         "backfill"},
        {"backfill done", "sync_phase = 'inbox', inbox_synced_at = 1000, backfill_done_at = 2000", "idle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the phase and both dates because all of them reuse one row; a column left
        // out would carry over from the case before. The error is set to show that settling keeps
        // it.
        setColumns(c.row + ", sync_error = 'rateLimited'");
        run(row.settlePhase());
        EXPECT_EQ(columns(), (SyncColumns{c.phase, "rateLimited", std::nullopt, std::nullopt}));
    }
}

TEST_F(SyncAccountRowTest, FillsAnUnknownThreadTotalFromTheProfile) {
    // refreshTotals passes NULL for the inbox total, so this 7 has to survive.
    setColumns("inbox_total = 7");
    // Atomic because the profile coroutine counts on a worker while the test reads on its own
    // thread.
    std::atomic<int> asked{0};
    const auto total = [&asked]() -> asio::awaitable<std::optional<std::int64_t>> {
        ++asked;
        co_return 1234;
    };
    run(row.refreshTotals(total));
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(columns(), (SyncColumns{std::nullopt, std::nullopt, 1234, 7}));

    // Known now: the profile is not asked again.
    run(row.refreshTotals(total));
    EXPECT_EQ(asked.load(), 1);
}

TEST_F(SyncAccountRowTest, LeavesAKnownTotalOfZeroAlone) {
    setColumns("threads_total = 0");
    std::atomic<int> asked{0};
    // A coroutine lambda's captures live in the closure, not in its frame. refreshTotals takes the
    // function by value and so keeps this temporary alive while it runs.
    run(row.refreshTotals([&asked]() -> asio::awaitable<std::optional<std::int64_t>> {
        ++asked;
        co_return 50;
    }));
    EXPECT_EQ(asked.load(), 0);
    EXPECT_EQ(columns().threadsTotal, 0);
}

TEST_F(SyncAccountRowTest, DropsEveryFailureOfTheTotalButCancellation) {
    const auto none = []() -> asio::awaitable<std::optional<std::int64_t>> { co_return std::nullopt; };
    // The co_return that is never reached makes this a coroutine, so the exception comes when it
    // is awaited, inside valueOrNothing, and not from the call itself.
    const auto failing = []() -> asio::awaitable<std::optional<std::int64_t>> {
        throw std::runtime_error("profile failed");
        co_return 1;
    };
    const auto fifty = []() -> asio::awaitable<std::optional<std::int64_t>> { co_return 50; };
    const auto cancelled = []() -> asio::awaitable<std::optional<std::int64_t>> {
        std::rethrow_exception(cancellationError());
        co_return 1;
    };

    EXPECT_NO_THROW(run(row.refreshTotals(none)));
    EXPECT_NO_THROW(run(row.refreshTotals(failing)));
    EXPECT_EQ(columns(), SyncColumns{});

    // Caught by hand because isCancellation has to judge the error, not its type alone.
    try {
        run(row.refreshTotals(cancelled));
        ADD_FAILURE() << "cancellation was swallowed";
    } catch (const std::exception& error) {
        EXPECT_TRUE(isCancellation(error)) << error.what();
    }

    // The total is still unknown here, so the fetch runs and gives 50, and the write is the step
    // that fails.
    refuseAccountUpdates();
    EXPECT_NO_THROW(run(row.refreshTotals(fifty)));
    EXPECT_EQ(columns(), SyncColumns{});
}

}  // namespace
}  // namespace velmo
