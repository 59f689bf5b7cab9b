/*
 * Checks the row's chips, their order, states and actions, and the rule for a narrowed search.
 * `faces` cuts chips down to title and state so that whole rows compare at once, and the account
 * chip's texts and the actions have tests of their own. The inputs are mostly filled in by
 * position: searching, narrowed, account, filters.
 */
#include "ui/trays/filter_chip_row.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

// The two parts of a chip that the row tests compare. The defaulted equality lets a whole expected
// row be checked with one EXPECT_EQ.
struct ChipFace {
    std::string title;
    bool isOn;
    bool operator==(const ChipFace&) const = default;
};

std::vector<ChipFace> faces(const std::vector<FilterChip>& chips) {
    std::vector<ChipFace> shown;
    for (const auto& chip : chips) shown.push_back({chip.title, chip.isOn});
    return shown;
}

// Without a short name the chip has to show the address, so the tests pass `std::nullopt` to reach
// that case.
AccountSummary annAccount(std::optional<std::string> shortName) {
    AccountSummary account;
    account.id = "a1";
    account.email = "ann@example.com";
    account.shortName = std::move(shortName);
    return account;
}

TEST(FilterChipRow, ShowsTheChipsInOrderWithTheirStates) {
    ThreadFilters everything;
    everything.unreadOnly = everything.needsReply = everything.hasAttachment = true;
    everything.from = Participant{"Bob Lee", "bob@example.com"};
    ThreadFilters addressOnly;
    addressOnly.from = Participant{"", "bob@example.com"};
    const struct {
        const char* name;
        FilterChipInputs inputs;
        std::vector<ChipFace> expected;
    } cases[] = {
        {"all accounts, no filter",
         {},
         {{"Unread", false}, {"Needs reply", false}, {"Has attachment", false}, {"From", false}}},
        {"every filter on",
         {false, false, std::nullopt, everything},
         {{"Unread", true}, {"Needs reply", true}, {"Has attachment", true}, {"From Bob Lee", true}}},
        {"a sender without a name",
         {false, false, std::nullopt, addressOnly},
         {{"Unread", false}, {"Needs reply", false}, {"Has attachment", false}, {"From bob@example.com", true}}},
        {"an account without a short name",
         {false, false, annAccount(std::nullopt), {}},
         {{"Only ann@example.com", true}, {"Unread", false}, {"Needs reply", false}, {"Has attachment", false},
          {"From", false}}},
        {"an account with a short name",
         {false, false, annAccount("Ann"), {}},
         {{"Only Ann", true}, {"Unread", false}, {"Needs reply", false}, {"Has attachment", false}, {"From", false}}},
        {"during a search needs reply is gone",
         {true, false, std::nullopt, {}},
         {{"Unread", false}, {"Has attachment", false}, {"From", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole rows catches a missing, extra or misplaced chip as well as a wrong
        // state, such as "Needs reply" left in during a search.
        EXPECT_EQ(faces(filterChips(c.inputs)), c.expected);
    }
}

TEST(FilterChipRow, SpeaksTheAccountChipWithItsAddress) {
    const auto chips = filterChips({false, false, annAccount("Ann"), {}});
    // An assertion that ends the test, since the checks below make sense just when the account
    // chip leads the row.
    ASSERT_EQ(chips.front().kind, FilterChipKind::account);
    EXPECT_EQ(chips.front().accessibleLabel, "Showing only ann@example.com");
    EXPECT_EQ(chips.front().accessibleHint, "Shows all accounts");
    EXPECT_EQ(chips.front().tooltip, "Show all accounts (Ctrl+0)");
    // With the account chip first and "Unread" second, index 2 is "Needs reply". Without an
    // account it would be index 1.
    EXPECT_EQ(chips[2].tooltip, "Mail written to you that waits for your answer");
}

// The account is set in each case, so the first chip is the account chip and its action depends on
// the two search flags alone.
TEST(FilterChipRow, AccountChipGoesToAllAccountsOrWidensOnlyANarrowedSearch) {
    const struct {
        const char* name;
        bool isSearching;
        bool isNarrowed;
        FilterChipAction expected;
    } cases[] = {
        {"outside a search", false, false, FilterChipAction::showAllAccounts},
        {"narrowed search", true, true, FilterChipAction::widenSearchToAllMail},
        {"search of all mail", true, false, FilterChipAction::nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filterChips({c.isSearching, c.isNarrowed, annAccount(std::nullopt), {}}).front().action, c.expected);
    }
    std::vector<FilterChipAction> toggles;
    // Default inputs mean no search and no account, so the row holds just the four toggles,
    // starting with "Unread".
    for (const auto& chip : filterChips({})) toggles.push_back(chip.action);
    EXPECT_EQ(toggles, (std::vector<FilterChipAction>{FilterChipAction::toggleUnreadOnly,
                                                      FilterChipAction::toggleNeedsReply,
                                                      FilterChipAction::toggleHasAttachment,
                                                      FilterChipAction::toggleFromFilter}));
}

// The first case sets a narrow scope and an account limit and still expects false, because without
// a search neither counts. The two all-mail cases differ in the account limit alone, and the
// remaining scopes are narrowed without any limit.
TEST(FilterChipRow, TellsANarrowedSearch) {
    const struct {
        const char* name;
        bool isSearching;
        SearchScope scope;
        bool limitedToAccount;
        bool expected;
    } cases[] = {
        {"no search", false, SearchScope::sent(), true, false},
        {"all mail", true, SearchScope::allMail(), false, false},
        {"all mail of one account", true, SearchScope::allMail(), true, true},
        {"a space", true, SearchScope::space("s1"), false, true},
        {"sent", true, SearchScope::sent(), false, true},
        {"drafts", true, SearchScope::drafts(), false, true},
        {"scheduled", true, SearchScope::scheduled(), false, true},
        {"trash", true, SearchScope::trash(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSearchNarrowed(c.isSearching, c.scope, c.limitedToAccount), c.expected);
    }
}

}  // namespace
}  // namespace velmo
