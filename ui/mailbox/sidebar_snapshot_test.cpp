/*
 * Checks the numbers the sidebar shows: the sync progress fraction and phases, and the totals,
 * sign-in notice, equality and hash of a snapshot. Each test builds its own values, so none
 * depends on another.
 */
#include "ui/mailbox/sidebar_snapshot.hpp"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using Phase = SyncProgressSummary::Phase;

TEST(SyncProgressSummary, FractionIsCappedWhileRunningAndWholeWhenIdle) {
    // Three of 4 gives 0.75, while 4 of 4 and 9 of 4 are held at 0.99 as long as a phase is
    // running. Idle gives 1.0 even at 1 of 4. A zero or absent total gives no fraction.
    const struct {
        const char* name;
        SyncProgressSummary progress;
        std::optional<double> fraction;
    } cases[] = {
        {"three of four", {Phase::inbox, 3, 4, false}, 0.75},
        {"all stored while bodies still load", {Phase::bodies, 4, 4, false}, 0.99},
        {"more stored than expected", {Phase::backfill, 9, 4, true}, 0.99},
        {"idle whatever the counts", {Phase::idle, 1, 4, false}, 1.0},
        {"idle without a total", SyncProgressSummary::idle(), 1.0},
        {"a total of zero", {Phase::labels, 0, 0, false}, std::nullopt},
        {"no total", {Phase::inbox, 3, std::nullopt, false}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.progress.fraction(), c.fraction);
        EXPECT_EQ(c.progress.isActive(), c.progress.phase != Phase::idle);
    }
    EXPECT_EQ(SyncProgressSummary::idle(), (SyncProgressSummary{Phase::idle, 0, std::nullopt, false}));
}

TEST(SyncProgressSummary, PhasesHaveIntegerRawValuesAndIdleComesLast) {
    for (int raw = 0; raw <= 4; ++raw) {
        SCOPED_TRACE(raw);
        const std::optional<Phase> phase = SyncProgressSummary::phaseFromRaw(raw);
        ASSERT_TRUE(phase);
        EXPECT_EQ(SyncProgressSummary::rawValue(*phase), raw);
        if (*phase != Phase::idle) {
            // Code that compares phases can rely on idle being the greatest; a phase placed after
            // it would fail here.
            EXPECT_LT(*phase, Phase::idle);
        }
    }
    EXPECT_EQ(SyncProgressSummary::phaseFromRaw(0), Phase::labels);
    // The numbers just outside 0 to 4 give no phase instead of the nearest one.
    EXPECT_EQ(SyncProgressSummary::phaseFromRaw(5), std::nullopt);
    EXPECT_EQ(SyncProgressSummary::phaseFromRaw(-1), std::nullopt);
}

TEST(SidebarSnapshot, CountsTheInboxAndFindsTheFirstAccountToSignInAgain) {
    SidebarSnapshot snapshot;
    EXPECT_EQ(snapshot.inboxCount(), 0);
    EXPECT_EQ(snapshot.accountNeedingReauth(), std::nullopt);

    snapshot.stackCounts = {{StackKind::mustSee, 3}, {StackKind::low, 4}};
    EXPECT_EQ(snapshot.inboxCount(), 7);
    snapshot.accounts = {
        AccountSummary{.id = "a", .email = "a@example.com", .syncState = AccountSyncState::delta},
        AccountSummary{.id = "b", .email = "b@example.com", .syncState = AccountSyncState::needsReauth},
        AccountSummary{.id = "c", .email = "c@example.com", .syncState = AccountSyncState::needsReauth},
    };
    ASSERT_TRUE(snapshot.accountNeedingReauth());
    // Both "b" and "c" need a sign-in; the earlier one in the list is returned, and "a" is passed
    // over.
    EXPECT_EQ(snapshot.accountNeedingReauth()->id, "b");
}

TEST(SidebarSnapshot, StackCountsCompareRegardlessOfInsertionOrder) {
    SidebarSnapshot first;
    first.stackCounts.emplace(StackKind::low, 2);
    first.stackCounts.emplace(StackKind::mustSee, 5);
    SidebarSnapshot second;
    second.stackCounts.emplace(StackKind::mustSee, 5);
    second.stackCounts.emplace(StackKind::low, 2);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::hash<SidebarSnapshot>{}(first), std::hash<SidebarSnapshot>{}(second));
    // The subscript adds the missing key, so second now has three entries against two.
    second.stackCounts[StackKind::fyi] = 0;  // an entry of zero is still an entry
    EXPECT_NE(first, second);
    // The zero entry adds nothing to the sum: both inboxes still count 7.
    EXPECT_EQ(first.inboxCount(), second.inboxCount());
}

}  // namespace
}  // namespace velmo
