/*
 * Checks the inbox lists, the counts per stack, and their store and observed forms against one
 * small set of threads. SetUp writes seven threads over three accounts, and the expected ids and
 * counts in the tests follow from those rows. Results are mostly reduced to "account/id" texts, so
 * one comparison covers both the choice of rows and their order. Two tests look at the statements
 * a query runs, and one of them also at SQLite's plan for those statements. The last test changes
 * the data while two observations are open, so the order of its writes and next() calls matters.
 */
#include "core/queries/inbox_query.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/queries/statement_log.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

using InboxQueryIDs = std::vector<std::string>;
using ::testing::HasSubstr;
using ::testing::Not;

// Fields not set here keep MailThread's defaults, so a second call with the same arguments gives a
// thread that can be compared whole with one read back.
MailThread inboxQueryThread(std::string accountID, std::string id, std::int64_t lastDate, Stack stack, bool inInbox = true) {
    MailThread t;
    t.accountID = std::move(accountID);
    t.id = std::move(id);
    t.lastDate = Timestamp{lastDate};
    t.stack = stack;
    t.inInbox = inInbox;
    t.messageCount = 1;
    return t;
}

// Both optionals pass through unchanged: leaving out accountIDs asks for every account, while
// InboxQueryIDs{} asks for none.
InboxQuery inbox(Stack stack, std::optional<InboxQueryIDs> accountIDs = std::nullopt,
                 std::optional<std::int64_t> limit = std::nullopt) {
    InboxQuery query;
    query.stack = stack;
    query.accountIDs = std::move(accountIDs);
    query.limit = limit;
    return query;
}

// Keeps the order of the list, so comparing ids also checks the sorting. The account prefix shows
// which account a row came from.
InboxQueryIDs inboxQueryIdsOf(const std::vector<MailThread>& threads) {
    InboxQueryIDs ids;
    for (const MailThread& t : threads) ids.push_back(t.accountID + "/" + t.id);
    return ids;
}

class InboxQueryTest : public StoreFixture {
protected:
    // a3 holds nothing but an archived thread, which makes it a known account whose counts are all
    // zero.
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
        addAccount("a3", "cy@example.com");
        write([](Connection& db) {
            // The must-see rows go in oldest first (100, 200, 300), so insertion order cannot pass
            // for newest first. The archived thread at 400 and "odd" at 500 are newer than any
            // must-see thread that should be listed, so either would head the list if its filter
            // were lost.
            for (const MailThread& t : {
                     inboxQueryThread("a1", "old", 100, Stack::mustSee),
                     inboxQueryThread("a2", "mid", 200, Stack::mustSee),
                     inboxQueryThread("a1", "new", 300, Stack::mustSee),
                     inboxQueryThread("a1", "archived", 400, Stack::mustSee, false),
                     inboxQueryThread("a2", "fyi", 250, Stack::fyi),
                     inboxQueryThread("a2", "odd", 500, Stack::mustSee),
                     inboxQueryThread("a3", "low-archived", 50, Stack::low, false),
                 }) {
                MailRecords::insert(db, t);
            }
            // A stack text written by something newer: never listed, never counted.
            db.execute("UPDATE thread SET stack = 'urgent' WHERE id = 'odd'");
        });
    }
    std::vector<MailThread> fetch(const InboxQuery& query) {
        return read([&](Connection& db) { return query.fetch(db); });
    }
    StackCounts counts(const std::optional<InboxQueryIDs>& accountIDs) {
        return read([&](Connection& db) { return InboxQuery::stackCounts(db, accountIDs); });
    }
};

TEST_F(InboxQueryTest, ListsTheInboxThreadsOfOneStackNewestFirstOverTheChosenAccounts) {
    struct Case {
        const char* name;
        InboxQuery query;
        InboxQueryIDs expected;
    };
    // The must-see dates 300, 200 and 100 give new, mid, old. A cap of 2 drops old, which shows
    // that the cap applies after the ordering, and a cap of zero is a real cap, unlike an absent
    // one. The low stack has a row, but it is archived, so its list is empty.
    const std::vector<Case> cases = {
        {"every account", inbox(Stack::mustSee), {"a1/new", "a2/mid", "a1/old"}},
        {"one account", inbox(Stack::mustSee, InboxQueryIDs{"a1"}), {"a1/new", "a1/old"}},
        {"ids in any order", inbox(Stack::mustSee, InboxQueryIDs{"a2", "a1"}), {"a1/new", "a2/mid", "a1/old"}},
        {"an unknown id adds nothing", inbox(Stack::mustSee, InboxQueryIDs{"a2", "nobody"}), {"a2/mid"}},
        {"capped", inbox(Stack::mustSee, std::nullopt, 2), {"a1/new", "a2/mid"}},
        {"a cap of zero", inbox(Stack::mustSee, std::nullopt, 0), {}},
        {"another stack", inbox(Stack::fyi), {"a2/fyi"}},
        {"archived threads only", inbox(Stack::low), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inboxQueryIdsOf(fetch(c.query)), c.expected);
    }
    // Ids alone would not show a column that was lost or mixed up in reading, so one row is
    // compared as a whole thread.
    const auto listed = fetch(inbox(Stack::fyi, InboxQueryIDs{"a2"}, 1));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], inboxQueryThread("a2", "fyi", 250, Stack::fyi));
}

