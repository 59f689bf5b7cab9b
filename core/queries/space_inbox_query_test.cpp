/*
 * Checks which threads a space's list holds and in what order, that changes to a thread row reach
 * the list, and that the query keeps its cheap plan. SetUp stores each thread twice, as a thread
 * row and as a membership row with the same values, because the query filters and sorts by the
 * membership copy but returns the thread row. Tests then compare ids through list, or run the
 * store's read and stream on the shared workers.
 */
#include "core/queries/space_inbox_query.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/queries/statement_log.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_space.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

using SpaceInboxQueryIDs = std::vector<std::string>;
using ::testing::HasSubstr;
using ::testing::Not;

// Keeps the order of the threads, so comparing the ids also checks the sorting.
SpaceInboxQueryIDs spaceInboxQueryIdsOf(const std::vector<MailThread>& threads) {
    SpaceInboxQueryIDs ids;
    for (const MailThread& t : threads) ids.push_back(t.id);
    return ids;
}

// Space s1 holds new (fyi, 300), old (fyi, 100), archived (fyi, 200) and urgent (mustSee);
// elsewhere (fyi, 400) is in s2 only.
class SpaceInboxQueryTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        write([](Connection& db) {
            for (const char* id : {"s1", "s2"}) {
                MailRecords::insert(db, MailSpace{.id = id, .name = id, .icon = "", .sortOrder = 0});
            }
            const struct {
                const char* id;
                std::int64_t lastDate;
                Stack stack;
                bool inInbox;
                const char* spaceID;
            } threads[] = {{"new", 300, Stack::fyi, true, "s1"},     {"old", 100, Stack::fyi, true, "s1"},
                           {"archived", 200, Stack::fyi, false, "s1"}, {"urgent", 250, Stack::mustSee, true, "s1"},
                           {"elsewhere", 400, Stack::fyi, true, "s2"}};
            for (const auto& t : threads) {
                // The inbox flag, stack and date go into both rows from the same source. If they
                // differed, a thread could be listed by values that its returned row does not
                // show.
                const MailThread thread{.accountID = "a1", .id = t.id, .lastDate = Timestamp{t.lastDate},
                                        .messageCount = 1, .inInbox = t.inInbox, .stack = t.stack};
                MailRecords::insert(db, thread);
                MailRecords::insert(db, ThreadSpace{.accountID = "a1", .threadID = t.id, .spaceID = t.spaceID,
                                                    .inInbox = t.inInbox, .stack = t.stack,
                                                    .lastDate = thread.lastDate, .isUnread = false});
            }
        });
    }
    // The query is borrowed by the lambda, which is enough because read returns the finished list
    // before the call ends.
    SpaceInboxQueryIDs list(const SpaceInboxQuery& query) {
        return spaceInboxQueryIdsOf(read([&](Connection& db) { return query.fetchThreads(db); }));
    }
};

TEST_F(SpaceInboxQueryTest, ListsTheSpacesInboxMembersOfOneStackNewestFirst) {
    const struct {
        const char* name;
        SpaceInboxQuery query;
        SpaceInboxQueryIDs expected;
    } cases[] = {
        {"no limit", {.spaceID = "s1", .stack = Stack::fyi}, {"new", "old"}},
        {"limit 0", {.spaceID = "s1", .stack = Stack::fyi, .limit = 0}, {}},
        {"limit 1", {.spaceID = "s1", .stack = Stack::fyi, .limit = 1}, {"new"}},
        {"limit above the members", {.spaceID = "s1", .stack = Stack::fyi, .limit = 10}, {"new", "old"}},
        {"another stack", {.spaceID = "s1", .stack = Stack::mustSee}, {"urgent"}},
        {"an empty stack", {.spaceID = "s1", .stack = Stack::low}, {}},
        {"another space", {.spaceID = "s2", .stack = Stack::fyi}, {"elsewhere"}},
        {"no such space", {.spaceID = "gone", .stack = Stack::fyi}, {}},
    };
    // In s1 and fyi, new (300) comes before old (100), archived (200) is left out by its inbox
    // flag and urgent by its stack. Limit 1 therefore keeps new, which shows that the cap applies
    // after the sorting.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list(c.query), c.expected);
    }
    // Whole thread rows come back.
    const auto threads = read([](Connection& db) { return SpaceInboxQuery{.spaceID = "s1", .stack = Stack::mustSee}.fetchThreads(db); });
    // The ids above would look right even if other columns were lost, so this reads a date back as
    // well; urgent was stored with 250.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0].lastDate, Timestamp{250});
}

