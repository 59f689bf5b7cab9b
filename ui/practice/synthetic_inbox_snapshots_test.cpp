/*
 * Checks the list, sidebar, account, rule and sender views that a SyntheticInbox computes from its
 * generated threads together with hand-set arrivals, mutations and overrides. The tests write the
 * mailbox's fields directly, take a snapshot and compare it with literal values or with counts
 * derived from profile(i), so most expectations follow the generator instead of repeating its
 * output. The pinned clock keeps ages and snooze times repeatable. The last two tests cover what
 * the mailbox keeps between walks: one runs a single mailbox through a chain of changes and
 * compares it with a copy whose kept walks were emptied, so there the order of the changes
 * matters.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/content/needs_reply.hpp"
#include "ui/practice/synthetic_inbox.hpp"

namespace velmo {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// A fixed moment, 09:00 UTC on 17 December 2026. Dates in the tests are offsets from it, so the
// boundary cases do not depend on when the tests run.
SyntheticInbox::Date snapshotTestNow() {
    return std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + hours(9);
}

// Both arrivals built here share one sender and one date, 30 seconds before the test's now. The
// sender filter test relies on the shared address to find the two of them with one query.
ThreadSummary arrivalForSnapshotTests(std::string accountID, std::string threadID, StackKind stack, bool unread,
                                      std::vector<std::string> spaces = {}) {
    return ThreadSummary{
        .id = {std::move(accountID), std::move(threadID)},
        .subject = "Delivered",
        .snippet = "From a script",
        .participants = {Participant{"Zoe Quist", "zoe.quist@example.net"}},
        .lastDate = snapshotTestNow() - seconds(30),
        .messageCount = 1,
        .isUnread = unread,
        .stack = stack,
        .spaceIDs = std::move(spaces),
    };
}

// The small practice mailbox with two arrivals: an unread must-see one of account-2 in Work, and a
// read one of account-3 in a space no one has.
SyntheticInbox smallInboxWithArrivals() {
    SyntheticInbox inbox(InboxScenario::small, snapshotTestNow());
    // One arrival goes to must-see and one to FYI, and none to low priority. The section checks
    // count on exactly this split when they work out how many leading rows are arrivals.
    inbox.arrivals = {arrivalForSnapshotTests("account-2", "arrival-1", StackKind::mustSee, true, {"space-1"}),
                      arrivalForSnapshotTests("account-3", "arrival-2", StackKind::fyi, false, {"space-99"})};
    return inbox;
}

ThreadQuery snapshotQuery(Destination destination = Destination::inbox()) {
    ThreadQuery query;
    query.destination = destination;
    return query;
}

// Adds up the section counts, which gives 0 for a snapshot without sections.
std::int64_t rowCount(const ThreadListSnapshot& snapshot) {
    std::int64_t rows = 0;
    for (const auto& section : snapshot.sections) rows += section.threads.count();
    return rows;
}

// Flattens the snapshot in section order and then row order. Comparing two results therefore
// checks the order as well as the content, but not where one section ends and the next begins.
std::vector<std::string> rowIDs(const ThreadListSnapshot& snapshot) {
    std::vector<std::string> ids;
    for (const auto& section : snapshot.sections) {
        for (const auto& row : section.threads) ids.push_back(row.id.threadID);
    }
    return ids;
}

TEST(SyntheticInboxSnapshots, ListsArrivalsFirstThenGeneratedThreadsNewestFirst) {
    SyntheticInbox inbox = smallInboxWithArrivals();
    // The snooze ends five hours after now, so thread 7 must leave the inbox sections. Later then
    // has at least one row, whatever the generator snoozed by itself.
    inbox.mutations[7] = {.snoozedUntil = snapshotTestNow() + hours(5), .spaces = 0};
    const auto snapshot = inbox.listSnapshot(snapshotQuery());
    EXPECT_EQ(snapshot.query, snapshotQuery());
    EXPECT_EQ(snapshot.phase, ListPhase::ready(false));
    EXPECT_EQ(snapshot.search, std::nullopt);
    ASSERT_EQ(snapshot.sections.size(), 3U);
    const StackKind order[] = {StackKind::mustSee, StackKind::fyi, StackKind::low};
    const char* titles[] = {"Must see", "FYI", "Low priority"};
    std::int64_t snoozed = 0;
    // Snoozed threads are counted through profile(i), a path apart from listSnapshot, so the
    // totals below check one against the other.
    for (int i = 0; i < inbox.count; ++i) snoozed += inbox.profile(i).isSnoozed ? 1 : 0;
    for (std::size_t s = 0; s < 3; ++s) {
        const auto& section = snapshot.sections[s];
        EXPECT_EQ(section.id, ThreadSection::ID::stack(order[s]));
        EXPECT_EQ(section.title, titles[s]);
        const auto rows = section.threads.toVector();
        // Sections 0 and 1 begin with one arrival, section 2 with none. The loop below uses this
        // number both for the ID prefix check and to choose where date comparison starts.
        const std::size_t arrivals = s < 2 ? 1 : 0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k].stack, order[s]);
            EXPECT_EQ(rows[k].snoozedUntil, std::nullopt);
            EXPECT_EQ(rows[k].id.threadID.starts_with("arrival-"), k < arrivals) << k;
            // Dates are compared between generated rows only. With one arrival the first
            // comparison is row 2 against row 1; with none it is row 1 against row 0. The strict
            // comparison also demands that two neighbours never share a date.
            if (k > arrivals) {
                EXPECT_LT(rows[k].lastDate, rows[k - 1].lastDate) << k;
            }
        }
    }
    // The setup archives nothing, so the snoozed threads are the ones to subtract, and the 2
    // stands for the arrivals. With 200 threads and 6 snoozed, for example, 196 rows are expected.
    EXPECT_EQ(rowCount(snapshot), inbox.count - snoozed + 2);

    // Later holds the snoozed generated threads and never an arrival.
    const auto later = inbox.listSnapshot(snapshotQuery(Destination::later()));
    ASSERT_EQ(later.sections.size(), 1U);
    for (const auto& row : later.sections.front().threads) {
        EXPECT_TRUE(row.snoozedUntil.has_value());
        EXPECT_FALSE(row.id.threadID.starts_with("arrival-"));
    }
    EXPECT_EQ(later.sections.front().title, "Later");
    EXPECT_EQ(rowCount(later), snoozed);

    const auto fyi = inbox.listSnapshot(snapshotQuery(Destination::stack(StackKind::fyi)));
    ASSERT_EQ(fyi.sections.size(), 1U);
    // A stack destination must give the same number of rows as that stack's section in the inbox,
    // with the arrival still leading.
    EXPECT_EQ(fyi.sections.front().threads.count(), snapshot.sections[1].threads.count());
    EXPECT_EQ(fyi.sections.front().threads[0].id.threadID, "arrival-2");
}

// Guards snapshots against later changes of the mailbox: a row read from an old snapshot after the
// change must equal the one read before it.
TEST(SyntheticInboxSnapshots, RowsKeepTheMailboxOfTheirMoment) {
    SyntheticInbox inbox(InboxScenario::small, snapshotTestNow());
    const auto snapshot = inbox.listSnapshot(snapshotQuery());
    const auto before = snapshot.sections.front().threads[0];
    // Takes the number out of the thread ID, so "thread-12" gives index 12. This needs a generated
    // thread in front, which is why the mailbox here has no arrivals: std::stoi throws when no
    // digits follow.
    const int index = std::stoi(before.id.threadID.substr(std::string("thread-").size()));
    // The override changes what the row says and the mutation takes it out of the inbox. The old
    // snapshot must show neither change, while a new snapshot has to start with a different
    // thread.
    inbox.overrides[index] = {.subject = "Changed later"};
    inbox.mutations[index] = {.isGone = true};
    EXPECT_EQ(snapshot.sections.front().threads[0], before);
    EXPECT_NE(inbox.listSnapshot(snapshotQuery()).sections.front().threads[0].id, before.id);
}

TEST(SyntheticInboxSnapshots, EmptyMailboxHasNoSectionsAndListsItsSpaces) {
    const SyntheticInbox empty(InboxScenario::empty, snapshotTestNow());
    EXPECT_TRUE(empty.listSnapshot(snapshotQuery()).sections.empty());
    const auto sidebar = empty.sidebar(std::nullopt);
    EXPECT_EQ(sidebar.allUnreadCount, 0);
    EXPECT_EQ(sidebar.laterCount, 0);
    EXPECT_TRUE(sidebar.stackCounts.empty());
    // An empty mailbox differs from one that is still on its first sync or has failed: it has its
    // five spaces and ten accounts, while the two scenarios in the loop below list no spaces at
    // all.
    EXPECT_EQ(sidebar.spaces.size(), 5U);
    EXPECT_EQ(sidebar.accounts.size(), 10U);
    EXPECT_EQ(sidebar.syncProgress, SyncProgressSummary::idle());
    for (const auto scenario : {InboxScenario::firstSync, InboxScenario::error}) {
        SCOPED_TRACE(rawValue(scenario));
        const SyntheticInbox inbox(scenario, snapshotTestNow());
        EXPECT_TRUE(inbox.listSnapshot(snapshotQuery()).sections.empty());
        EXPECT_TRUE(inbox.sidebar(std::nullopt).spaces.empty());
    }
}

TEST(SyntheticInboxSnapshots, SpacesFilterListsAndCounts) {
    SyntheticInbox inbox = smallInboxWithArrivals();
    ThreadQuery unknown = snapshotQuery();
    unknown.spaceID = "space-99";
    // Arrivals carry their space IDs as text, so an ID that no space has can still match one.
    // Generated threads do not match it, which leaves arrival-2 as the single row.
    EXPECT_EQ(rowIDs(inbox.listSnapshot(unknown)), std::vector<std::string>{"arrival-2"});
    // The sidebar of a place no space has counts every thread.
    const auto everywhere = inbox.sidebar(std::nullopt);
    const auto forUnknown = inbox.sidebar(std::string("space-99"));
    EXPECT_EQ(forUnknown.laterCount, everywhere.laterCount);
    // For an unknown space the generated threads are counted in full, but arrivals are still
    // matched by ID. Of the two, arrival-2 names space-99 and counts, while arrival-1 names
    // space-1 and does not, hence the difference of 1.
    EXPECT_EQ(forUnknown.inboxCount(), everywhere.inboxCount() - 1);  // the Work arrival stays out

    ThreadQuery work = snapshotQuery();
    work.spaceID = "space-1";
    const auto workList = inbox.listSnapshot(work);
    std::int64_t workRows = 0;
    for (int i = 0; i < inbox.count; ++i) {
        const auto p = inbox.profile(i);
        // Bit 0 of a profile's spaces stands for the first space, space-1. A value of 5, binary
        // 101, would put the thread in space-1 and space-3. The list and the sidebar must both
        // reach this number plus the one arrival.
        if (!p.isSnoozed && (p.spaces & 1U)) ++workRows;
    }
    EXPECT_EQ(rowCount(workList), workRows + 1);
    EXPECT_EQ(inbox.sidebar(std::string("space-1")).inboxCount(), workRows + 1);
    for (const auto& section : workList.sections) {
        for (const auto& row : section.threads) {
            EXPECT_NE(std::find(row.spaceIDs.begin(), row.spaceIDs.end(), "space-1"), row.spaceIDs.end());
        }
    }

    // A space past the sixteenth has no bit, so no generated thread is in it.
    inbox.spaces = {};
    for (int j = 0; j < 17; ++j) inbox.spaces.push_back({"extra-" + std::to_string(j), "Extra", Icon::label, {}});
    // Membership is built from the space list. Since the test replaced that list by direct
    // assignment, it has to build the membership again before it queries.
    inbox.membership = SyntheticInbox::Membership(inbox.spaces);
    ThreadQuery last = snapshotQuery();
    last.spaceID = "extra-16";
    EXPECT_TRUE(inbox.listSnapshot(last).sections.empty());
}

// Each filtered query is compared with the unfiltered list after a predicate has been applied to
// its finished rows. The filters must therefore agree with what the rows show, and must keep the
// order of the full list.
TEST(SyntheticInboxSnapshots, FiltersNarrowGeneratedThreadsAndArrivals) {
    const SyntheticInbox inbox = smallInboxWithArrivals();
    const auto all = inbox.listSnapshot(snapshotQuery());
    const auto rows = [&](const ThreadQuery& query) {
        std::vector<ThreadSummary> found;
        for (const auto& section : inbox.listSnapshot(query).sections) {
            for (const auto& row : section.threads) found.push_back(row);
        }
        return found;
    };
    // Works on the rows of the unfiltered snapshot taken at the start, so the expected IDs do not
    // pass through the filter under test.
    const auto expected = [&](auto keep) {
        std::vector<std::string> ids;
        for (const auto& section : all.sections) {
            for (const auto& row : section.threads) {
                if (keep(row)) ids.push_back(row.id.threadID);
            }
        }
        return ids;
    };
    const auto ids = [](const std::vector<ThreadSummary>& found) {
        std::vector<std::string> result;
        for (const auto& row : found) result.push_back(row.id.threadID);
        return result;
    };

    ThreadQuery unread = snapshotQuery();
    unread.filters.unreadOnly = true;
    EXPECT_EQ(ids(rows(unread)), expected([](const ThreadSummary& row) { return row.isUnread; }));
    ThreadQuery files = snapshotQuery();
    files.filters.hasAttachment = true;
    EXPECT_EQ(ids(rows(files)), expected([](const ThreadSummary& row) { return row.hasAttachment; }));
    ThreadQuery account = snapshotQuery();
    account.accountID = "account-2";
    EXPECT_EQ(ids(rows(account)), expected([](const ThreadSummary& row) { return row.id.accountID == "account-2"; }));
    // The account table ends at account-10, so this ID belongs to no thread and the list must be
    // empty instead of unfiltered.
    account.accountID = "account-11";
    EXPECT_TRUE(rows(account).empty());

    // A pool sender: exactly that sender's generated threads.
    const Participant bank = SyntheticInbox::services()[0];
    ThreadQuery fromBank = snapshotQuery();
    fromBank.filters.from = bank;
    const auto bankRows = rows(fromBank);
    EXPECT_EQ(ids(bankRows), expected([&](const ThreadSummary& row) { return row.participants.front() == bank; }));
    // Without this check the comparison above would also pass if both sides were empty.
    EXPECT_FALSE(bankRows.empty());
    // An address in no pool: only the arrivals that have it.
    ThreadQuery fromOutside = snapshotQuery();
    // The name is left empty although the arrivals carry one. Finding both shows that the address
    // decides the match.
    fromOutside.filters.from = Participant{"", "zoe.quist@example.net"};
    EXPECT_EQ(ids(rows(fromOutside)), (std::vector<std::string>{"arrival-1", "arrival-2"}));
    fromOutside.filters.from = Participant{"", "nobody@example.net"};
    EXPECT_TRUE(rows(fromOutside).empty());

    ThreadQuery replies = snapshotQuery();
    replies.filters.needsReply = true;
    const auto waiting = rows(replies);
    EXPECT_EQ(ids(waiting), expected([&](const ThreadSummary& row) { return inbox.needsReply(row); }));
    EXPECT_FALSE(waiting.empty());
}

TEST(SyntheticInboxSnapshots, MutationsMoveThreadsBetweenSectionsAndCounts) {
    SyntheticInbox inbox(InboxScenario::small, snapshotTestNow());
    const auto before = inbox.sidebar(std::nullopt);
    const auto list = inbox.listSnapshot(snapshotQuery());
    const auto first = list.sections.front().threads[0];
    const int index = std::stoi(first.id.threadID.substr(std::string("thread-").size()));
    // The counts below look at the must-see stack, so the test stops here if the first section is
    // a different one.
    ASSERT_EQ(first.stack, StackKind::mustSee);

    // The unread flag is copied from the thread, so being gone is what lowers the counts. If 20
    // threads were unread and this was one of them, 19 remain; if it was already read, the count
    // stays at 20.
    inbox.mutations[index] = {.isUnread = first.isUnread, .isGone = true, .spaces = 0};
    EXPECT_EQ(rowCount(inbox.listSnapshot(snapshotQuery())), rowCount(list) - 1);
    auto after = inbox.sidebar(std::nullopt);
    EXPECT_EQ(after.stackCounts[StackKind::mustSee], before.stackCounts.at(StackKind::mustSee) - 1);
    EXPECT_EQ(after.allUnreadCount, before.allUnreadCount - (first.isUnread ? 1 : 0));

    const auto until = snapshotTestNow() + hours(50);
    // Assigning a whole new mutation also drops the earlier isGone, so the thread returns, this
    // time in Later. It is marked unread on purpose, to show that a snoozed thread stays out of
    // the unread count even then.
    inbox.mutations[index] = {.isUnread = true, .snoozedUntil = until, .spaces = 0};
    const auto later = inbox.listSnapshot(snapshotQuery(Destination::later()));
    const auto laterRows = later.sections.front().threads.toVector();
    const auto moved = std::find_if(laterRows.begin(), laterRows.end(),
                                    [&](const ThreadSummary& row) { return row.id == first.id; });
    ASSERT_NE(moved, laterRows.end());
    EXPECT_EQ(moved->snoozedUntil, until);
    after = inbox.sidebar(std::nullopt);
    EXPECT_EQ(after.laterCount, before.laterCount + 1);
    EXPECT_EQ(after.allUnreadCount, before.allUnreadCount - (first.isUnread ? 1 : 0));  // snoozed threads are not unread
}

// Account removal must take away that account's threads, its arrival and its unread count, and
// leave the figures of the other nine accounts as they were.
TEST(SyntheticInboxSnapshots, RemovingAnAccountKeepsTheOthersCounts) {
    SyntheticInbox inbox = smallInboxWithArrivals();
    const auto before = inbox.sidebar(std::nullopt);
    inbox.removeAccount("account-2");
    const auto after = inbox.sidebar(std::nullopt);
    ASSERT_EQ(after.accounts.size(), 9U);
    std::int64_t removedUnread = 0;
    for (const auto& account : before.accounts) {
        const auto kept = std::find_if(after.accounts.begin(), after.accounts.end(),
                                       [&](const AccountSummary& other) { return other.id == account.id; });
        if (account.id == "account-2") {
            EXPECT_EQ(kept, after.accounts.end());
            removedUnread = account.unreadCount;
        } else {
            ASSERT_NE(kept, after.accounts.end()) << account.id;
            EXPECT_EQ(kept->unreadCount, account.unreadCount) << account.id;
        }
    }
    // A count of 1 could come from the arrival alone. More than 1 proves that generated threads of
    // the account were counted before the removal.
    EXPECT_GT(removedUnread, 1);  // generated threads and the arrival
    EXPECT_EQ(after.allUnreadCount, before.allUnreadCount - removedUnread);
    for (const auto& id : rowIDs(inbox.listSnapshot(snapshotQuery()))) EXPECT_NE(id, "arrival-1");
    for (const auto& section : inbox.listSnapshot(snapshotQuery()).sections) {
        for (const auto& row : section.threads) EXPECT_NE(row.id.accountID, "account-2");
    }
}

TEST(SyntheticInboxSnapshots, SidebarCountsUnreadBySpaceAndAccount) {
    SyntheticInbox inbox = smallInboxWithArrivals();
    inbox.spaceTints["space-3"] = SpaceTint::olive;
    // The order names space-5, an ID that no space has, and space-2. The unknown ID is skipped,
    // and the spaces left out follow in their original order: space-1, then space-3.
    inbox.spaceOrder = {"space-5", "nowhere", "space-2"};
    // Removing a space does not renumber the others. Space-5 still uses bit 4 and is still
    // reported as index 4 in sidebarSpaceOrder(), so the counts below can go on using the original
    // positions.
    inbox.removeSpace("space-4");
    inbox.isOffline = true;
    std::vector<std::int64_t> unreadBySpace(5, 0);
    std::int64_t later = 0;
    for (int i = 0; i < inbox.count; ++i) {
        const auto p = inbox.profile(i);
        later += p.isSnoozed ? 1 : 0;
        if (p.isSnoozed || !p.isUnread) continue;
        // A thread counts once in each of its spaces. A value of 18, binary 10010, adds one to
        // slots 1 and 4, which are space-2 and space-5. The slot of the removed space-4 is filled
        // too but not compared.
        for (int j = 0; j < 5; ++j) unreadBySpace[static_cast<std::size_t>(j)] += (p.spaces >> j) & 1U;
    }
    ++unreadBySpace[0];  // the unread arrival in Work
    const auto sidebar = inbox.sidebar(std::nullopt);
    EXPECT_TRUE(sidebar.isOffline);
    EXPECT_EQ(sidebar.laterCount, later);
    EXPECT_EQ(sidebar.allMailCount, 0);
    const std::vector<SpaceSummary> spaces = {
        {"space-5", "Taxes 2026", Icon::archive, SpaceTint::none, unreadBySpace[4]},
        {"space-2", "Personal", Icon::mail, SpaceTint::none, unreadBySpace[1]},
        {"space-1", "Work", Icon::mailbox, SpaceTint::none, unreadBySpace[0]},
        {"space-3", "Atelier", Icon::compose, SpaceTint::olive, unreadBySpace[2]},
    };
    EXPECT_EQ(sidebar.spaces, spaces);
    EXPECT_EQ(inbox.sidebarSpaceOrder(), (std::vector<int>{4, 1, 0, 2}));
    std::int64_t accountsUnread = 0;
    for (const auto& account : sidebar.accounts) accountsUnread += account.unreadCount;
    // Unread counts per account add up to the total because a thread has one account. The counts
    // per space need not, since a thread may be in several spaces or in none.
    EXPECT_EQ(accountsUnread, sidebar.allUnreadCount);
}

TEST(SyntheticInboxSnapshots, NeedsReplyOnlyForRecentMailAwaitingTheHolder) {
    const SyntheticInbox inbox(InboxScenario::small, snapshotTestNow());
    // The base case that needs a reply: a person wrote two hours ago and the other fields keep
    // their defaults. The cases below change one thing each, so a failure points at one rule.
    const ThreadSummary asked{.participants = {SyntheticInbox::people()[0]}, .lastDate = snapshotTestNow() - hours(2)};
    const auto with = [&](auto change) {
        ThreadSummary summary = asked;
        change(summary);
        return summary;
    };
    const auto window = NeedsReply::window;
    const struct {
        const char* name;
        ThreadSummary summary;
        bool expected;
    } cases[] = {
        {"a person wrote last", asked, true},
        {"the holder wrote last", with([](ThreadSummary& s) { s.isLastFromMe = true; }), false},
        {"a list mail", with([](ThreadSummary& s) { s.canUnsubscribe = true; }), false},
        {"snoozed", with([](ThreadSummary& s) { s.snoozedUntil = snapshotTestNow() + hours(3); }), false},
        {"no participants", with([](ThreadSummary& s) { s.participants.clear(); }), false},
        {"one second inside 30 days", with([&](ThreadSummary& s) { s.lastDate = snapshotTestNow() - window + seconds(1); }), true},
        {"exactly 30 days", with([&](ThreadSummary& s) { s.lastDate = snapshotTestNow() - window; }), true},
        {"one second past 30 days", with([&](ThreadSummary& s) { s.lastDate = snapshotTestNow() - window - seconds(1); }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inbox.needsReply(c.summary), c.expected);
    }
}

// The needs-reply list refuses threads past the window without building their rows; it must still
// hold exactly the rows of the inbox that need a reply, showcase and replied-to threads among them.
TEST(SyntheticInboxSnapshots, NeedsReplyListMatchesTheRowsAcrossTheWindow) {
    SyntheticInbox inbox(InboxScenario::small, snapshotTestNow());
    // Widening the gap between threads spreads the same number of them over a longer time, so that
    // some are older than the window.
    inbox.gap *= 3;  // about 58 days, half of them past the window
    inbox.overrides[2] = {.kind = SyntheticThreadKind::conversation};
    inbox.overrides[150] = {.kind = SyntheticThreadKind::englishReplies};
    inbox.mutations[4] = {.spaces = 1, .sentCount = 1};
    inbox.mutations[160] = {.spaces = 1, .sentCount = 1};
    ThreadQuery replies = snapshotQuery();
    replies.filters.needsReply = true;
    std::vector<std::string> expected;
    std::int64_t pastWindow = 0;
    // The expected list comes from the unfiltered inbox, asking needsReply for each finished row.
    // That is the slow path, which the filtered list has to match in content and order.
    for (const auto& section : inbox.listSnapshot(snapshotQuery()).sections) {
        for (const auto& row : section.threads) {
            if (inbox.needsReply(row)) expected.push_back(row.id.threadID);
            if (row.lastDate < snapshotTestNow() - NeedsReply::window) ++pastWindow;
        }
    }
    // Makes sure that the early refusal has work to do. If few threads lay past the window, the
    // comparison at the end would say little about it.
    EXPECT_GT(pastWindow, 50);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(rowIDs(inbox.listSnapshot(replies)), expected);
}

TEST(SyntheticInboxSnapshots, AccountSummariesAndRuleSummaries) {
    SyntheticInbox inbox(InboxScenario::reauth, snapshotTestNow());
    auto accounts = inbox.accountSummaries();
    ASSERT_EQ(accounts.size(), 10U);
    for (std::size_t n = 0; n < accounts.size(); ++n) {
        EXPECT_EQ(accounts[n].id, SyntheticInbox::accountsTable[n].id);
        // In this scenario the second account alone asks for a new sign-in, and the rest are idle.
        EXPECT_EQ(accounts[n].syncState, n == 1 ? AccountSyncState::needsReauth : AccountSyncState::idle) << n;
        EXPECT_EQ(accounts[n].unreadCount, 0);
    }
    EXPECT_EQ(accounts[0].shortName, std::nullopt);
    EXPECT_EQ(accounts[6].shortName, "Press");

    using K = SpaceRuleSummary::Kind;
    const auto address = [](int n) { return std::string(SyntheticInbox::accountsTable[static_cast<std::size_t>(n)].address); };
    EXPECT_EQ(inbox.ruleSummaries("space-1"), (std::vector<SpaceRuleSummary>{
                                                  {K::account, address(1)}, {K::account, address(2)},
                                                  {K::account, address(4)}, {K::account, address(6)}}));
    EXPECT_EQ(inbox.ruleSummaries("space-5"), (std::vector<SpaceRuleSummary>{
                                                  {K::sender, SyntheticInbox::services()[0].email},
                                                  {K::sender, SyntheticInbox::services()[8].email}}));
    // A known space without rules and an unknown space both give an empty list, so the result does
    // not tell the two apart.
    EXPECT_TRUE(inbox.ruleSummaries("space-4").empty());
    EXPECT_TRUE(inbox.ruleSummaries("space-99").empty());

    inbox.hasLongNames = true;
    // Account-5 is the fifth entry, so the later ones move up and position 4 now holds account-6.
    // Its address also drops out of the rules of space-1, which go from four entries to three.
    inbox.removeAccount("account-5");
    // The summaries are read again because the earlier vector holds values from before the long
    // names and the removal.
    accounts = inbox.accountSummaries();
    ASSERT_EQ(accounts.size(), 9U);
    EXPECT_EQ(accounts[1].email.size(), 115U);
    EXPECT_EQ(accounts[2].shortName->size(), 73U);
    EXPECT_EQ(accounts[4].id, "account-6");
    EXPECT_EQ(accounts[4].email.size(), 83U);
    EXPECT_EQ(inbox.ruleSummaries("space-1"), (std::vector<SpaceRuleSummary>{
                                                  {K::account, std::string(SyntheticInbox::longStudioAddress)},
                                                  {K::account, address(2)}, {K::account, address(6)}}));
}

TEST(SyntheticInboxSnapshots, SuggestsSendersByAddressNameOrWord) {
    const SyntheticInbox inbox(InboxScenario::small, snapshotTestNow());
    const auto emails = [&](std::string_view text, int limit) {
        std::vector<std::string> found;
        for (const auto& person : inbox.senders(text, limit)) found.push_back(person.email);
        return found;
    };
    const auto& people = SyntheticInbox::people();
    EXPECT_EQ(emails("", 6).size(), 6U);
    // Text made of blanks counts as empty and gives the first people, cut at the limit.
    EXPECT_EQ(emails(" \t", 2), (std::vector<std::string>{people[0].email, people[1].email}));
    EXPECT_EQ(emails("Olivia", 6), std::vector<std::string>{people[14].email});
    EXPECT_EQ(emails(" hart\t", 6), std::vector<std::string>{people[14].email});
    EXPECT_TRUE(emails("de vries", 6).empty());  // only the whole name or one word is matched from its start
    // This text spans two words and matches because the whole name starts with it. The text one
    // line up spans two words as well, but starts inside the name, so it matches neither the name
    // nor a single word.
    EXPECT_EQ(emails("wim de", 6), std::vector<std::string>{people[22].email});
    EXPECT_EQ(emails("statements@", 6), std::vector<std::string>{SyntheticInbox::services()[0].email});
    EXPECT_EQ(emails("BOOKS", 6), std::vector<std::string>{SyntheticInbox::newsletters()[3].email});
    EXPECT_TRUE(emails("arts", 6).empty());
    // A limit of 0 gives no results, even for text that matches several senders when the limit is
    // 3.
    EXPECT_TRUE(emails("o", 0).empty());
    EXPECT_EQ(emails("o", 3).size(), 3U);
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

// The walks keep what they built between calls, and the mailbox's directly set fields must
// invalidate it: after each change, in order on one mailbox, the profiles equal the per-index
// computation, and every list and count equals that of a copy that kept nothing.
TEST(SyntheticInboxProfileMemo, WalksMatchAMailboxThatKeptNothingAfterEachChange) {
    SyntheticInbox inbox(InboxScenario::small, snapshotTestNow());
    struct Change {
        const char* name;
        void (*apply)(SyntheticInbox&);
    };
    // The steps build on each other. Mutation 5 is added, brought back by "unarchived" and erased
    // at the end, and "override changed" edits what "override" made. After "fewer threads" the
    // count is 40, so the mutation at 120 lies past the last thread and must do no harm.
    const Change changes[] = {
        {"first walk", [](SyntheticInbox&) {}},
        {"mutation", [](SyntheticInbox& m) { m.mutations[5] = {.isUnread = true, .isGone = true, .spaces = 3}; }},
        {"archived", [](SyntheticInbox& m) { m.mutations[0] = {.isGone = true, .spaces = 1}; }},
        {"unarchived", [](SyntheticInbox& m) { m.mutations[5].isGone = false; }},
        {"snoozed", [](SyntheticInbox& m) { m.mutations[11] = {.snoozedUntil = snapshotTestNow() + hours(3)}; }},
        {"override", [](SyntheticInbox& m) { m.overrides[9] = {.isUnread = true, .spaceCount = 2}; }},
        {"override changed", [](SyntheticInbox& m) { m.overrides[9].hasAttachment = true; }},
        {"account removed", [](SyntheticInbox& m) { m.removeAccount("account-1"); }},
        {"spaces dropped", [](SyntheticInbox& m) {
             // Resizing the list directly leaves what was derived from it as it was, so
             // adoptSpaces() has to follow.
             m.spaces.resize(2);
             m.adoptSpaces();
         }},
        {"seed", [](SyntheticInbox& m) { m.seed ^= 0x5a5a; }},
        {"fewer threads", [](SyntheticInbox& m) { m.count = 40; }},
        {"mutation past the end", [](SyntheticInbox& m) { m.mutations[120] = {.isGone = true}; }},
        {"mutation gone", [](SyntheticInbox& m) { m.mutations.erase(5); }},
    };
    std::vector<ThreadQuery> queries{snapshotQuery(), snapshotQuery(Destination::later()),
                                     snapshotQuery(Destination::stack(StackKind::fyi))};
    queries.push_back(snapshotQuery());
    queries.back().spaceID = "space-1";
    queries.back().filters.unreadOnly = true;
    queries.push_back(snapshotQuery());
    queries.back().accountID = "account-2";
    queries.back().filters.hasAttachment = true;
    queries.push_back(snapshotQuery());
    queries.back().filters.needsReply = true;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(inbox);
        const auto walked = inbox.profiles();
        ASSERT_EQ(walked.size(), static_cast<std::size_t>(inbox.count));
        for (int i = 0; i < inbox.count; ++i) ASSERT_EQ(walked[static_cast<std::size_t>(i)], inbox.profile(i)) << i;
        for (std::size_t q = 0; q < queries.size(); ++q) {
            // The copy is taken anew for each query and all three kept walks are emptied, so its
            // list and counts are computed without anything from earlier calls. The mailbox itself
            // goes on using what it kept.
            SyntheticInbox fresh = inbox;
            fresh.profileMemo = {};
            fresh.listWalk = {};
            fresh.countWalk = {};
            const auto kept = inbox.listSnapshot(queries[q]);
            const auto made = fresh.listSnapshot(queries[q]);
            // Compared separately because the flattened IDs would be equal even if the rows were
            // divided into sections differently.
            EXPECT_EQ(kept.sections.size(), made.sections.size()) << q;
            EXPECT_EQ(rowIDs(kept), rowIDs(made)) << q;
            // Query 3 is the one narrowed to space-1, so the sidebar is asked for the same place
            // there and for the whole mailbox otherwise.
            const std::optional<std::string> place = q == 3 ? std::optional<std::string>("space-1") : std::nullopt;
            EXPECT_EQ(inbox.sidebar(place), fresh.sidebar(place)) << q;
        }
    }
}

// A copy changed after taking the built memo leaves the original's walk as it was.
TEST(SyntheticInboxProfileMemo, CopyChangedApartKeepsTheOriginal) {
    SyntheticInbox inbox(InboxScenario::small, snapshotTestNow());
    // This first walk builds the memo before the copy is made; without it the copy would have
    // nothing to take over.
    const auto before = inbox.profiles();
    SyntheticInbox copy = inbox;
    copy.overrides[4] = {.isUnread = !before[4].isUnread};
    EXPECT_EQ(copy.profiles()[4].isUnread, !before[4].isUnread);
    EXPECT_EQ(inbox.profiles(), before);
}

}  // namespace
}  // namespace velmo
