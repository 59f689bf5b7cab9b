/*
 * Checks the sidebar numbers at two levels. A table of hand-made progress values exercises
 * summarizeSyncProgress without a database, and the fixture tests fill a store through SQL and
 * compare whole snapshots. The expected numbers follow from the few rows each test inserts, so a
 * changed row usually shifts several expectations at once.
 */
#include "ui/sources/store_sidebar_snapshot.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "ui/sources/store_mailbox.hpp"

namespace velmo {
namespace {

using SidebarPhase = SyncProgress::Phase;

// The error is given as stored text, so the cases also cover how "offline" is told apart from
// other texts.
SyncProgress sidebarProgress(const std::string& account, SidebarPhase phase, std::int64_t done,
                             std::optional<std::int64_t> total, std::optional<std::string> lastError) {
    SyncProgress progress;
    progress.accountID = account;
    progress.phase = phase;
    progress.done = done;
    progress.total = total;
    progress.lastError = std::move(lastError);
    return progress;
}

TEST(StoreSidebarSnapshot, SummarizesTheSyncProgressOfTheAccounts) {
    // In the case with a missing total, 10 and 30 stored threads give 40, the idle account's 500
    // are ignored, and the total is none because the backfill account has none. The case where
    // totals add up gives 100 + 50 = 150.
    const struct {
        const char* name;
        std::vector<SyncProgress> progress;
        std::set<std::string> errorAccounts;
        SyncProgressSummary expected;
    } cases[] = {
        {"nothing", {}, {}, SyncProgressSummary::idle()},
        {"all idle", {sidebarProgress("a", SidebarPhase::idle, 40, 40, "failed")}, {"a"}, SyncProgressSummary::idle()},
        {"inbox with a total and backfill without",
         {sidebarProgress("a", SidebarPhase::inbox, 10, 100, std::nullopt),
          sidebarProgress("b", SidebarPhase::backfill, 30, std::nullopt, std::nullopt),
          sidebarProgress("c", SidebarPhase::idle, 500, 500, std::nullopt)},
         {},
         {SidebarPhase::inbox, 40, std::nullopt, false}},
        {"totals add up", {sidebarProgress("a", SidebarPhase::bodies, 10, 100, std::nullopt),
                           sidebarProgress("b", SidebarPhase::backfill, 30, 50, std::nullopt)},
         {}, {SidebarPhase::bodies, 40, 150, false}},
        {"offline is not retried", {sidebarProgress("a", SidebarPhase::inbox, 1, 2, "offline")}, {"a"},
         {SidebarPhase::inbox, 1, 2, false}},
        {"another error is", {sidebarProgress("a", SidebarPhase::inbox, 1, 2, "incomplete")}, {},
         {SidebarPhase::inbox, 1, 2, true}},
        {"error state without a text", {sidebarProgress("a", SidebarPhase::labels, 0, std::nullopt, std::nullopt)},
         {"a"}, {SidebarPhase::labels, 0, std::nullopt, true}},
        {"an idle account's error does not count",
         {sidebarProgress("a", SidebarPhase::inbox, 1, 2, std::nullopt),
          sidebarProgress("b", SidebarPhase::idle, 5, 5, "failed")},
         {"b"}, {SidebarPhase::inbox, 1, 2, false}},
    };
    for (const auto& c : cases) {
        // Names the failing row, since every case shares the one expectation below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summarizeSyncProgress(c.progress, c.errorAccounts), c.expected);
    }
}

class StoreSidebarSnapshotTest : public StoreFixture {
protected:
    void execute(const std::string& sql) {
        write([&](Connection& db) { db.execute(sql); });
    }
    // Date and message count are fixed at 1, so threads differ only in account, id, stack, inbox
    // and unread flags, the values being counted.
    void addSidebarThread(const std::string& account, const std::string& id, const std::string& stack, bool inInbox,
                          bool unread) {
        write([&](Connection& db) {
            db.execute("INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, "
                       "has_attachment) VALUES (:a, :id, 1, 1, :unread, :inbox, :stack, 0)",
                       {{":a", account}, {":id", id}, {":unread", unread}, {":inbox", inInbox}, {":stack", stack}});
        });
    }
    SidebarSnapshot snapshot(const std::optional<std::string>& spaceID = std::nullopt) {
        return read([&](Connection& db) { return readSidebarSnapshot(db, spaceID); });
    }
};

TEST_F(StoreSidebarSnapshotTest, NoAccountsGiveAnEmptyIdleSidebar) {
    // Equality with a default snapshot covers every compared field at once, including the idle
    // sync line and the empty maps.
    EXPECT_EQ(snapshot(), SidebarSnapshot{});
}

TEST_F(StoreSidebarSnapshotTest, CountsStacksUnreadThreadsSpacesAndStoredMail) {
    // Account b needs a new sign-in and has no total. Had it entered the sync line, the expected
    // total of 10 would be lost.
    execute("INSERT INTO account (id, email, sync_state, sync_phase, threads_total) VALUES "
            "('a', 'Ann@example.com', 'delta', 'inbox', 10), ('b', 'bea@example.com', 'needsReauth', 'labels', NULL)");
    // The second space has an unknown icon and no colour, to exercise the fallbacks expected
    // further down.
    execute("INSERT INTO space (id, name, icon, icon_color, sort_order) VALUES ('s1', 'Work', 'mail', 'sage', 0), "
            "('s2', 'Home', 'no-such-icon', NULL, 1)");
    // Two labels share the snoozed role, and one thread will carry both, so a count per label
    // instead of per thread would give 2.
    execute("INSERT INTO label (account_id, id, name, type, role) VALUES ('a', 'Z1', 'Snoozed', 'user', 'snoozed'), "
            "('a', 'Z2', 'Later', 'user', 'snoozed')");
    addSidebarThread("a", "must", "mustSee", true, true);
    addSidebarThread("a", "fyi", "fyi", true, false);
    addSidebarThread("a", "odd", "someday", true, true);  // counted as unread, in no stack
    // Unread but outside the inbox, so it must appear in neither the stack counts nor the unread
    // numbers.
    addSidebarThread("a", "archived-unread", "fyi", false, true);
    addSidebarThread("a", "snoozed", "low", false, false);
    // The only low thread in an inbox; it shows that stacks are summed over both accounts.
    addSidebarThread("b", "b-low", "low", true, true);
    execute("INSERT INTO thread_label (account_id, thread_id, label_id) VALUES ('a', 'snoozed', 'Z1'), "
            "('a', 'snoozed', 'Z2')");
    // The archived thread is unread in s1 too, yet the space's expected unread count is 1, from
    // "must" alone.
    execute("INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread) VALUES "
            "('a', 'must', 's1', 1, 'mustSee', 1, 1), ('a', 'archived-unread', 's1', 0, 'fyi', 1, 1)");

    const SidebarSnapshot all = snapshot();
    EXPECT_EQ(all.stackCounts, (std::map<StackKind, std::int64_t>{
                                   {StackKind::mustSee, 1}, {StackKind::fyi, 1}, {StackKind::low, 1}}));
    EXPECT_EQ(all.laterCount, 1);
    // These are "must", "odd" and "b-low".
    EXPECT_EQ(all.allUnreadCount, 3);
    // All stored threads whatever their place: five of account a and one of b.
    EXPECT_EQ(all.allMailCount, 6);
    EXPECT_EQ(all.spaces, (std::vector<SpaceSummary>{{"s1", "Work", Icon::mail, SpaceTint::sage, 1},
                                                     {"s2", "Home", Icon::label, SpaceTint::none, 0}}));
    ASSERT_EQ(all.accounts.size(), 2u);
    // Its two unread inbox threads are "must" and "odd", although "odd" belongs to no stack.
    EXPECT_EQ(all.accounts[0], (AccountSummary{"a", "Ann@example.com", std::nullopt, AccountSyncState::delta, 2}));
    EXPECT_EQ(all.accounts[1].unreadCount, 1);
    // The account needing a new sign-in is left out of the line but its threads are counted.
    EXPECT_EQ(all.syncProgress, (SyncProgressSummary{SidebarPhase::inbox, 5, 10, false}));
    EXPECT_FALSE(all.isOffline);

    // Narrowing to s1 leaves one stack entry and no later thread, because "snoozed" has no row in
    // that space. The unread number stays at 3, since it ignores the space.
    const SidebarSnapshot work = snapshot("s1");
    EXPECT_EQ(work.stackCounts, (std::map<StackKind, std::int64_t>{{StackKind::mustSee, 1}}));
    EXPECT_EQ(work.laterCount, 0);
    EXPECT_EQ(work.allUnreadCount, 3);
}

}  // namespace
}  // namespace velmo
