/*
 * Checks the lines of the label list against a real store: which labels get a line, how threads
 * are counted inside and outside the recent window, when a stack is proposed, and how spaces and
 * positions show up. Each test builds labels, threads and spaces with the fixture's helpers and
 * fetches at one fixed time, so the age of a thread is exact. The last test reads the same lines
 * through the observing stream, one step per write.
 */
#include "core/queries/label_overview.hpp"

#include <gtest/gtest.h>

#include "core/queries/label_order.hpp"
#include "core/store/label_role.hpp"
#include "core/store/label_type.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/space_rule.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/thread_label.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// A day in milliseconds: 24 * 60 * 60 * 1000.
constexpr std::int64_t kOverviewDay = 86'400'000;
// Day 100 after the epoch, so that even the oldest thread here, 50 days back, has a positive date.
constexpr Timestamp kOverviewNow{100 * kOverviewDay};

// A store with accounts a1 and a2, and builders of labels and labelled threads.
class LabelOverviewStore : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "me@example.com");
        addAccount("a2", "other@example.com");
    }
    // The defaults, a user label without a role, make the kind that gets a line. Tests pass a type
    // or role to make one that does not.
    void addOverviewLabel(const std::string& accountID, const std::string& id, const std::string& name,
                          LabelType type = LabelType::user, std::optional<LabelRole> role = std::nullopt) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailLabel{.accountID = accountID, .id = id, .name = name, .type = type, .role = role});
        });
    }
    // A thread `daysAgo` days before now in the stack, carrying the labels.
    void addOverviewThread(const std::string& accountID, const std::string& id, std::int64_t daysAgo, Stack stack,
                           const std::vector<std::string>& labelIDs) {
        write([&](Connection& db) {
            // The date counts back from the fixed now: with daysAgo 1 the thread lies at day 99.
            MailRecords::insert(db, MailThread{.accountID = accountID,
                                               .id = id,
                                               .lastDate = Timestamp{kOverviewNow.milliseconds - daysAgo * kOverviewDay},
                                               .messageCount = 1,
                                               .stack = stack});
            for (const auto& labelID : labelIDs) {
                MailRecords::insert(db, ThreadLabel{.accountID = accountID, .threadID = id, .labelID = labelID});
            }
        });
    }
    // The space and its one label rule go in by a single write. The rule value need not be the
    // name of a label.
    void addOverviewSpace(const std::string& id, const std::string& ruleValue) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailSpace{.id = id, .name = id, .icon = "", .sortOrder = 0});
            MailRecords::insert(db, SpaceRule(id, SpaceRuleKind::label, ruleValue));
        });
    }
    std::vector<LabelOverview> overviews(const std::string& accountID = "a1") {
        return read([&](Connection& db) { return LabelOverview::fetchAll(db, accountID, labels, kOverviewNow); });
    }
    // Searches the lines of a1 only. A missing label marks the test as failed and gives back an
    // empty line, so the caller's checks still run.
    LabelOverview overview(const std::string& labelID) {
        for (const LabelOverview& line : overviews()) {
            if (line.labelID == labelID) return line;
        }
        ADD_FAILURE() << "no line for " << labelID;
        return {};
    }

    const SystemLabels& labels = SystemLabels::gmail();
};

// Each label misses the list for a different reason: the first is a system label, the second has a
// role, and the third belongs to the other account. The thread shows that mail in such labels
// makes no line either.
TEST_F(LabelOverviewStore, AnAccountWithoutOwnLabelsHasNoLines) {
    addOverviewLabel("a1", "INBOX", "INBOX", LabelType::system);
    addOverviewLabel("a1", "Label_S", "Spaces/Trips", LabelType::user, LabelRole::space);
    addOverviewLabel("a2", "Label_1", "Trips");
    addOverviewThread("a1", "t1", 1, Stack::fyi, {"INBOX", "Label_S"});
    EXPECT_TRUE(overviews().empty());
}

