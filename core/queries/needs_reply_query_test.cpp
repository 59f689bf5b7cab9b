/*
 * Tests the needs-reply query at three levels. Plain tests cover the unpacking of hand-packed
 * text, the exact SQL pieces and the cutoff arithmetic without a store. Store tests then run the
 * whole query over threads that each differ in one condition, and a last one inspects the query
 * plan to keep the walk over the inbox free of sorting. Times are fixed constants, so results do
 * not depend on the clock.
 */
#include "core/queries/needs_reply_query.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/queries/statement_log.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using NeedsReplyQueryIDs = std::vector<std::string>;
using NeedsReplyQueryHeaders = std::map<std::string, std::string>;

constexpr char kRS = '\x1e';

// Builds the layout of newestMessage by hand, in the same column order: sender, recipients,
// labels, headers.
std::string packed(std::string_view from, std::string_view to, std::string_view labels, std::string_view headers) {
    return std::string(from) + kRS + std::string(to) + kRS + std::string(labels) + kRS + std::string(headers);
}

TEST(NeedsReplyQuery, UnpacksFourPiecesLeniently) {
    const std::string ann = encodeAddressColumn({std::nullopt, "ann@example.com"});
    const std::string me = encodeAddressListColumn({{"Me", "me@example.com"}, {std::nullopt, "cc@example.com"}});
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<NeedsReply::Message> expected;
    };
    // A bad piece falls back on its own without discarding the message, while a wrong number of
    // pieces discards it. [1] is valid JSON but no address list, and [] is no header map, so both
    // count as undecodable. In the separator case the last piece is {} plus the extra character,
    // which does not decode, so the headers are empty.
    const std::vector<Case> cases = {
        {"all four", packed(ann, me, R"(["INBOX","SENT"])", R"({"List-Id":"x"})"),
         NeedsReply::Message{"ann@example.com", {"me@example.com", "cc@example.com"}, true, {{"List-Id", "x"}}}},
        {"NULL columns are empty pieces", packed("", "", "", ""), NeedsReply::Message{}},
        {"undecodable JSON falls back", packed("{", "[1]", "nope", "[]"), NeedsReply::Message{}},
        {"the sent label matches exactly", packed(ann, "", R"(["sent","SENT2"])", ""),
         NeedsReply::Message{"ann@example.com", {}, false, {}}},
        {"a separator in the last piece stays in it", packed(ann, "", "", "{}") + kRS, NeedsReply::Message{"ann@example.com", {}, false, {}}},
        {"three pieces", std::string(ann) + kRS + kRS, std::nullopt},
        {"no text", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view points into the text owned by the case, which outlives the call.
        EXPECT_EQ(NeedsReplyQuery::message(c.text ? std::optional<std::string_view>(*c.text) : std::nullopt, "SENT"),
                  c.expected);
    }
}

