/*
 * Checks the per-space counts as plain values, as a read of the database, as an observed stream
 * and as a query plan. The fixture writes spaces and membership rows directly, so most cases need
 * no thread row; the stream case adds one because its change starts in the thread table. The plan
 * case guards the cost of the count, which the value checks cannot see.
 */
#include "core/queries/space_counts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/queries/statement_log.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Membership rows alone: the counts never read thread rows.
constexpr std::string_view kMember = R"sql(
INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread)
VALUES ('a1', :threadID, :spaceID, :inInbox, :stack, 1, :isUnread)
)sql";

// Members are written under the fixed account a1 with raw stack text, so a test can store a text
// that no Stack value has. Each helper writes in its own store call.
class SpaceCountsTest : public StoreFixture {
protected:
    void addSpace(const std::string& id, const std::string& name, std::int64_t sortOrder) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailSpace{.id = id, .name = name, .icon = "", .sortOrder = sortOrder});
        });
    }
    void addMember(const std::string& threadID, const std::string& spaceID, const std::string& stack, bool inInbox,
                   bool isUnread) {
        write([&](Connection& db) {
            db.execute(kMember, {{":threadID", threadID},
                                 {":spaceID", spaceID},
                                 {":inInbox", inInbox},
                                 {":stack", stack},
                                 {":isUnread", isUnread}});
        });
    }
    std::vector<SpaceCounts> counts() {
        return read([](Connection& db) { return SpaceCounts::fetchAll(db); });
    }
};

TEST(SpaceCountsValue, HoldsEveryStackWithZerosAndGivenEntriesWin) {
    // Built without maps, the value must still list all three stacks, or it would differ from a
    // fetched entry for a space without members.
    const SpaceCounts empty("s1");
    EXPECT_EQ(empty.threads, (StackCounts{{Stack::mustSee, 0}, {Stack::fyi, 0}, {Stack::low, 0}}));
    EXPECT_EQ(empty.unread, empty.threads);
    EXPECT_EQ(empty.totalThreads(), 0);
    EXPECT_EQ(empty.totalUnread(), 0);

    // Given out of order and without fyi: the missing stack reads 0 and the totals are 1 + 0 + 4 =
    // 5 threads and 2 unread.
    const SpaceCounts some("s1", {{Stack::low, 4}, {Stack::mustSee, 1}}, {{Stack::low, 2}});
    EXPECT_EQ(some.threads, (StackCounts{{Stack::mustSee, 1}, {Stack::fyi, 0}, {Stack::low, 4}}));
    EXPECT_EQ(some.totalThreads(), 5);
    EXPECT_EQ(some.totalUnread(), 2);
    // Same numbers under another space id, so the id has to take part in equality.
    EXPECT_NE(some, SpaceCounts("s2", some.threads, some.unread));
}

TEST_F(SpaceCountsTest, CountInboxMembersPerStackForEverySpaceInSidebarOrder) {
    // Without spaces fetchAll returns before it runs the grouped count.
    EXPECT_TRUE(counts().empty());

    // Work and Bare share sort order 1 and are inserted in the reverse of the expected order, so
    // the result also shows how a tie is settled; Home comes first with 0.
    addSpace("work", "Work", 1);
    addSpace("bare", "Bare", 1);
    addSpace("home", "Home", 0);
    addMember("t1", "work", "mustSee", true, true);
    addMember("t2", "work", "mustSee", true, false);
    addMember("t3", "work", "low", true, true);
    addMember("t4", "work", "fyi", false, true);     // archived: not counted
    addMember("t5", "work", "MustSee", true, true);  // no stack by that text: left out
    addMember("t1", "home", "mustSee", true, true);

    // Work's mustSee holds t1 and t2, of which only t1 is unread, hence 2 and 1. The archived t4
    // and the misspelt t5 add nothing, and t1 counts once in each of its two spaces. Bare has no
    // members and still gets an entry.
    EXPECT_EQ(counts(), (std::vector<SpaceCounts>{
                            SpaceCounts("home", {{Stack::mustSee, 1}}, {{Stack::mustSee, 1}}),
                            SpaceCounts("bare"),
                            SpaceCounts("work", {{Stack::mustSee, 2}, {Stack::low, 1}},
                                        {{Stack::mustSee, 1}, {Stack::low, 1}}),
                        }));
}

TEST_F(SpaceCountsTest, ReadingAMemberLowersOnlyItsStacksUnreadCount) {
    addAccount("a1", "ann@example.com");
    addSpace("work", "Work", 0);
    // Only t1 gets a thread row, as it is the one the update below touches; t2 exists as a
    // membership row alone and is counted all the same.
    write([](Connection& db) {
        MailRecords::insert(db, MailThread{.accountID = "a1", .id = "t1", .lastDate = Timestamp{1}, .messageCount = 1,
                                           .isUnread = true, .inInbox = true, .stack = Stack::fyi});
    });
    addMember("t1", "work", "fyi", true, true);
    addMember("t2", "work", "fyi", true, true);
    const auto& executor = AsyncRuntime::shared().workers();
    auto stream = observeSpaceCounts(store);
    // Taking the first value before the write fixes the starting point, so the next one shows the
    // effect of the update.
    EXPECT_EQ(*blockOn(executor, stream.next()),
              std::vector<SpaceCounts>{SpaceCounts("work", {{Stack::fyi, 2}}, {{Stack::fyi, 2}})});

    // The write goes to the thread table, which the count does not read. The new value can arrive
    // only if the membership row's copy of is_unread follows the thread.
    write([](Connection& db) { db.execute("UPDATE thread SET is_unread = 0 WHERE id = 't1'"); });
    const std::vector<SpaceCounts> afterRead{SpaceCounts("work", {{Stack::fyi, 2}}, {{Stack::fyi, 1}})};
    // The thread stays in the inbox, so threads remains 2 while unread drops from 2 to 1.
    EXPECT_EQ(*blockOn(executor, stream.next()), afterRead);
    EXPECT_EQ(blockOn(executor, spaceCounts(store)), afterRead);
}

TEST_F(SpaceCountsTest, CountsFromTheMembershipIndexAlone) {
    addSpace("work", "Work", 0);
    read([](Connection& db) {
        const auto statements = detail::statementsRun(db, [&] { (void)SpaceCounts::fetchAll(db); });
        // The first statement lists the spaces and the second is the grouped count, so index 1
        // below is the count; another query added to fetchAll would shift it.
        ASSERT_EQ(statements.size(), 2u);
        const auto plan = detail::queryPlan(db, statements[1]);
        ASSERT_FALSE(plan.empty());
        // A covering index holds all the columns the count needs, so SQLite does not visit the
        // table rows.
        EXPECT_THAT(plan[0].detail, HasSubstr("SEARCH thread_space USING COVERING INDEX thread_space_inbox"));
        // A temporary B-tree would mean that SQLite had to sort for GROUP BY instead of taking the
        // groups in index order.
        for (const auto& step : plan) EXPECT_THAT(step.detail, Not(HasSubstr("TEMP B-TREE")));
    });
}

}  // namespace
}  // namespace velmo
