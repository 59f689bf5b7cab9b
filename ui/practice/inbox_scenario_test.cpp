/*
 * Checks the scenarios from two sides: the enum's own helpers (raw text, title, flags) and the
 * `SyntheticInbox` that each scenario builds. A table fixes the general settings of every mailbox,
 * and the later cases look into single overrides, names and the membership of spaces. Every
 * mailbox is built with the same fixed time, so results do not depend on the day of the run.
 */
#include "ui/practice/inbox_scenario.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/practice/synthetic_inbox.hpp"

namespace velmo {
namespace {

// `sys_days` is midnight UTC, so this is nine in the morning UTC whatever the machine's time zone.
SyntheticInbox::Date scenarioTestNow() {
    return std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + std::chrono::hours(9);
}

TEST(InboxScenario, ReadsExactRawTextsAndAnswersItsFlags) {
    EXPECT_EQ(fromRaw<InboxScenario>("threads"), InboxScenario::threads);
    // Each text misses by one detail: a capital, no text at all, a lower-case s, a trailing space.
    // Reading neither trims nor folds case.
    for (const char* text : {"Threads", "", "rowstates", "standard "}) EXPECT_EQ(fromRaw<InboxScenario>(text), std::nullopt) << text;
    // The count has to grow with the enumeration; it catches a change to the scenarios that leaves
    // this check behind.
    EXPECT_EQ(allCases<InboxScenario>().size(), 14U);
    EXPECT_EQ(title(InboxScenario::standard), "Standard, 50,000 threads");
    EXPECT_EQ(title(InboxScenario::threads), "Thread states");
    // Going through all cases shows that the flags hold for the named scenarios and for no others.
    for (const auto scenario : allCases<InboxScenario>()) {
        SCOPED_TRACE(rawValue(scenario));
        EXPECT_FALSE(title(scenario).empty());
        EXPECT_EQ(opensFirstThread(scenario),
                  scenario == InboxScenario::largeThread || scenario == InboxScenario::partial);
        EXPECT_EQ(isEndOfList(scenario), scenario == InboxScenario::endOfList);
    }
}

TEST(InboxScenario, FindsThreadKindsByRawText) {
    // Indices count from 0, so the last of the 18 names, "guideReply", has index 17. The `threads`
    // scenario uses the same numbers as thread indices.
    EXPECT_EQ(syntheticThreadKindIndex("largeThread"), 14);
    EXPECT_EQ(syntheticThreadKindIndex("conversation"), 0);
    EXPECT_EQ(syntheticThreadKindIndex("LargeThread"), std::nullopt);
    EXPECT_EQ(syntheticThreadKindIndex(""), std::nullopt);
    const auto names = syntheticThreadKindRawValues();
    ASSERT_EQ(names.size(), 18U);
    EXPECT_EQ(names.front(), "conversation");
    EXPECT_EQ(names.back(), "guideReply");
}

TEST(InboxScenario, EachScenarioSetsItsMailbox) {
    using S = AccountSyncState;
    // `overrides` is the number of threads with an override, not their indices. Empty
    // `accountStates` means the scenario sets none; `firstSync` and `error` give ten accounts one
    // state each, while `reauth` lists just two.
    const struct {
        InboxScenario scenario;
        int count;
        ListPhase phase;
        std::vector<AccountSyncState> accountStates;
        std::size_t overrides;
        bool offline;
    } cases[] = {
        {InboxScenario::standard, 50'000, ListPhase::ready(false), {}, 0, false},
        {InboxScenario::small, 180, ListPhase::ready(false), {}, 0, false},
        {InboxScenario::rowStates, 180, ListPhase::ready(false), {}, 6, false},
        {InboxScenario::empty, 0, ListPhase::ready(false), {}, 0, false},
        {InboxScenario::firstSync, 0, ListPhase::firstSync(), std::vector<S>(10, S::initial), 0, false},
        {InboxScenario::loadingMore, 180, ListPhase::ready(true), {}, 0, false},
        {InboxScenario::partial, 180, ListPhase::ready(false), {}, 1, false},
        {InboxScenario::offline, 180, ListPhase::ready(false), {}, 1, true},
        {InboxScenario::error, 0, ListPhase::failed(), std::vector<S>(10, S::error), 0, false},
        {InboxScenario::reauth, 180, ListPhase::ready(false), {S::idle, S::needsReauth}, 0, false},
        {InboxScenario::longText, 180, ListPhase::ready(false), {}, 3, false},
        {InboxScenario::largeThread, 180, ListPhase::ready(false), {}, 1, false},
        {InboxScenario::endOfList, 180, ListPhase::ready(false), {}, 0, false},
        {InboxScenario::threads, 180, ListPhase::ready(false), {}, 18, false},
    };
    for (const auto& c : cases) {
        // The trace names the scenario in a failure message, since all rows share the expectations
        // below.
        SCOPED_TRACE(rawValue(c.scenario));
        const SyntheticInbox inbox(c.scenario, scenarioTestNow());
        EXPECT_EQ(inbox.count, c.count);
        EXPECT_EQ(inbox.gap, c.scenario == InboxScenario::standard ? 1'860 : 9'360);
        EXPECT_EQ(inbox.seed, 12603808U);
        EXPECT_EQ(inbox.now, scenarioTestNow());
        EXPECT_EQ(inbox.phase, c.phase);
        EXPECT_EQ(inbox.accountStates, c.accountStates);
        EXPECT_EQ(inbox.overrides.size(), c.overrides);
        EXPECT_EQ(inbox.isOffline, c.offline);
        EXPECT_EQ(inbox.hasLongNames, c.scenario == InboxScenario::longText);
        // This holds for `longText` too: its long names go into `spaceNames` and leave `spaces`
        // untouched.
        EXPECT_EQ(inbox.spaces, SyntheticInbox::sampleSpaces());
        EXPECT_EQ(inbox.spaceIcons, (std::vector<Icon>{Icon::mailbox, Icon::mail, Icon::compose, Icon::send, Icon::archive}));
        EXPECT_EQ(inbox.membership, SyntheticInbox::Membership(SyntheticInbox::sampleSpaces()));
        EXPECT_TRUE(inbox.mutations.empty() && inbox.arrivals.empty() && inbox.spaceTints.empty());
        EXPECT_TRUE(inbox.spaceOrder.empty() && inbox.removedSpaces.empty());
        EXPECT_EQ(inbox.removedAccounts, 0);
    }
}

TEST(InboxScenario, OverridesOfTheScenarios) {
    const SyntheticInbox threads(InboxScenario::threads, scenarioTestNow());
    // Thread i has the kind with index i, so thread 17 is a `guideReply`. Comparing the whole
    // override also shows that its other fields keep their defaults.
    EXPECT_EQ(threads.overrides.at(17), (SyntheticInbox::Override{.kind = SyntheticThreadKind::guideReply}));
    EXPECT_EQ(threads.overrides.at(14).kind, SyntheticThreadKind::largeThread);
    // The 18 kinds take threads 0 to 17, so 18 is the first thread without an override.
    EXPECT_FALSE(threads.overrides.contains(18));

    const SyntheticInbox rows(InboxScenario::rowStates, scenarioTestNow());
    EXPECT_EQ(rows.overrides.at(4), (SyntheticInbox::Override{.isUnread = true, .hasAttachment = false, .spaceCount = 0,
                                                              .localState = ThreadLocalState::failed}));
    // Each space has a bit of its own in the mask; four set bits put the thread in four spaces.
    EXPECT_EQ(rows.profile(5).spaces, 0b1111);

    const SyntheticInbox offline(InboxScenario::offline, scenarioTestNow());
    // The offline scenario has this one override: the first thread lacks its body, as the
    // whole-value comparison shows.
    EXPECT_EQ(offline.overrides.at(0), (SyntheticInbox::Override{.bodyState = MessageBodyState::none}));
    EXPECT_EQ(SyntheticInbox(InboxScenario::partial, scenarioTestNow()).overrides.at(0).kind, SyntheticThreadKind::partial);

    // Long texts rename only the sidebar's first and fourth spaces; ids and the spaces' names stay.
    const SyntheticInbox longText(InboxScenario::longText, scenarioTestNow());
    EXPECT_EQ(longText.spaceNames, (std::vector<std::string>{"Work and everything around the studio", "Personal", "Atelier",
                                                             "Lisbon planning workshop, spring 2027", "Taxes 2026"}));
    EXPECT_EQ(longText.spaces, SyntheticInbox::sampleSpaces());
    EXPECT_EQ(SyntheticInbox::longSubject.size(), 206U);
    EXPECT_EQ(SyntheticInbox::longSenderName.size(), 87U);
    // Thread 2 combines the long subject, the long sender and four spaces in one row.
    const auto both = longText.summary(2);
    EXPECT_EQ(both.subject, SyntheticInbox::longSubject);
    EXPECT_EQ(both.participants.front().name, SyntheticInbox::longSenderName);
    EXPECT_EQ(both.spaceIDs, (std::vector<std::string>{"space-1", "space-2", "space-3", "space-4"}));
}

TEST(InboxScenario, SampleSpacesTakeTheThreadsOfTheirAccounts) {
    const SyntheticInbox inbox(InboxScenario::standard, scenarioTestNow());
    // The ids count from 1 and the bits below from 0, so "space-2" is bit 1. Thread 0 therefore
    // belongs to account 0 or 8, and thread 1 to one of 1, 2, 4 and 6.
    EXPECT_EQ(inbox.summary(0).spaceIDs, std::vector<std::string>{"space-2"});
    EXPECT_EQ(inbox.summary(1).spaceIDs, std::vector<std::string>{"space-1"});
    // Entry j lists the accounts of the space with bit j. An account found in no entry, such as 7,
    // must set none of the three bits.
    const std::vector<std::vector<int>> accountsOf = {{1, 2, 4, 6}, {0, 8}, {3, 5}};
    for (int i = 0; i < inbox.count; ++i) {
        const auto p = inbox.profile(i);
        for (std::size_t j = 0; j < accountsOf.size(); ++j) {
            const bool named = std::find(accountsOf[j].begin(), accountsOf[j].end(), p.account) != accountsOf[j].end();
            // The check works both ways: the bit is set for a listed account and clear for any
            // other. It runs 150,000 times, so ASSERT stops at the first mismatch, and `i` names
            // the thread.
            ASSERT_EQ((p.spaces & SyntheticInbox::spaceBit(static_cast<int>(j))) != 0, named) << i;
        }
    }
}

}  // namespace
}  // namespace velmo
