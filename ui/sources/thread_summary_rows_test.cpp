/*
 * Runs the thread row SELECT and its decoding against a store and compares the summaries that come
 * back. The fixture adds one account, two spaces and a label with the snoozed role; a test then
 * adds threads and messages, looks up their row ids and fetches summaries as of a fixed time. Raw
 * SQL sets up states such as unreadable participants or a snooze label without its row. The last
 * test runs the built statements directly and checks a query plan.
 */
#include "ui/sources/thread_summary_rows.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/queries/statement_log.hpp"
#include "core/store/store_fixture.hpp"
#include "ui/sources/store_mailbox.hpp"

namespace velmo {
namespace {

using RowsDate = ThreadSummaryRows::Date;

// Milliseconds since the epoch, used in place of the clock so that ages are exact. Rows count back
// from it: 14 minutes ago is 1793534400000 - 14 * 60000 = 1793533560000.
const std::int64_t kRowsNow = 1'793'534'400'000;
const RowsDate kRowsNowDate{std::chrono::milliseconds(kRowsNow)};
constexpr std::int64_t kRowsMinute = 60'000;

class ThreadSummaryRowsTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a", "Ann@Example.com");
        write([](Connection& db) {
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Alpha', 'mail', 1), "
                       "('s2', 'Beta', 'mail', 0)");
            db.execute("INSERT INTO label (account_id, id, name, type, role) VALUES ('a', 'Z', 'Snoozed', 'user', "
                       "'snoozed')");
        });
    }
    // Writes a thread record; a sender and headers come only with addRowsMessage. The default date
    // is 60 minutes back, too old for a sign-in code.
    void addRowsThread(const std::string& id, const std::vector<MailAddress>& participants,
                       std::int64_t minutesAgo = 60, const std::string& snippet = "") {
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread::withParticipants("a", id, "Subject " + id, snippet, participants,
                                                                 Timestamp{kRowsNow - minutesAgo * kRowsMinute}, 2,
                                                                 true, true, Stack::fyi, true, std::nullopt));
        });
    }
    // The message id is the thread id with "-m" added, so a second message for one thread would
    // reuse the first one's id. The body starts as missing, and the headers are given as a JSON
    // object.
    void addRowsMessage(const std::string& thread, const std::string& from, const std::string& headers,
                        std::int64_t minutesAgo = 60) {
        write([&](Connection& db) {
            db.execute("INSERT INTO message (account_id, id, thread_id, from_addr, to_addrs, date, headers, "
                       "label_ids, body_state) VALUES ('a', :id, :thread, :from, '[]', :date, :headers, '[]', "
                       "'missing')",
                       {{":id", thread + "-m"}, {":thread", thread}, {":from", "{\"email\":\"" + from + "\"}"},
                        {":date", kRowsNow - minutesAgo * kRowsMinute}, {":headers", headers}});
        });
    }
    void execute(const std::string& sql) {
        write([&](Connection& db) { db.execute(sql); });
    }
    // Dereferences the result, so the thread must exist. The lookup goes by thread id alone, which
    // is enough while the tests add threads to one account.
    std::int64_t rowsRowID(const std::string& thread) {
        return read([&](Connection& db) {
            return *db.fetchInt64("SELECT rowid FROM thread WHERE id = :t", {{":t", thread}});
        });
    }
    std::vector<ThreadSummary> fetch(const std::vector<std::int64_t>& rowIDs) {
        return read([&](Connection& db) {
            return ThreadSummaryRows::fetchThreadSummaries(db, rowIDs, StoreMailbox::load(db), kRowsNowDate);
        });
    }
};

