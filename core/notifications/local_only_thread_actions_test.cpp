/*
 * Runs the local thread actions against a fixture store with two seeded threads and checks the
 * rows and reports they leave. The report hook reads the affected row back through the store while
 * the action is still finishing, and the tests compare rows and reports with copies of the seeded
 * threads changed by hand.
 */
#include "core/notifications/local_only_thread_actions.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

using Performed = LocalOnlyThreadActions::Performed;

class LocalOnlyThreadActionsTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a", "ann@example.com");
        addAccount("b", "bo@example.com");
        write([&](Connection& db) {
            MailRecords::insert(db, stored);
            MailRecords::insert(db, other);
        });
    }

    // Reports, each with whether the store already showed its change when it came.
    struct Report {
        Performed performed;
        std::optional<MailThread> rowThen;
    };

    LocalOnlyThreadActions reportingActions() {
        // The row is read from the store and not taken from the action, so a report sent before
        // the commit would carry the old row and fail the rowThen check.
        return LocalOnlyThreadActions(store, [this](const Performed& performed) {
            const ThreadRef ref = std::visit([](const auto& action) { return action.ref; }, performed.value);
            auto row = store.readSync(
                [&](Connection& db) { return MailThread::fetchOne(db, ref.accountID, ref.threadID); });
            // Locked only after the read, so no database work happens under the mutex. The hook
            // may run on a worker while the test thread holds the list.
            std::lock_guard lock(mutex_);
            reports_.push_back({performed, std::move(row)});
        });
    }

    std::vector<Report> reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    void clearReports() {
        std::lock_guard lock(mutex_);
        reports_.clear();
    }

    std::vector<MailThread> threads() {
        return read([](Connection& db) {
            return MailRecords::fetchAll<MailThread>(db, "SELECT * FROM thread ORDER BY account_id, id");
        });
    }

    std::optional<MailThread> thread(const ThreadRef& ref) {
        return read([&](Connection& db) { return MailThread::fetchOne(db, ref.accountID, ref.threadID); });
    }

    // Test bodies are not coroutines, so this blocks until the action ends. An exception from the
    // action comes out here, which the unknown-thread test relies on.
    static void run(asio::awaitable<void> action) { blockOn(AsyncRuntime::shared().workers(), std::move(action)); }

    const ThreadRef ref{"a", "t1"};
    // Fills the fields that the other row leaves empty, so an update that lost one of them would
    // fail the whole-row comparison.
    const MailThread stored = MailThread::withParticipants(
        "a", "t1", "Quarterly plans", "Shall we meet", {{.name = "Cleo", .email = "cleo@example.org"}},
        Timestamp{1'768'464'000'000}, 3, true, true, Stack::fyi, true, "h-77");
    // Has the same thread id as the first row under another account, so an update that matched on
    // the thread id alone would change it too.
    const MailThread other = MailThread::withParticipants("b", "t1", "Another account's thread", std::nullopt, {},
                                                          Timestamp{1'768'000'000'000}, 1, true, true, Stack::mustSee,
                                                          false, std::nullopt);

private:
    std::mutex mutex_;
    std::vector<Report> reports_;
};

TEST_F(LocalOnlyThreadActionsTest, EachActionSetsOnlyItsFlagAndReportsOnceWritten) {
    const struct {
        const char* name;
        bool archives;
        std::function<void(MailThread&)> change;
        Performed performed;
    } cases[] = {
        {"archive", true, [](MailThread& thread) { thread.inInbox = false; }, {Performed::Archive{ref}}},
        {"mark read", false, [](MailThread& thread) { thread.isUnread = false; }, {Performed::MarkRead{ref}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the seeded row back, because the archive case took it out of the inbox and the
        // expected value below starts from the seeded one.
        write([&](Connection& db) { MailRecords::update(db, stored); });
        clearReports();
        auto actions = reportingActions();
        // The second time finds the flag already set, and still writes and reports.
        for (int time = 0; time < 2; ++time) run(c.archives ? actions.archive(ref) : actions.markRead(ref));

        MailThread expected = stored;
        c.change(expected);
        EXPECT_EQ(thread(ref), expected);
        EXPECT_EQ(thread({"b", "t1"}), other);
        const auto reported = reports();
        ASSERT_EQ(reported.size(), 2u);
        for (const Report& report : reported) {
            EXPECT_EQ(report.performed, c.performed);
            EXPECT_EQ(report.rowThen, expected);
        }
        // Nothing may be queued: a row in pending_action would mean the action reached beyond the
        // thread table.
        EXPECT_EQ(read([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM pending_action"); }), 0);
    }
}

TEST_F(LocalOnlyThreadActionsTest, AnUnknownThreadThrowsWithItsReferenceAndWritesAndReportsNothing) {
    auto actions = reportingActions();
    const std::vector<MailThread> before = threads();
    // Each ref misses in its own way: a known account with an unknown thread, an unknown account
    // with a known thread id, and an account that differs only in letter case.
    for (const ThreadRef& unknown : {ThreadRef{"a", "t2"}, ThreadRef{"c", "t1"}, ThreadRef{"A", "t1"}}) {
        for (const bool archives : {true, false}) {
            SCOPED_TRACE(unknown.accountID + "/" + unknown.threadID + (archives ? " archive" : " mark read"));
            try {
                run(archives ? actions.archive(unknown) : actions.markRead(unknown));
                // Reached only when nothing was thrown; the failure is recorded and the remaining
                // combinations still run.
                ADD_FAILURE() << "no error";
            } catch (const ThreadActionError& error) {
                EXPECT_EQ(error, ThreadActionError::threadNotFound(unknown));
                EXPECT_EQ(error.which(), ThreadActionError::Case::threadNotFound);
                EXPECT_EQ(error.ref(), unknown);
            }
        }
    }
    EXPECT_EQ(threads(), before);
    EXPECT_TRUE(reports().empty());
}

// Covers the default null hook, which must not be called. The second action must also keep the
// first one's change, so both flags are down at the end.
TEST_F(LocalOnlyThreadActionsTest, WithoutAReportHookBothActionsComplete) {
    LocalOnlyThreadActions actions(store);
    run(actions.archive(ref));
    run(actions.markRead(ref));

    MailThread done = stored;
    done.inInbox = false;
    done.isUnread = false;
    EXPECT_EQ(thread(ref), done);
}

}  // namespace
}  // namespace velmo