TEST(NeedsReplyQuery, SQLPiecesAndCutoff) {
    EXPECT_EQ(NeedsReplyQuery::condition("x"), "x.in_inbox = 1 AND x.last_date >= :needsReplyCutoff");
    EXPECT_EQ(NeedsReplyQuery::newestMessage("x"),
              "(SELECT coalesce(m.from_addr, '') || char(30) || coalesce(m.to_addrs, '') || char(30)\n"
              "        || coalesce(m.label_ids, '') || char(30) || coalesce(m.headers, '')\n"
              "   FROM message m\n"
              "  WHERE m.account_id = x.account_id AND m.thread_id = x.id\n"
              "  ORDER BY m.date DESC, m.id DESC LIMIT 1)");
    // 1500 microseconds are 1.5 ms, so the expected value ends in + 2; cutting off the fraction
    // would give + 1.
    const std::chrono::system_clock::time_point now{std::chrono::milliseconds(5'000'000'000'000) + 1500us};
    EXPECT_EQ(NeedsReplyQuery::cutoff(now), Timestamp{5'000'000'000'000 - 2'592'000'000 + 2});
}

class NeedsReplyQueryTest : public StoreFixture {
protected:
    static constexpr std::int64_t kNow = 1'800'000'000'000;
    // 30 days are 30 × 86,400,000 = 2,592,000,000 ms. Spelled out here rather than taken from
    // cutoff, so the boundary is checked independently.
    static constexpr std::int64_t kCutoff = kNow - 2'592'000'000;

    void SetUp() override {
        addAccount("a1", "Me@Example.com");
        addAccount("a2", "other@example.com");
    }
    // The thread's date is set by hand and not derived from its messages, so each test must keep
    // the two in step.
    void addThread(const std::string& accountID, const std::string& id, std::int64_t lastDate, bool inInbox = true) {
        MailThread t;
        t.accountID = accountID;
        t.id = id;
        t.lastDate = Timestamp{lastDate};
        t.inInbox = inInbox;
        write([&](Connection& db) { MailRecords::insert(db, t); });
    }
    // A message to the user from `from`, carrying `labels`.
    void addMessage(const std::string& threadID, const std::string& id, std::int64_t date, std::string from,
                    std::vector<std::string> labels = {"INBOX"}, NeedsReplyQueryHeaders headers = {},
                    const std::string& accountID = "a1") {
        Message m;
        m.accountID = accountID;
        m.id = id;
        m.threadID = threadID;
        m.from = MailAddress{std::nullopt, std::move(from)};
        m.to = {MailAddress{std::nullopt, "me@example.com"}};
        m.date = Timestamp{date};
        m.labelIDs = std::move(labels);
        m.headers = std::move(headers);
        write([&](Connection& db) { MailRecords::insert(db, m); });
    }
    NeedsReplyQueryIDs threadIDs(const std::string& accountID) {
        const std::chrono::system_clock::time_point now{std::chrono::milliseconds(kNow)};
        return read([&](Connection& db) { return NeedsReplyQuery::threadIDs(db, accountID, now); });
    }
};

TEST_F(NeedsReplyQueryTest, ListsRecentInboxThreadsWhoseNewestMessageAsksTheUserNewestFirst) {
    // The baseline: a recent inbox thread whose single message asks the user. Most of the threads
    // that follow change one thing about it.
    addThread("a1", "asks", kNow - 1000);
    addMessage("asks", "m1", kNow - 1000, "ann@example.com");
    addThread("a1", "at-cutoff", kCutoff);
    addMessage("at-cutoff", "m2", kCutoff, "bob@example.com");
    // One millisecond before the cutoff is out, while the thread exactly at the cutoff is in,
    // because the comparison is >=.
    addThread("a1", "too-old", kCutoff - 1);
    addMessage("too-old", "m3", kCutoff - 1, "bob@example.com");
    addThread("a1", "archived", kNow - 500, false);
    addMessage("archived", "m4", kNow - 500, "ann@example.com");
    // The older message alone would qualify, but only the newest counts, and that one is the
    // user's own.
    addThread("a1", "answered", kNow - 2000);
    addMessage("answered", "m5", kNow - 3000, "ann@example.com");
    addMessage("answered", "m6", kNow - 2000, "me@example.com", {"SENT"});
    // A thread row without messages packs to NULL and must be skipped, not fail.
    addThread("a1", "empty", kNow - 100);
    addThread("a1", "list-mail", kNow - 200);
    addMessage("list-mail", "m7", kNow - 200, "ann@example.com", {"INBOX"}, {{"List-Id", "<team.example.com>"}});
    addThread("a1", "no-reply", kNow - 300);
    addMessage("no-reply", "m8", kNow - 300, "noreply@example.com");
    // Same date: the greater id is the newest message.
    addThread("a1", "tie-asks", kNow - 4000);
    addMessage("tie-asks", "m9a", kNow - 4000, "me@example.com", {"SENT"});
    addMessage("tie-asks", "m9b", kNow - 4000, "ann@example.com");
    addThread("a1", "tie-sent", kNow - 5000);
    addMessage("tie-sent", "m10a", kNow - 5000, "ann@example.com");
    addMessage("tie-sent", "m10b", kNow - 5000, "me@example.com", {"SENT"});
    // Newer than the other threads, so it would come first if the account filter were lost.
    addThread("a2", "other-account", kNow - 10);
    addMessage("other-account", "m11", kNow - 10, "ann@example.com", {"INBOX"}, {}, "a2");
    // No To list at all: stored as NULL, read as empty, so nobody asked the user.
    addThread("a1", "no-to", kNow - 6000);
    addMessage("no-to", "m12", kNow - 6000, "ann@example.com");
    // The helper always fills To, so the column is cleared afterwards.
    write([](Connection& db) { db.execute("UPDATE message SET to_addrs = NULL WHERE id = 'm12'"); });

    // Newest first: 1000 ms before now, then 4000 ms, then the cutoff itself.
    EXPECT_EQ(threadIDs("a1"), (NeedsReplyQueryIDs{"asks", "tie-asks", "at-cutoff"}));
    EXPECT_EQ(threadIDs("nobody"), NeedsReplyQueryIDs{});
}

TEST_F(NeedsReplyQueryTest, WalksTheAccountsInboxByDateWithoutSortingIt) {
    read([](Connection& db) {
        const auto statements = detail::statementsRun(db, [&] {
            (void)NeedsReplyQuery::threadIDs(db, "a1", std::chrono::system_clock::time_point{});
        });
        ASSERT_EQ(statements.size(), 2u);  // the account row, then the threads
        for (const auto& step : detail::queryPlan(db, statements[1])) {
            // The newest message of each thread may sort that thread's messages of one date.
            if (step.isTopLevel) {
                // A temporary B-tree at the top level would mean SQLite collects the matching
                // threads and sorts them, instead of reading them from an index already in date
                // order.
                EXPECT_THAT(step.detail, ::testing::Not(::testing::HasSubstr("TEMP B-TREE")));
            }
        }
    });
}

}  // namespace
}  // namespace velmo