TEST_F(ThreadSummaryRowsTest, DecodesEachKindOfRow) {
    addRowsThread("own-only", {{"Ann", "ANN@example.com"}});
    addRowsThread("mixed", {{"Ann", "ann@example.com"}, {std::nullopt, "bob@example.com"}, {"Nobody", ""}});
    addRowsThread("snoozed-no-row", {});
    addRowsThread("row-no-label", {});
    addRowsThread("snoozed", {});
    addRowsThread("post-only", {});
    addRowsThread("mailto", {});
    addRowsThread("spaces", {});
    addRowsThread("from-me", {});
    addRowsThread("bad-json", {});
    execute("UPDATE thread SET stack = 'someday' WHERE id = 'mixed'");
    execute("UPDATE thread SET participants = 'not json' WHERE id = 'bad-json'");
    // Covers the pairings of label and snooze row: the label alone gives distantFuture, a row
    // alone gives no wake time, and both together give the row's time.
    execute("INSERT INTO thread_label (account_id, thread_id, label_id) VALUES ('a', 'snoozed-no-row', 'Z'), "
            "('a', 'snoozed', 'Z'), ('a', 'snoozed', 'INBOX')");
    execute("INSERT INTO snooze (account_id, thread_id, wake_at) VALUES ('a', 'row-no-label', 5000), "
            "('a', 'snoozed', 1793600000000)");
    // s1 goes in first, yet the expected order is s2, s1: Beta has sort order 0 and Alpha 1.
    execute("INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread) "
            "VALUES ('a', 'spaces', 's1', 1, 'fyi', 1, 1), ('a', 'spaces', 's2', 1, 'fyi', 1, 1)");
    // The Post header alone names no place to send the request, so canUnsubscribe stays false; the
    // mailto address of the next thread is enough.
    addRowsMessage("post-only", "list@example.org", R"({"List-Unsubscribe-Post":"List-Unsubscribe=One-Click"})");
    addRowsMessage("mailto", "list@example.org", R"({"List-Unsubscribe":"<mailto:leave@example.org>"})");
    addRowsMessage("from-me", "ann@EXAMPLE.com", "{}");

    // Lists the fields that differ between the threads above. In "mixed" the user's address is
    // dropped from the participants but sets includesMe, Bob's missing name becomes empty, and the
    // entry without an address vanishes; in "own-only" the user stays listed, as the sole
    // participant.
    const struct {
        const char* thread;
        std::vector<Participant> participants;
        bool includesMe;
        bool isLastFromMe;
        bool canUnsubscribe;
        std::optional<RowsDate> snoozedUntil;
        StackKind stack;
        std::vector<std::string> spaceIDs;
    } cases[] = {
        {"own-only", {{"Ann", "ANN@example.com"}}, true, false, false, std::nullopt, StackKind::fyi, {}},
        {"mixed", {{"", "bob@example.com"}}, true, false, false, std::nullopt, StackKind::mustSee, {}},
        {"snoozed-no-row", {}, false, false, false, ThreadSummaryRows::distantFuture, StackKind::fyi, {}},
        {"row-no-label", {}, false, false, false, std::nullopt, StackKind::fyi, {}},
        {"snoozed", {}, false, false, false, Timestamp{1'793'600'000'000}.date(), StackKind::fyi, {}},
        {"post-only", {}, false, false, false, std::nullopt, StackKind::fyi, {}},
        {"mailto", {}, false, false, true, std::nullopt, StackKind::fyi, {}},
        {"spaces", {}, false, false, false, std::nullopt, StackKind::fyi, {"s2", "s1"}},
        {"from-me", {}, false, true, false, std::nullopt, StackKind::fyi, {}},
        {"bad-json", {}, false, false, false, std::nullopt, StackKind::fyi, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thread);
        const auto rows = fetch({rowsRowID(c.thread)});
        ASSERT_EQ(rows.size(), 1u);
        const ThreadSummary& row = rows[0];
        EXPECT_EQ(row.id, (ThreadID{"a", c.thread}));
        EXPECT_EQ(row.participants, c.participants);
        EXPECT_EQ(row.includesMe, c.includesMe);
        EXPECT_EQ(row.isLastFromMe, c.isLastFromMe);
        EXPECT_EQ(row.canUnsubscribe, c.canUnsubscribe);
        EXPECT_EQ(row.snoozedUntil, c.snoozedUntil);
        EXPECT_EQ(row.stack, c.stack);
        EXPECT_EQ(row.spaceIDs, c.spaceIDs);
        // From here on the values are those addRowsThread gives each thread, including bad-json,
        // whose unreadable participants must not spoil the other columns.
        EXPECT_EQ(row.subject, std::string("Subject ") + c.thread);
        EXPECT_EQ(row.lastDate, Timestamp{kRowsNow - 60 * kRowsMinute}.date());
        EXPECT_EQ(row.messageCount, 2);
        EXPECT_TRUE(row.isUnread);
        EXPECT_TRUE(row.hasAttachment);
        EXPECT_EQ(row.localState, ThreadLocalState::synced);
    }
}

