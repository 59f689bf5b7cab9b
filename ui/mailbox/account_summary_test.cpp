/*
 * Checks how accounts are named, alone and side by side, and what is said when a sync is held
 * back. The label of a single account is the starting point for the labels of a list, which widen
 * it only on a clash, so a change to the splitting rule shows up in both tests. The last test ties
 * the issue table to its sentences.
 */
#include "ui/mailbox/account_summary.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmo {
namespace {

// The fixed id does no harm here, since title and label do not read it.
AccountSummary accountNamedForLabelTests(std::string email, std::optional<std::string> shortName = std::nullopt) {
    return AccountSummary{.id = "acc", .email = std::move(email), .shortName = std::move(shortName)};
}

// Empty pieces are skipped on both splits: "ann@" has only "ann" left around its at-sign, while
// the domain "..." has no piece left and falls back to the whole address.
TEST(AccountSummary, LabelIsTheDomainsFirstLabelUnlessNamed) {
    const struct {
        const char* name;
        std::string email;
        std::string label;
    } cases[] = {
        {"a domain of three labels", "ann@mail.example.org", "mail"},
        {"only at-signs and one word", "@@x", "x"},
        {"no at-sign: the part before the first dot", "team.example.org", "team"},
        {"the empty address", "", ""},
        {"ending in the at-sign gives the local part", "ann@", "ann"},
        {"several at-signs: only the last counts", "a@b@host.example", "host"},
        {"no dot after the at-sign", "root@localhost", "localhost"},
        {"a domain of dots alone", "ann@...", "ann@..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AccountSummary account = accountNamedForLabelTests(c.email);
        EXPECT_EQ(account.label(), c.label);
        EXPECT_EQ(account.title(), c.email);
    }
}

// Whether a short name is present decides, not whether it has text.
TEST(AccountSummary, AnEmptyShortNameStillWins) {
    const AccountSummary empty = accountNamedForLabelTests("ann@example.com", "");
    EXPECT_EQ(empty.title(), "");
    EXPECT_EQ(empty.label(), "");
    const AccountSummary named = accountNamedForLabelTests("ann@example.com", "Work");
    EXPECT_EQ(named.title(), "Work");
    EXPECT_EQ(named.label(), "Work");
}

// Counts are taken afresh at each step. Of three accounts reading "example", all widen to their
// domains; "example.com" then still occurs twice and goes on to the addresses, while "example.org"
// is unique and stays. A short name is counted as a reader but never changed, so only the account
// beside it widens.
TEST(AccountSummary, DistinctLabelsWidenOnlyWhereTwoAccountsReadAlike) {
    const auto account = [](std::string id, std::string email, std::optional<std::string> shortName = std::nullopt) {
        return AccountSummary{.id = std::move(id), .email = std::move(email), .shortName = std::move(shortName)};
    };
    using Labels = std::map<std::string, std::string>;
    const struct {
        const char* name;
        std::vector<AccountSummary> accounts;
        Labels expected;
    } cases[] = {
        {"domains that differ in their first label", {account("a", "ann@work.com"), account("b", "ann@home.org")},
         {{"a", "work"}, {"b", "home"}}},
        {"the same first label: the whole domains",
         {account("a", "ann@example.com"), account("b", "bob@example.org"), account("c", "cy@other.net")},
         {{"a", "example.com"}, {"b", "example.org"}, {"c", "other"}}},
        {"the same domain: the whole addresses", {account("a", "ann@example.com"), account("b", "bob@example.com")},
         {{"a", "ann@example.com"}, {"b", "bob@example.com"}}},
        {"only what still reads alike goes on to the address",
         {account("a", "ann@example.com"), account("b", "bob@example.com"), account("c", "cy@example.org")},
         {{"a", "ann@example.com"}, {"b", "bob@example.com"}, {"c", "example.org"}}},
        {"a short name stays, the address beside it widens",
         {account("a", "ann@example.com", "example"), account("b", "bob@example.org")},
         {{"a", "example"}, {"b", "example.org"}}},
        {"one account", {account("a", "ann@example.com")}, {{"a", "example"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(distinctLabels(c.accounts), c.expected);
    }
}

TEST(AccountSyncIssue, ReadsItsRawTextsAndSaysEachLine) {
    EXPECT_EQ(fromRaw<AccountSyncIssue>("missingPermission"), AccountSyncIssue::missingPermission);
    EXPECT_EQ(line(AccountSyncIssue::missingPermission), "Velmo needs mail access. Sign in again");
    // Raw texts match exactly, case included; unknown or empty text gives no issue.
    for (const char* text : {"MissingPermission", "quota", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fromRaw<AccountSyncIssue>(text), std::nullopt);
    }
    const auto cases = allCases<AccountSyncIssue>();
    // Adding an issue changes this count, and the last case too if it is put at the end of the
    // table.
    ASSERT_EQ(cases.size(), 6u);
    EXPECT_EQ(cases.front(), AccountSyncIssue::rateLimited);
    EXPECT_EQ(cases.back(), AccountSyncIssue::refused);
    // The sentence lookup returns an empty view for a value its switch does not handle, so an
    // issue listed in the table without a sentence fails here.
    for (const AccountSyncIssue issue : cases) EXPECT_FALSE(line(issue).empty()) << rawValue(issue);
    EXPECT_EQ(fromRaw<AccountSyncState>("needsReauth"), AccountSyncState::needsReauth);
}

}  // namespace
}  // namespace velmo