TEST_F(InboxQueryTest, AnEmptyAccountListRunsNoStatement) {
    const auto run = [this](const InboxQuery& query) {
        return read([&](Connection& db) {
            std::vector<MailThread> threads;
            // The callback's own result has to leave through the captured variable, because
            // statementsRun hands back the statements.
            const auto statements = detail::statementsRun(db, [&] { threads = query.fetch(db); });
            return std::make_pair(threads, statements.size());
        });
    };
    EXPECT_EQ(run(inbox(Stack::mustSee, InboxQueryIDs{}, 10)), std::make_pair(std::vector<MailThread>{}, std::size_t{0}));
    // The counterpart with one account shows that the log does record a fetch, so the zero above
    // is not just an idle log.
    EXPECT_EQ(run(inbox(Stack::mustSee, InboxQueryIDs{"a1"}, 10)).second, 1u);
}

TEST_F(InboxQueryTest, CountsHoldEveryStackAndOnlyInboxThreadsOfKnownStacks) {
    const StackCounts none{{Stack::mustSee, 0}, {Stack::fyi, 0}, {Stack::low, 0}};
    // The three must-see threads are old, mid and new; the archived one and "odd" are left out.
    // Low stays in the map at 0 although its single row is archived.
    EXPECT_EQ(counts(std::nullopt), (StackCounts{{Stack::mustSee, 3}, {Stack::fyi, 1}, {Stack::low, 0}}));
    EXPECT_EQ(counts(InboxQueryIDs{"a2"}), (StackCounts{{Stack::mustSee, 1}, {Stack::fyi, 1}, {Stack::low, 0}}));
    // No accounts at all and an account without inbox threads give the same full map of zeros, so
    // a reader can look up any of the three stacks.
    EXPECT_EQ(counts(InboxQueryIDs{}), none);
    EXPECT_EQ(counts(InboxQueryIDs{"a3"}), none);
}

TEST_F(InboxQueryTest, ReadsWalkAnIndexInOrderWithoutSortingTheInbox) {
    // Covers no account filter, two accounts and one account, with and without a cap, since each
    // form may be planned differently.
    const std::vector<InboxQuery> lists = {
        inbox(Stack::mustSee, std::nullopt, 50), inbox(Stack::fyi, InboxQueryIDs{"a1", "a2"}, 50), inbox(Stack::low, InboxQueryIDs{"a1"})};
    const std::vector<std::optional<InboxQueryIDs>> filters = {std::nullopt, InboxQueryIDs{"a1", "a2"}, InboxQueryIDs{"a1"}};
    read([&](Connection& db) {
        std::vector<std::string> statements;
        for (const InboxQuery& query : lists) {
            for (auto& sql : detail::statementsRun(db, [&] { (void)query.fetch(db); })) {
                statements.push_back(std::move(sql));
            }
        }
        for (const auto& accountIDs : filters) {
            const auto counted = detail::statementsRun(db, [&] { (void)InboxQuery::stackCounts(db, accountIDs); });
            // One statement must produce all the counts. The assertion also guards the indexing
            // below; it returns from this lambda only, which therefore has to return void.
            ASSERT_EQ(counted.size(), 1u);
            const auto plan = detail::queryPlan(db, counted[0]);
            ASSERT_FALSE(plan.empty());
            // With a covering index SQLite answers from the index alone and does not look up the
            // thread rows.
            EXPECT_THAT(plan[0].detail, HasSubstr("COVERING INDEX thread_inbox_stack_date"));
            statements.push_back(counted[0]);
        }
        for (const auto& sql : statements) {
            SCOPED_TRACE(sql);
            // SQLite names a temporary B-tree in the plan when it has to sort or group by itself.
            // For a capped list that would mean reading all matching rows before the first one is
            // returned.
            for (const auto& step : detail::queryPlan(db, sql)) EXPECT_THAT(step.detail, Not(HasSubstr("TEMP B-TREE")));
        }
    });
}

TEST_F(InboxQueryTest, StoreOperationsReadOnceAndObservationsDeliverOnlyChanges) {
    EXPECT_EQ(inboxQueryIdsOf(blockOn(AsyncRuntime::shared().workers(), inboxThreads(store, inbox(Stack::fyi, std::nullopt, 5)))),
              InboxQueryIDs{"a2/fyi"});
    EXPECT_EQ(blockOn(AsyncRuntime::shared().workers(), inboxStackCounts(store, InboxQueryIDs{"a1"})).at(Stack::mustSee), 2);

    auto threads = observeInboxThreads(store, inbox(Stack::fyi, InboxQueryIDs{"a2"}));
    auto stackCounts = observeInboxStackCounts(store, std::nullopt);
    const auto next = [](auto& stream) { return blockOn(AsyncRuntime::shared().workers(), stream.next()); };
    // Both first values are taken before the writes, so that the later values are measured against
    // them.
    EXPECT_EQ(inboxQueryIdsOf(next(threads).value()), InboxQueryIDs{"a2/fyi"});
    EXPECT_EQ(next(stackCounts).value().at(Stack::fyi), 1);

    // A write that leaves both values as they were delivers nothing, so the next value is the one
    // after the change that follows it.
    write([](Connection& db) { db.execute("UPDATE thread SET subject = 'Lunch' WHERE id = 'old'"); });
    // The new thread belongs to a2 and to the fyi stack, so it changes both observed values. Its
    // date 260 puts it ahead of the thread at 250.
    write([](Connection& db) { MailRecords::insert(db, inboxQueryThread("a2", "fyi-2", 260, Stack::fyi)); });
    EXPECT_EQ(inboxQueryIdsOf(next(threads).value()), (InboxQueryIDs{"a2/fyi-2", "a2/fyi"}));
    EXPECT_EQ(next(stackCounts).value().at(Stack::fyi), 2);

    // Observing no accounts still delivers a first value, the empty list.
    auto none = observeInboxThreads(store, inbox(Stack::fyi, InboxQueryIDs{}));
    EXPECT_EQ(next(none), std::vector<MailThread>{});
}

}  // namespace
}  // namespace velmo
