/*
 * These tests run the seeding against in-memory or fixture stores and read the results back
 * through SQL. A fixed present makes every shifted date and wake time predictable, and a second,
 * unshifted mailbox made with equal options serves as the yardstick for the dates. Waiting is
 * tested with an executor that nobody runs at first, so the time-out does not depend on the speed
 * of the machine. The snooze rule is tested on hand-written rows with chosen row ids.
 */
#include "ui/sources/synthetic_mailbox_seed.hpp"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// 2027-01-01 00:00:00.0005 UTC: half a millisecond past, which rounds up.
const auto kInboxFixtureNow = std::chrono::system_clock::time_point(std::chrono::microseconds(1'798'761'600'000'500));
// The microsecond value above is 1,798,761,600,000.5 ms, so a conversion that cut off the fraction
// would end in 000 and fail the exact comparisons below.
constexpr std::int64_t kInboxFixtureNowMs = 1'798'761'600'001;
constexpr std::int64_t kInboxFixtureHour = 3'600'000;

class SyntheticMailboxSeedTest : public StoreFixture {
protected:
    // Blocks the test thread while the workers run the coroutine. The final 5 is the number of
    // threads with bodies.
    bool generateFixture(std::int64_t threadCount, std::int64_t accountCount) {
        return blockOn(AsyncRuntime::shared().workers(),
                       SyntheticMailboxSeed::generate(store, threadCount, accountCount, kInboxFixtureNow, 5));
    }
    // Gives -1 when the query yields no value, which no count or date expected here equals.
    std::int64_t fixtureNumber(std::string_view sql) {
        return read([sql](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }
};

TEST_F(SyntheticMailboxSeedTest, GeneratesOnceAndMovesTheMailboxToThePresent) {
    ASSERT_TRUE(generateFixture(60, 2));

    // The same mailbox generated as it stands, to compare dates with.
    Store plain = Store::inMemory();
    // The options must equal what the seeding uses: 60 threads, 2 accounts, seed 1, inbox fraction
    // 0.8 and 5 threads with bodies. With any other set the two mailboxes would not be comparable.
    blockOn(AsyncRuntime::shared().workers(),
            SyntheticMailbox::populate(plain, SyntheticMailbox::Options(60, 2, 1, 0.8, 5)));
    const std::int64_t shift = kInboxFixtureNowMs - SyntheticMailbox::referenceTime.milliseconds;
    // Threads and messages share one map, so message keys get the prefix "m " to keep a message
    // from overwriting a thread with the same account and id.
    auto dates = [](Connection& db) {
        std::map<std::string, std::int64_t> result;
        db.forEachRow("SELECT account_id || '/' || id, last_date FROM thread", {},
                      [&result](const Row& row) { result[row.text(0)] = row.int64(1); });
        db.forEachRow("SELECT account_id || '/' || id, date FROM message", {},
                      [&result](const Row& row) { result["m " + row.text(0)] = row.int64(1); });
        return result;
    };
    auto expected = plain.readSync(dates);
    // Comparing whole maps afterwards checks the ids as well as the dates, so a missing or extra
    // row fails too.
    for (auto& entry : expected) entry.second += shift;
    EXPECT_EQ(read(dates), expected);
    EXPECT_EQ(fixtureNumber("SELECT COUNT(*) FROM account"), 2);
    // The literal in the SQL is kInboxFixtureNowMs written out; change both together.
    EXPECT_EQ(fixtureNumber("SELECT COUNT(*) FROM account WHERE inbox_synced_at = 1798761600001 "
                            "AND backfill_done_at = 1798761600001"),
              2);
    // Every generated space label has its space.
    EXPECT_EQ(fixtureNumber("SELECT COUNT(*) FROM label WHERE role = 'space' "
                            "AND substr(name, 8) NOT IN (SELECT name FROM space)"),
              0);
    // The zero above would also come out if there were no space labels at all, so this requires
    // that spaces were really made.
    EXPECT_GT(fixtureNumber("SELECT COUNT(*) FROM space"), 0);
    EXPECT_EQ(fixtureNumber("SELECT EXISTS (SELECT 1 FROM search_index LIMIT 1)"), 1);

    // A second call finds accounts and changes nothing.
    const auto before = read(dates);
    EXPECT_FALSE(generateFixture(60, 2));
    EXPECT_EQ(read(dates), before);
    EXPECT_EQ(fixtureNumber("SELECT COUNT(*) FROM account"), 2);

    // An empty full-text index is built again even then.
    const std::int64_t indexRows = fixtureNumber("SELECT COUNT(*) FROM search_index");
    // The accounts stay, so the next call skips generation and reaches only the index check.
    write([](Connection& db) { db.execute("DELETE FROM search_index"); });
    ASSERT_EQ(fixtureNumber("SELECT COUNT(*) FROM search_index"), 0);
    EXPECT_FALSE(generateFixture(60, 2));
    EXPECT_EQ(fixtureNumber("SELECT COUNT(*) FROM search_index"), indexRows);
    EXPECT_EQ(read(dates), before);
}

TEST_F(SyntheticMailboxSeedTest, SeedingWaitsAtMostItsLimitAndGoesOnAfterIt) {
    // A pool nobody runs yet: the seeding cannot have ended when the wait gives up.
    asio::io_context stalled;
    LogCapture log;
    // The coroutine is queued on the context but no thread runs it, so the 20 ms always pass
    // without an outcome.
    EXPECT_EQ(SyntheticMailboxSeed::seedAndWait(store, 6, kInboxFixtureNow, std::chrono::milliseconds(20),
                                             stalled.get_executor()),
              SyntheticMailboxSeed::SeedOutcome::timedOut);
    const auto messages = log.messages();
    EXPECT_TRUE(std::ranges::any_of(messages, [](const std::string& m) { return m.find("still running") != std::string::npos; }));
    // Not even the first step has run, so the store is still without accounts.
    EXPECT_EQ(fixtureNumber("SELECT COUNT(*) FROM account"), 0);

    // Left alone, it commits the rest by itself.
    stalled.run();
    // The context runs out of work only when the queued seeding has ended, so its result can be
    // read at once.
    EXPECT_EQ(fixtureNumber("SELECT COUNT(*) FROM account"), 2);

    // On the blocking pool nothing needs this thread, which only waits; a second seeding keeps
    // what it finds.
    EXPECT_EQ(SyntheticMailboxSeed::seedAndWait(store, 6, kInboxFixtureNow, std::chrono::seconds(60)),
              SyntheticMailboxSeed::SeedOutcome::kept);
    Store fresh = Store::inMemory();
    EXPECT_EQ(SyntheticMailboxSeed::seedAndWait(fresh, 6, kInboxFixtureNow, std::chrono::seconds(60)),
              SyntheticMailboxSeed::SeedOutcome::generated);
    // The fixture number is the total over both accounts, not a count for each.
    EXPECT_EQ(fresh.readSync([](Connection& db) { return db.fetchInt64("SELECT COUNT(*) FROM thread").value_or(0); }), 6);
}

TEST_F(SyntheticMailboxSeedTest, ClampsTheAccountCount) {
    struct Case {
        std::int64_t asked;
        std::int64_t made;
    };
    // Both ends of the clamp: 0 and -3 are raised to 1, and 7 is lowered to 4.
    for (const Case item : {Case{0, 1}, Case{-3, 1}, Case{7, 4}}) {
        Store fresh = Store::inMemory();
        // The explicit 0 for threads with bodies is a value, so the default of 250 does not
        // replace it.
        ASSERT_TRUE(blockOn(AsyncRuntime::shared().workers(),
                            SyntheticMailboxSeed::generate(fresh, 8, item.asked, kInboxFixtureNow, 0)));
        EXPECT_EQ(fresh.readSync([](Connection& db) { return db.fetchInt64("SELECT COUNT(*) FROM account"); }),
                  item.made)
            << "asked " << item.asked;
    }
}

TEST_F(SyntheticMailboxSeedTest, SnoozesSnoozedThreadsOutsideTheInboxByRowID) {
    addAccount("a1", "me@example.com");
    write([](Connection& db) {
        db.execute("INSERT INTO label (account_id, id, name, type, role) "
                   "VALUES ('a1', 'Label_snoozed', 'Snoozed', 'user', 'snoozed')");
        struct InboxFixtureThreadRow {
            std::int64_t rowid;
            const char* id;
            std::int64_t inInbox;
            bool snoozed;
        };
        // Rows 143 and 144 have remainders 0 and 1 and so wake 2 h apart. Row 145 is left out
        // because it is in the inbox, row 146 because it lacks the snoozed label.
        const std::vector<InboxFixtureThreadRow> threads{
            {143, "t143", 0, true}, {144, "t144", 0, true}, {145, "t145", 1, true}, {146, "t146", 0, false}};
        for (const InboxFixtureThreadRow& row : threads) {
            db.execute("INSERT INTO thread (rowid, account_id, id, last_date, message_count, is_unread, in_inbox, "
                       "stack, has_attachment) VALUES (:rowid, 'a1', :id, 1000, 1, 0, :inbox, 'primary', 0)",
                       {{":rowid", row.rowid}, {":id", std::string(row.id)}, {":inbox", row.inInbox}});
            if (row.snoozed) {
                db.execute("INSERT INTO thread_label (account_id, thread_id, label_id) "
                           "VALUES ('a1', :id, 'Label_snoozed')",
                           {{":id", std::string(row.id)}});
            }
        }
        // Its date differs from the thread's 1000, so the check at the end shows that a message is
        // shifted from its own date.
        db.execute("INSERT INTO message (account_id, id, thread_id, date, body_state) "
                   "VALUES ('a1', 'm1', 't143', 2000, 'none')");
        // Called inside the write, after the rows exist, because it changes only what is already
        // stored.
        SyntheticMailboxSeed::moveToPresent(db, Timestamp{kInboxFixtureNowMs});
    });

    auto wakes = [](Connection& db) {
        std::map<std::string, std::int64_t> result;
        db.forEachRow("SELECT thread_id, wake_at FROM snooze", {},
                      [&result](const Row& row) { result[row.text(0)] = row.int64(1); });
        return result;
    };
    // The map holds just two entries, so a snooze for t145 or t146 would fail the comparison.
    const std::map<std::string, std::int64_t> expected{{"t143", kInboxFixtureNowMs + 2 * kInboxFixtureHour},
                                                       {"t144", kInboxFixtureNowMs + 4 * kInboxFixtureHour}};
    EXPECT_EQ(read(wakes), expected);
    const std::int64_t shift = kInboxFixtureNowMs - SyntheticMailbox::referenceTime.milliseconds;
    // All four threads move, whether they are snoozed or not.
    EXPECT_EQ(fixtureNumber("SELECT COUNT(*) FROM thread WHERE last_date = 1000 + " + std::to_string(shift)), 4);
    EXPECT_EQ(fixtureNumber("SELECT date FROM message"), 2000 + shift);
    EXPECT_EQ(fixtureNumber("SELECT backfill_done_at FROM account"), kInboxFixtureNowMs);
}

}  // namespace
}  // namespace velmo