TEST_F(ThreadSummaryRowsTest, AStoredSnippetWithLineBreaksReadsAsOneLine) {
    addRowsThread("crlf", {}, 60, "Please find the invoice below.\r\n");
    // The literal is split after \x1B because the f of "files" is a hex digit and would be read as
    // part of the escape. The two line breaks, the escape character and the tab must leave single
    // spaces.
    addRowsThread("inside", {}, 61, "Hi Ann,\r\n\r\nThe \x1B" "files\tare in.");
    const auto rows = fetch({rowsRowID("crlf"), rowsRowID("inside")});
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].snippet, "Please find the invoice below.");
    EXPECT_EQ(rows[1].snippet, "Hi Ann, The files are in.");
}

TEST_F(ThreadSummaryRowsTest, AVanishedThreadKeepsItsPlaceAsAGonePlaceholder) {
    addRowsThread("first", {});
    addRowsThread("second", {});
    // Row ids are taken while both threads exist; after the DELETE there would be no row to look
    // up.
    const std::int64_t first = rowsRowID("first");
    const std::int64_t second = rowsRowID("second");
    execute("DELETE FROM thread WHERE id = 'first'");

    const auto rows = fetch({second, first});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, (ThreadID{"a", "second"}));
    ThreadSummary gone;
    gone.id = ThreadID{"", "gone-" + std::to_string(first)};
    gone.lastDate = ThreadSummaryRows::distantPast;
    gone.messageCount = 1;
    EXPECT_EQ(rows[1], gone);
    EXPECT_TRUE(fetch({}).empty());
}

TEST_F(ThreadSummaryRowsTest, SignInCodesOnlyForFreshThreadsNotLastSentByTheUser) {
    const std::string code = "Your verification code: 482913";
    // The first two threads straddle the 15 minute limit: 14 passes and 16 does not. Neither has a
    // message row, so the code can only come from the snippet.
    addRowsThread("fourteen", {}, 14, code);
    addRowsThread("sixteen", {}, 16, code);
    addRowsThread("mine", {}, 1, code);
    addRowsMessage("mine", "ann@example.com", "{}", 1);
    // The user's message is fresh and its body is loaded with the code, so its sender is the one
    // reason left to give none.
    execute("INSERT INTO message_body (account_id, message_id, text) VALUES ('a', 'mine-m', '" + code + "')");
    execute("UPDATE message SET body_state = 'loaded' WHERE id = 'mine-m'");

    const auto rows = fetch({rowsRowID("fourteen"), rowsRowID("sixteen"), rowsRowID("mine")});
    EXPECT_EQ(rows[0].loginCode, "482913");
    EXPECT_EQ(rows[1].loginCode, std::nullopt);
    EXPECT_EQ(rows[2].loginCode, std::nullopt);
}

TEST_F(ThreadSummaryRowsTest, SelectsByThreadPairsAndByOneThread) {
    addRowsThread("t1", {});
    addRowsThread("t2", {});
    const auto idsOf = [this](const StoreStatement& statement) {
        return read([&](Connection& db) {
            const StoreMailbox mailbox = StoreMailbox::load(db);
            std::vector<std::string> ids;
            db.forEachRow(statement.sql, statement.bound(), [&](const Row& row) {
                ids.push_back(ThreadSummaryRows::decode(row, mailbox).id.threadID);
            });
            std::sort(ids.begin(), ids.end());
            return ids;
        });
    };
    const StoreStatement pairs = ThreadSummaryRows::byThreads({{"a", "t2"}, {"b", "t1"}, {"a", "t1"}});
    EXPECT_EQ(pairs.sql, ThreadSummaryRows::select() +
                             "WHERE (t.account_id, t.id) IN (SELECT column1, column2 FROM (VALUES (:account0, "
                             ":thread0), (:account1, :thread1), (:account2, :thread2)))");
    EXPECT_EQ(idsOf(pairs), (std::vector<std::string>{"t1", "t2"}));
    // Each pair is found through the primary key, never by a scan of every thread.
    const auto plan = read([&](Connection& db) { return detail::queryPlan(db, pairs.sql); });
    // SQLite words an index lookup as SEARCH and a full pass as SCAN. The step must be top level
    // and use both columns, since a match on account_id alone would still read the whole account.
    EXPECT_TRUE(std::ranges::any_of(plan, [](const detail::PlanStep& step) {
        return step.isTopLevel && step.detail.starts_with("SEARCH t USING") &&
               step.detail.find("(account_id=? AND id=?)") != std::string::npos;
    }));
    EXPECT_EQ(idsOf(ThreadSummaryRows::byThread({"a", "t2"})), (std::vector<std::string>{"t2"}));
    // Thread t2 exists under a, so the account id must take part in the match.
    EXPECT_EQ(idsOf(ThreadSummaryRows::byThread({"b", "t2"})), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace velmo
