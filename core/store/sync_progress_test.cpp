#include "core/store/sync_progress.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/record_decoding_error.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

using SyncProgressPhase = SyncProgress::Phase;

class SyncProgressTest : public StoreFixture {
protected:
    std::vector<SyncProgress> fetchAll() {
        return read([](Connection& db) { return SyncProgress::fetchAll(db); });
    }
    void addThread(const char* accountID, const char* id, bool inInbox) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = accountID, .id = id, .lastDate = Timestamp{1},
                                               .messageCount = 1, .inInbox = inInbox, .stack = Stack::fyi});
        });
    }
};

TEST_F(SyncProgressTest, ReadsNothingWithoutAccounts) { EXPECT_EQ(fetchAll(), std::vector<SyncProgress>{}); }

TEST_F(SyncProgressTest, ReadsAFreshAccountAsIdleAndComplete) {
    addAccount("a1", "ann@example.com");
    const auto progress = fetchAll();
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], (SyncProgress{.accountID = "a1", .phase = SyncProgressPhase::idle}));
    EXPECT_FALSE(progress[0].isSyncing());
    EXPECT_EQ(progress[0].fraction(), 1.0);
}

TEST_F(SyncProgressTest, ReadsTheProgressColumnsAndCountsTheStoredThreads) {
    // Rowid order, not id or address order.
    addAccount("z9", "zed@example.com");
    addAccount("a1", "ann@example.com");
    addThread("z9", "t1", true);
    addThread("z9", "t2", false);
    addThread("z9", "t3", true);
    addThread("a1", "t1", false);
    write([](Connection& db) {
        db.execute("UPDATE account SET sync_phase = 'inbox', threads_total = 200, inbox_total = 40, "
                   "sync_error = 'rateLimited' WHERE id = 'z9'");
        db.execute("UPDATE account SET sync_phase = 'Bodies' WHERE id = 'a1'");
    });
    EXPECT_EQ(fetchAll(), (std::vector<SyncProgress>{
                              {.accountID = "z9", .phase = SyncProgressPhase::inbox, .done = 3, .total = 200, .inboxTotal = 40,
                               .inboxStored = 2, .lastError = "rateLimited"},
                              {.accountID = "a1", .phase = SyncProgressPhase::idle, .done = 1, .inboxStored = 0},
                          }));
    write([](Connection& db) { db.execute("UPDATE account SET sync_phase = 'bodies' WHERE id = 'a1'"); });
    EXPECT_EQ(read([](Connection& db) { return SyncProgress::fetchOne(db, "a1"); })->phase, SyncProgressPhase::bodies);
    EXPECT_EQ(read([](Connection& db) { return SyncProgress::fetchOne(db, "b2"); }), std::nullopt);
    EXPECT_EQ(blockOn(AsyncRuntime::shared().workers(), syncProgress(store)), fetchAll());
}

TEST_F(SyncProgressTest, FailsOnAnAccountRowWithoutAnId) {
    write([](Connection& db) {
        db.execute("INSERT INTO account (id, email, sync_state) VALUES (NULL, 'ann@example.com', 'idle')");
    });
    EXPECT_THROW(fetchAll(), RecordDecodingError);
}

TEST(SyncProgressFraction, IsCappedUntilIdleAndAbsentWithoutATotal) {
    const struct {
        const char* name;
        SyncProgressPhase phase;
        std::int64_t done;
        std::optional<std::int64_t> total;
        std::optional<double> expected;
    } cases[] = {
        {"a quarter", SyncProgressPhase::inbox, 50, 200, 0.25},
        {"nothing yet", SyncProgressPhase::labels, 0, 200, 0.0},
        {"all stored but still running", SyncProgressPhase::bodies, 200, 200, 0.99},
        {"more than the total", SyncProgressPhase::inbox, 250, 200, 0.99},
        {"no total", SyncProgressPhase::inbox, 50, std::nullopt, std::nullopt},
        {"a total of 0", SyncProgressPhase::inbox, 50, 0, std::nullopt},
        {"a negative total", SyncProgressPhase::backfill, 50, -3, std::nullopt},
        {"idle without a total", SyncProgressPhase::idle, 0, std::nullopt, 1.0},
        {"idle short of the total", SyncProgressPhase::idle, 10, 200, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncProgress progress{.accountID = "a1", .phase = c.phase, .done = c.done, .total = c.total};
        EXPECT_EQ(progress.fraction(), c.expected);
        EXPECT_EQ(progress.isSyncing(), c.phase != SyncProgressPhase::idle);
    }
}

TEST(SyncProgressPhase, IsOrderedAndReadFromItsExactText) {
    EXPECT_LT(SyncProgressPhase::labels, SyncProgressPhase::idle);
    EXPECT_LE(SyncProgressPhase::inbox, SyncProgressPhase::inbox);
    EXPECT_GT(SyncProgressPhase::backfill, SyncProgressPhase::bodies);
    EXPECT_GE(SyncProgressPhase::idle, SyncProgressPhase::backfill);
    const std::vector<SyncProgressPhase> phases = {SyncProgressPhase::backfill, SyncProgressPhase::idle, SyncProgressPhase::inbox, SyncProgressPhase::bodies};
    EXPECT_EQ(*std::min_element(phases.begin(), phases.end()), SyncProgressPhase::inbox);

    const auto all = allCases<SyncProgressPhase>();
    EXPECT_EQ(std::vector<SyncProgressPhase>(all.begin(), all.end()),
              (std::vector<SyncProgressPhase>{SyncProgressPhase::labels, SyncProgressPhase::inbox, SyncProgressPhase::bodies, SyncProgressPhase::backfill, SyncProgressPhase::idle}));
    for (const SyncProgressPhase phase : all) EXPECT_EQ(fromRaw<SyncProgressPhase>(rawValue(phase)), phase);
    EXPECT_EQ(rawValue(SyncProgressPhase::backfill), "backfill");
    EXPECT_EQ(fromRaw<SyncProgressPhase>("Idle"), std::nullopt);
    EXPECT_EQ(SyncProgress::ErrorKind::needsReauth, "needsReauth");
    EXPECT_EQ(SyncProgress::tables, (std::array<std::string_view, 2>{"account", "thread"}));
}

}  // namespace
}  // namespace velmo