TEST_F(SpaceInboxQueryTest, ArchivingTakesAThreadOffTheListButNotOutOfItsSpace) {
    // Changes the thread row alone. The list filters on the membership copy of in_inbox, so new
    // disappears only if that copy follows.
    write([](Connection& db) { db.execute("UPDATE thread SET in_inbox = 0 WHERE id = 'new'"); });
    EXPECT_EQ(list({.spaceID = "s1", .stack = Stack::fyi}), SpaceInboxQueryIDs{"old"});
    // The membership row itself must survive, with only its inbox flag changed, or the thread
    // would lose its space by being archived.
    EXPECT_EQ(read([](Connection& db) { return ThreadSpace::spaceIDs(db, "a1", "new"); }), SpaceInboxQueryIDs{"s1"});
}

TEST_F(SpaceInboxQueryTest, WalksTheMembershipIndexInDateOrderAndLooksThreadsUpByKey) {
    read([](Connection& db) {
        // Uses a limit so that the longer form of the statement is the one whose plan is checked.
        const SpaceInboxQuery limited{.spaceID = "s1", .stack = Stack::fyi, .limit = 5};
        const auto statements = detail::statementsRun(db, [&] { (void)limited.fetchThreads(db); });
        ASSERT_EQ(statements.size(), 1u);
        const auto plan = detail::queryPlan(db, statements[0]);
        // One step for each table and nothing more: first the walk over the memberships, then the
        // lookup of each thread.
        ASSERT_EQ(plan.size(), 2u);
        // The outer step must be the membership index, as its order is what delivers the rows by
        // date.
        EXPECT_THAT(plan[0].detail, HasSubstr("SEARCH thread_space USING COVERING INDEX thread_space_inbox"));
        // Looking up by the full key finds at most one thread for each membership row.
        EXPECT_THAT(plan[1].detail, HasSubstr("SEARCH thread USING INDEX sqlite_autoindex_thread_1 (account_id=? AND id=?)"));
        // A temporary B-tree would mean that the matches are sorted after being collected, so a
        // small limit would no longer stop the walk early.
        for (const auto& step : plan) EXPECT_THAT(step.detail, Not(HasSubstr("TEMP B-TREE")));
    });
}

TEST_F(SpaceInboxQueryTest, TheStoreReadsAndObservesTheList) {
    const SpaceInboxQuery query{.spaceID = "s1", .stack = Stack::fyi};
    const auto& executor = AsyncRuntime::shared().workers();
    EXPECT_EQ(spaceInboxQueryIdsOf(blockOn(executor, spaceThreads(store, query))), (SpaceInboxQueryIDs{"new", "old"}));

    // The first value is the list as it stands, and it is consumed before the write so that the
    // next call waits for the changed list.
    auto stream = observeSpaceThreads(store, query);
    EXPECT_EQ(spaceInboxQueryIdsOf(*blockOn(executor, stream.next())), (SpaceInboxQueryIDs{"new", "old"}));
    // Moves new from 300 to 50, below old at 100. Membership and stack stay the same, so the
    // swapped order is the only difference the stream has to deliver, and it depends on the
    // membership copy of the date following the thread.
    write([](Connection& db) { db.execute("UPDATE thread SET last_date = 50 WHERE id = 'new'"); });
    EXPECT_EQ(spaceInboxQueryIdsOf(*blockOn(executor, stream.next())), (SpaceInboxQueryIDs{"old", "new"}));
}

}  // namespace
}  // namespace velmo
