/*
 * Compares the row and add-line results with expected values, mostly as whole structs, so that a
 * stray change in one field fails too. The first test runs a table over one account and then the
 * unreachable case; the second walks through the add line's titles, its enabled flag and the
 * explanations for a missing capability.
 */
#include "ui/accounts/account_row_state.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// With both bits set, a button that is absent or a line that is off comes from the state under
// test and not from a missing capability.
constexpr AccountCapabilities kBoth{AccountCapabilities::addRaw | AccountCapabilities::reauthorizeRaw};

TEST(AccountRowState, StatusLineColourAndButtonsFollowTheSyncState) {
    struct Case {
        AccountSyncState state;
        std::optional<std::string> busy;
        AccountCapabilities capabilities;
        AccountRowState expected;
    };
    // Expected rows read in field order: status text, colour, sign-in button shown, row disabled.
    const Case cases[]{
        {AccountSyncState::idle, std::nullopt, kBoth, {"Up to date", ColorToken::textTertiary, false, false}},
        {AccountSyncState::initial, std::nullopt, kBoth, {"Getting mail", ColorToken::textTertiary, false, false}},
        {AccountSyncState::delta, std::nullopt, kBoth, {"Checking for mail", ColorToken::textTertiary, false, false}},
        {AccountSyncState::needsReauth, std::nullopt, kBoth,
         {"Needs you to sign in again", ColorToken::textSecondary, true, false}},
        {AccountSyncState::error, std::nullopt, kBoth,
         {"Couldn’t reach this account", ColorToken::textSecondary, false, false}},
        // Adding but no new sign-in (the practice manager): no button.
        {AccountSyncState::needsReauth, std::nullopt, AccountCapabilities::add(),
         {"Needs you to sign in again", ColorToken::textSecondary, false, false}},
        // Its sign-in runs: "Working", disabled, the colour still the state's.
        {AccountSyncState::needsReauth, "ann", kBoth, {"Working", ColorToken::textSecondary, true, true}},
        {AccountSyncState::idle, "ann", kBoth, {"Working", ColorToken::textTertiary, false, true}},
        // Another account is busy.
        {AccountSyncState::idle, "bob", kBoth, {"Up to date", ColorToken::textTertiary, false, false}},
    };
    for (const Case& c : cases) {
        // The account is "ann" in all cases, so busy "ann" means this row and busy "bob" another
        // one. cannotReachGmail stays at its default here and has its own check below.
        const AccountSummary account{.id = "ann", .email = "ann@example.com", .syncState = c.state};
        EXPECT_EQ(accountRowState(account, c.busy, c.capabilities), c.expected) << c.expected.status;
    }
    // A step that could not reach Gmail leaves the state idle: the row says so, never "Up to date".
    const AccountSummary cutOff{.id = "ann", .email = "ann@example.com", .cannotReachGmail = true};
    // The flag alone has to bring both the text and the attention colour.
    EXPECT_EQ(accountRowState(cutOff, std::nullopt, kBoth),
              (AccountRowState{"Couldn’t reach this account", ColorToken::textSecondary, false, false}));
}

TEST(AccountRowState, TheAddLineSaysWhyAddingIsImpossible) {
    // These two expect no explanation: an add that is running turns the line off without giving a
    // reason.
    EXPECT_EQ(addAccountLine(kBoth, false, SignInSetup::ready), (AddAccountLine{"Add account", true}));
    EXPECT_EQ(addAccountLine(kBoth, true, SignInSetup::ready), (AddAccountLine{"Adding account", false}));
    EXPECT_EQ(addAccountLine(AccountCapabilities::none(), false, SignInSetup::offInLaunch),
              (AddAccountLine{"Add account", false, "Sign-in is off in this launch, which runs on invented mail."}));
    // The capabilities are not empty here, yet reauthorize alone must not enable adding.
    const AddAccountLine noClient = addAccountLine(AccountCapabilities::reauthorize(), false, SignInSetup::noClientID);
    EXPECT_FALSE(noClient.isEnabled);
    // ASSERT ends the test if the optional is empty, since the lines after it dereference the
    // value.
    ASSERT_TRUE(noClient.explanation);
    EXPECT_TRUE(noClient.explanation->starts_with("This build has no Google client ID, so it cannot sign in. "));
    // Only the names the user has to act on are looked for, so the wording around them can change
    // without breaking the test.
    for (std::string_view named : {"VELMO_OAUTH_CLIENT_ID", "velmo.conf beside the program",
                                   "config/velmo.conf.example", "environment"}) {
        EXPECT_NE(noClient.explanation->find(named), std::string_view::npos) << named;
    }
    const AddAccountLine notGoogle = addAccountLine(AccountCapabilities::none(), false, SignInSetup::notGoogleClientID);
    ASSERT_TRUE(notGoogle.explanation);
    // The two configuration causes need different texts, or the user could not tell a missing
    // client ID from a wrong one.
    EXPECT_NE(notGoogle.explanation, noClient.explanation);
    EXPECT_NE(notGoogle.explanation->find(".apps.googleusercontent.com"), std::string_view::npos);
}

}  // namespace
}  // namespace velmo
