#include "core/store/synthetic_mailbox.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/store/account.hpp"
#include "core/store/detail/fixture_mailbox.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/hash/sha256.hpp"
#include "platform/sqlite/sqlite_error.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

using SyntheticMailbox::Options;
using SyntheticMailbox::Summary;

// The options the application's fixture store uses, at a size a test can afford.
Options fixtureOptions(std::int64_t threads, std::int64_t accounts = 2, std::uint64_t seed = 1) {
    return Options(threads, accounts, seed, 0.8, 250);
}

Summary fill(Store& store, const Options& options) {
    return blockOn(AsyncRuntime::shared().workers(), SyntheticMailbox::populate(store, options));
}

Summary fillInBatches(Store& store, const Options& options, std::int64_t batchSize) {
    return blockOn(AsyncRuntime::shared().workers(), detail::populateInBatches(store, options, batchSize));
}

std::int64_t syntheticMailboxCount(Store& store, const std::string& sql) {
    return store.readSync([&](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
}

// SHA-256 over every row of every ordinary table, tables by name and rows by rowid, each value
// written with its type and length so that no two different databases give the same text. The
// store's triggers derive message_thread_date and search_block from the message and thread rows;
// they are left out.
std::string digestOfEveryTable(Store& store) {
    std::string dump = store.readSync([](Connection& db) {
        const auto tables = db.fetchAll(
            "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
            "AND name NOT LIKE 'sqlite_%' AND name != 'applied_migration' AND name != 'message_thread_date' "
            "AND name != 'search_block' "
            "ORDER BY name",
            {}, [](const Row& row) { return row.text(0); });
        std::string text;
        for (const auto& table : tables) {
            text += "table " + table + "\n";
            db.forEachRow("SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid", {}, [&](const Row& row) {
                for (int i = 0; i < row.columnCount(); ++i) {
                    const SqlValue value = row.value(i);
                    if (std::holds_alternative<std::nullptr_t>(value)) {
                        text += "n;";
                    } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
                        text += "i" + std::to_string(*number) + ";";
                    } else if (const auto* real = std::get_if<double>(&value)) {
                        char buffer[32];
                        std::snprintf(buffer, sizeof buffer, "%.17g", *real);
                        text += "r" + std::string(buffer) + ";";
                    } else if (const auto* words = std::get_if<std::string>(&value)) {
                        text += "t" + std::to_string(words->size()) + ":" + *words + ";";
                    } else {
                        const auto& bytes = std::get<Blob>(value).bytes;
                        text += "b" + std::to_string(bytes.size()) + ":" + std::string(bytes.begin(), bytes.end()) + ";";
                    }
                }
                text += "\n";
            });
        }
        return text;
    });
    return lowercaseHex(sha256(dump));
}

std::vector<std::int64_t> threadsPerAccount(Store& store) {
    return store.readSync([](Connection& db) {
        return db.fetchAll(
            "SELECT (SELECT COUNT(*) FROM thread t WHERE t.account_id = a.id) FROM account a ORDER BY a.rowid", {},
            [](const Row& row) { return row.int64(0); });
    });
}

class SyntheticMailboxTest : public StoreFixture {};

TEST(SyntheticMailboxOptions, ClampsTheAccountCountAndKeepsTheRest) {
    const struct {
        const char* name;
        std::int64_t given, kept;
    } cases[] = {{"zero", 0, 1}, {"negative", -3, 1}, {"one", 1, 1}, {"four", 4, 4}, {"seven", 7, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Options options(12, c.given, 99, 0.25, -1);
        EXPECT_EQ(options.accountCount, c.kept);
        EXPECT_EQ(options.threadCount, 12);
        EXPECT_EQ(options.seed, 99u);
        EXPECT_EQ(options.inboxFraction, 0.25);
        EXPECT_EQ(options.threadsWithBodies, -1);
    }
}

TEST_F(SyntheticMailboxTest, TheSameOptionsGiveTheSameRowsAndADifferentSeedOthers) {
    const bool full = testSize() == TestSize::full;
    const std::int64_t threads = full ? 1000 : 120;
    const Summary summary = fill(store, fixtureOptions(threads));

    // Pins every row, and the order of every draw behind it.
    EXPECT_EQ(digestOfEveryTable(store), full ? "e8bade71499314daf9e4f2fa835df36ed45adb66202fdd0322698ad292ed6e64"
                                              : "07d03265c523741b9160248078336c23631c367de9e36f64305e1e87ee775c8b");
    EXPECT_EQ(summary, (full ? Summary{.accounts = 2, .labels = 30, .threads = 1000, .threadLabels = 2329,
                                       .messages = 1939, .bodies = 1010, .attachments = 57}
                             : Summary{.accounts = 2, .labels = 30, .threads = 120, .threadLabels = 288,
                                       .messages = 219, .bodies = 219, .attachments = 9}));
    EXPECT_EQ(summary.accounts, syntheticMailboxCount(store, "SELECT COUNT(*) FROM account"));
    EXPECT_EQ(summary.labels, syntheticMailboxCount(store, "SELECT COUNT(*) FROM label"));
    EXPECT_EQ(summary.threads, syntheticMailboxCount(store, "SELECT COUNT(*) FROM thread"));
    EXPECT_EQ(summary.threadLabels, syntheticMailboxCount(store, "SELECT COUNT(*) FROM thread_label"));
    EXPECT_EQ(summary.messages, syntheticMailboxCount(store, "SELECT COUNT(*) FROM message"));
    EXPECT_EQ(summary.bodies, syntheticMailboxCount(store, "SELECT COUNT(*) FROM message_body"));
    EXPECT_EQ(summary.bodies, syntheticMailboxCount(store, "SELECT COUNT(*) FROM message WHERE body_state = 'loaded'"));
    EXPECT_EQ(summary.attachments, syntheticMailboxCount(store, "SELECT COUNT(*) FROM attachment"));

    Store again = Store::inMemory();
    EXPECT_EQ(fill(again, fixtureOptions(threads)), summary);
    EXPECT_EQ(digestOfEveryTable(again), digestOfEveryTable(store));

    Store otherSeed = Store::inMemory();
    fill(otherSeed, fixtureOptions(threads, 2, 2));
    EXPECT_NE(digestOfEveryTable(otherSeed), digestOfEveryTable(store));
}

TEST(SyntheticMailbox, SplitsThreadsOverAccountsWithTheRemainderFirst) {
    const struct {
        const char* name;
        std::int64_t threads, accounts;
        std::vector<std::int64_t> perAccount;
    } cases[] = {
        {"ten over three", 10, 3, {4, 3, 3}},
        {"one over two", 1, 2, {1, 0}},
        {"none over two", 0, 2, {0, 0}},
        {"seven over four", 7, 4, {2, 2, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store store = Store::inMemory();
        const Summary summary = fill(store, fixtureOptions(c.threads, c.accounts));
        EXPECT_EQ(threadsPerAccount(store), c.perAccount);
        EXPECT_EQ(summary.accounts, c.accounts);
        EXPECT_EQ(summary.labels, 15 * c.accounts);
        EXPECT_EQ(summary.threads, c.threads);
        EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM label"), 15 * c.accounts);
    }
}

TEST(SyntheticMailbox, ALaterAccountContinuesTheStreamOfTheOneBefore) {
    const auto secondAccountThreads = [](std::int64_t threads) {
        Store store = Store::inMemory();
        fill(store, fixtureOptions(threads));
        return store.readSync([](Connection& db) {
            return db.fetchAll(
                "SELECT id || '|' || IFNULL(subject, '') || '|' || last_date FROM thread "
                "WHERE account_id = 'fixture-account-2' ORDER BY id",
                {}, [](const Row& row) { return row.text(0); });
        });
    };
    const auto afterFive = secondAccountThreads(10);
    const auto afterSix = secondAccountThreads(11);
    EXPECT_EQ(afterFive.size(), 5u);
    EXPECT_EQ(afterSix.size(), 5u);
    EXPECT_NE(afterFive, afterSix);
}

TEST_F(SyntheticMailboxTest, WritesTheFixtureAccountsWithTheirLabels) {
    fill(store, fixtureOptions(0, 4));
    const auto accounts = read([](Connection& db) {
        return MailRecords::fetchAll<Account>(db, "SELECT * FROM account ORDER BY rowid");
    });
    const struct {
        const char* id;
        const char* email;
    } expected[] = {{"fixture-account-1", "fixture.one@example.com"},
                    {"fixture-account-2", "fixture.two@example.net"},
                    {"fixture-account-3", "fixture.three@example.org"},
                    {"fixture-account-4", "fixture.four@example.com"}};
    ASSERT_EQ(accounts.size(), 4u);
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(accounts[i], (Account{.id = expected[i].id,
                                        .email = expected[i].email,
                                        .historyID = "1000000",
                                        .syncState = SyncState::idle,
                                        .inboxSyncedAt = SyntheticMailbox::referenceTime,
                                        .backfillDoneAt = SyntheticMailbox::referenceTime}));
        const auto stored = read([&](Connection& db) {
            return MailRecords::fetchAll<MailLabel>(db, "SELECT * FROM label WHERE account_id = :id ORDER BY rowid",
                                                    {{":id", accounts[i].id}});
        });
        EXPECT_EQ(stored, SyntheticMailbox::labels(accounts[i].id));
    }

    const auto labels = SyntheticMailbox::labels("a7");
    ASSERT_EQ(labels.size(), 15u);
    EXPECT_EQ(labels[0], (MailLabel{"a7", "INBOX", "INBOX", LabelType::system, std::nullopt}));
    EXPECT_EQ(labels[9], (MailLabel{"a7", "CATEGORY_SOCIAL", "CATEGORY_SOCIAL", LabelType::system, std::nullopt}));
    EXPECT_EQ(labels[10], (MailLabel{"a7", "Label_space_1", "Spaces/Atlas", LabelType::user, LabelRole::space}));
    EXPECT_EQ(labels[13], (MailLabel{"a7", "Label_space_4", "Spaces/Orchard", LabelType::user, LabelRole::space}));
    EXPECT_EQ(labels[14], (MailLabel{"a7", "Label_snoozed", "Snoozed", LabelType::user, LabelRole::snoozed}));
    EXPECT_EQ(SyntheticMailbox::referenceTime.date(),
              std::chrono::sys_days(std::chrono::year(2026) / 11 / 1) + std::chrono::hours(12));
}

TEST(SyntheticMailbox, BatchesHoldAtMostFiveThousandThreads) {
    using Range = AccountGenerator::Range;
    const struct {
        const char* name;
        std::int64_t threads;
        std::vector<Range> batches;
    } cases[] = {
        {"none", 0, {}},
        {"one", 1, {{0, 1}}},
        {"exactly one batch", 5000, {{0, 5000}}},
        {"one over a batch", 5001, {{0, 5000}, {5000, 5001}}},
        {"two and a part", 12'001, {{0, 5000}, {5000, 10'000}, {10'000, 12'001}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::threadBatches(c.threads, detail::kFixtureBatchSize), c.batches);
    }
}

// The tables each committed write changed, in commit order.
class CommitLog {
public:
    explicit CommitLog(Store& store)
        : registration_(store.writer()->observers().add(
              [this](const std::set<std::string>& tables) { commits.push_back(tables); })) {}
    std::size_t countWith(const std::string& table) const {
        std::size_t n = 0;
        for (const auto& tables : commits) n += tables.contains(table) ? 1 : 0;
        return n;
    }
    std::vector<std::set<std::string>> commits;

private:
    TransactionObservers::Registration registration_;
};

TEST_F(SyntheticMailboxTest, WritesOneTransactionPerAccountAndPerBatch) {
    CommitLog log(store);
    fill(store, fixtureOptions(1, 2));
    // Two account transactions; the second account has no thread and so no batch.
    ASSERT_EQ(log.commits.size(), 3u);
    EXPECT_EQ(log.commits[0], (std::set<std::string>{"account", "label"}));
    EXPECT_TRUE(log.commits[1].contains("thread"));
    EXPECT_EQ(log.commits[2], (std::set<std::string>{"account", "label"}));

    Store other = Store::inMemory();
    CommitLog batches(other);
    fillInBatches(other, fixtureOptions(250, 1), 100);
    EXPECT_EQ(batches.countWith("account"), 1u);
    EXPECT_EQ(batches.countWith("thread"), 3u);
    EXPECT_EQ(syntheticMailboxCount(other, "SELECT COUNT(*) FROM thread"), 250);
}

TEST_F(SyntheticMailboxTest, AFailedBatchKeepsTheAccountAndTheEarlierBatches) {
    // Thread 100 opens the second batch of 100; its first message's key is already taken.
    write([](Connection& db) {
        db.execute(
            "INSERT INTO message (account_id, id, thread_id, date, body_state) "
            "VALUES ('fixture-account-1', 'm00006400', 'elsewhere', 0, 'none')");
    });
    EXPECT_THROW(fillInBatches(store, fixtureOptions(250, 1), 100), SqliteError);
    EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM account"), 1);
    EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM label"), 15);
    EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM thread"), 100);
    EXPECT_EQ(read([](Connection& db) { return db.fetchText("SELECT MAX(id) FROM thread"); }), "t000063");
    EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM thread_label WHERE thread_id >= 't000064'"), 0);
    EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM message WHERE thread_id >= 't000064' AND thread_id < 'u'"), 0);
}

TEST_F(SyntheticMailboxTest, AnExistingAddressStopsThePopulationAtThatAccount) {
    addAccount("someone-else", "fixture.two@example.net");
    EXPECT_THROW(fill(store, fixtureOptions(20)), SqliteError);
    EXPECT_EQ(threadsPerAccount(store), (std::vector<std::int64_t>{0, 10}));  // someone-else, fixture-account-1
    EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM label WHERE account_id = 'fixture-account-1'"), 15);
    EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM account WHERE id = 'fixture-account-2'"), 0);
    EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM label WHERE account_id = 'fixture-account-2'"), 0);

    // A second run meets the first account it wrote.
    Store filled = Store::inMemory();
    fill(filled, fixtureOptions(4));
    EXPECT_THROW(fill(filled, fixtureOptions(4)), SqliteError);
    EXPECT_EQ(syntheticMailboxCount(filled, "SELECT COUNT(*) FROM thread"), 4);
}

TEST_F(SyntheticMailboxTest, RefusesCountsItCannotWriteBeforeWritingAnything) {
    Options negative = fixtureOptions(-1);
    Options tooManyAccounts = fixtureOptions(10);
    tooManyAccounts.accountCount = 5;
    EXPECT_THROW(fill(store, negative), std::invalid_argument);
    EXPECT_THROW(fill(store, tooManyAccounts), std::invalid_argument);

    Options noAccount = fixtureOptions(10);
    noAccount.accountCount = 0;
    EXPECT_EQ(fill(store, noAccount), Summary{});
    EXPECT_EQ(syntheticMailboxCount(store, "SELECT COUNT(*) FROM account"), 0);
}

}  // namespace
}  // namespace velmo