TEST_F(LabelOverviewStore, LinesCountThreadsRecentMailAndCarryStackSpaceAndPosition) {
    addOverviewLabel("a1", "INBOX", "INBOX", LabelType::system);
    // The two names tell numeric order from plain text order, which would put "Label 10" before
    // "Label 2".
    addOverviewLabel("a1", "L10", "Label 10");
    addOverviewLabel("a1", "L2", "Label 2");
    addOverviewLabel("a1", "LBig", "Receipts");
    addOverviewLabel("a1", "LOdd", "Odd");
    addOverviewLabel("a1", "LNone", "Never used");
    // Receipts: 3 threads, two recent outside the inbox, one old.
    addOverviewThread("a1", "r1", 1, Stack::low, {"LBig"});
    // At 29 days this thread is still recent, while r3 at 31 days is not, so the two stand on
    // either side of the window's edge. It counts for both of its labels.
    addOverviewThread("a1", "r2", 29, Stack::low, {"LBig", "L2"});
    addOverviewThread("a1", "r3", 31, Stack::mustSee, {"LBig", "L10"});
    // The one recent thread of L10 is in the inbox, so that label has recent mail but none
    // outside.
    addOverviewThread("a1", "i1", 2, Stack::mustSee, {"L10", "INBOX"});
    addOverviewThread("a1", "o1", 40, Stack::fyi, {"LOdd"});
    addOverviewThread("a1", "b1", 50, Stack::fyi, {"L2"});
    // Another account's thread with the same label id counts for that account only.
    addOverviewThread("a2", "x1", 1, Stack::fyi, {"L2"});
    write([](Connection& db) {
        // Plain SQL can store 'urgent', a text that names no stack, next to the valid 'fyi'.
        db.execute("INSERT INTO inbox_label (account_id, label_id, stack) VALUES "
                   "('a1', 'L10', 'fyi'), ('a1', 'LOdd', 'urgent')");
        // LBig gets position 0 and L2 position 1; the other labels stay without one.
        LabelOrder::write(db, "a1", {"LBig", "L2"});
    });
    addOverviewSpace("s-receipts", "Receipts");

    const auto lines = overviews();
    std::vector<std::string> order;
    for (const auto& line : lines) order.push_back(line.name);
    // Most threads first; equal counts in numeric name order.
    EXPECT_EQ(order, (std::vector<std::string>{"Receipts", "Label 2", "Label 10", "Odd", "Never used"}));

    // Compares the whole line. Of r1, r2 and r3, the first two are recent and carry no INBOX,
    // which gives 3, 2 and 2, and r1, a day old, sets the last activity.
    EXPECT_EQ(lines[0], (LabelOverview{.accountID = "a1",
                                       .labelID = "LBig",
                                       .name = "Receipts",
                                       .threadCount = 3,
                                       .recentCount = 2,
                                       .recentWithoutInbox = 2,
                                       .inboxStack = std::nullopt,
                                       .proposedStack = Stack::fyi,  // by its name, over the counts
                                       .hasSpace = true,
                                       .lastActivity = Timestamp{kOverviewNow.milliseconds - kOverviewDay},
                                       .position = 0}));
    EXPECT_EQ(lines[0].id(), "a1/LBig");
    EXPECT_EQ(lines[2].inboxStack, Stack::fyi);
    EXPECT_TRUE(lines[2].isInbox());
    // Only i1 counts: r3 also carries L10 but is 31 days old.
    EXPECT_EQ(lines[2].recentCount, 1);
    EXPECT_EQ(lines[2].recentWithoutInbox, 0);
    EXPECT_EQ(lines[1].position, 1);
    EXPECT_EQ(lines[2].position, std::nullopt);
    // A stack text that names no stack is no inbox label.
    EXPECT_EQ(lines[3].inboxStack, std::nullopt);
    // Its only thread is 40 days old, so it is in the thread count but not in the recent one.
    EXPECT_EQ(lines[3].recentCount, 0);
    EXPECT_EQ(lines[4].threadCount, 0);
    EXPECT_EQ(lines[4].lastActivity, std::nullopt);
}

// The cases stand on both sides of the two limits. One thread is too few even when it is outside;
// two of three outside is enough, but two of four, exactly half, is not. In the second case low
// and fyi tie at one each, and fyi is proposed.
TEST_F(LabelOverviewStore, AProposalNeedsTwoRecentThreadsMostlyOutsideTheInbox) {
    addOverviewLabel("a1", "INBOX", "INBOX", LabelType::system);
    // inInbox and stacks run in parallel, so entry i of both describes the same thread and they
    // must have equal length.
    const struct {
        const char* name;
        std::vector<bool> inInbox;  // one recent thread each
        std::vector<Stack> stacks;
        std::optional<Stack> proposed;
    } cases[] = {
        {"one recent thread outside", {false}, {Stack::low}, std::nullopt},
        {"two recent threads outside", {false, false}, {Stack::low, Stack::fyi}, Stack::fyi},
        {"three of which two outside", {true, false, false}, {Stack::low, Stack::low, Stack::fyi}, Stack::low},
        {"four of which two outside", {true, true, false, false}, {Stack::low, Stack::low, Stack::low, Stack::low},
         std::nullopt},
    };
    // Numbers the threads across all cases and also names the labels: "Plain 0", "Plain 1", "Plain
    // 3" and "Plain 6". These names differ because each case adds at least one thread.
    int thread = 0;
    for (const auto& c : cases) {
        const std::string labelID = std::string("L-") + c.name;
        addOverviewLabel("a1", labelID, std::string("Plain ") + std::to_string(thread));
        for (std::size_t i = 0; i < c.inInbox.size(); ++i) {
            std::vector<std::string> threadLabels{labelID};
            if (c.inInbox[i]) threadLabels.push_back("INBOX");
            // Three days back is well inside the window, so age plays no part in these cases.
            addOverviewThread("a1", "t" + std::to_string(++thread), 3, c.stacks[i], threadLabels);
        }
    }
    // Fetches only after all cases are stored, so each label must also keep its counts apart from
    // the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overview(std::string("L-") + c.name).proposedStack, c.proposed);
    }
}

TEST_F(LabelOverviewStore, ASpaceFollowsTheExactNameInEveryAccount) {
    addOverviewLabel("a1", "L1", "Trips");
    addOverviewLabel("a1", "L2", "Clients");
    addOverviewLabel("a2", "L9", "Trips");
    addOverviewSpace("s-trips", "Trips");      // made for either account's label
    addOverviewSpace("s-clients", "clients");  // another letter case
    EXPECT_TRUE(overview("L1").hasSpace);
    EXPECT_FALSE(overview("L2").hasSpace);
    // The same space counts for the a2 label, as its rule holds a name and no account.
    EXPECT_TRUE(overviews("a2").at(0).hasSpace);
}

TEST_F(LabelOverviewStore, TheObservedLinesFollowOrderAndSpaceChanges) {
    addOverviewLabel("a1", "L1", "Trips");
    // The clock stands still, so the lines can change only through what the test writes.
    auto stream = observeLabelOverviews(store, "a1", labels, [] { return WallTime(kOverviewNow.date()); });
    // The first item is the state before any change: one line, not yet placed.
    const auto first = blockOn(AsyncRuntime::shared().workers(), stream.next());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->at(0).position, std::nullopt);

    // Each write is followed by one next(), which waits for the lines that the write altered.
    write([](Connection& db) { LabelOrder::write(db, "a1", {"L1"}); });
    const auto placed = blockOn(AsyncRuntime::shared().workers(), stream.next());
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->at(0).position, 0);

    // The space and its rule arrive in one write, so the next lines already show the label as
    // followed.
    addOverviewSpace("s-trips", "Trips");
    const auto followed = blockOn(AsyncRuntime::shared().workers(), stream.next());
    ASSERT_TRUE(followed.has_value());
    EXPECT_TRUE(followed->at(0).hasSpace);
    // The single fetch at the same time must give the very lines the stream gave last.
    EXPECT_EQ(blockOn(AsyncRuntime::shared().workers(), labelOverviews(store, "a1", labels, kOverviewNow)), *followed);
}

}  // namespace
}  // namespace velmo
