/*
 * Runs the send-as store against a fixture database and the pure rules against tables of cases.
 * The store tests write whole lists through replace and read them back through addresses or
 * fromAddress, so writing and reading are tested together. The rule tests need no database: they
 * build their values in place and compare the address that comes back. The last test covers how a
 * stored address turns into a mail address with a name.
 */
#include "core/sending/send_as_store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sending/send_as_rules.hpp"
#include "core/store/draft.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using Emails = std::vector<std::string>;

// No test writes to an account called "ignored", so a row that comes back under a1 shows that
// replace set the account from its argument.
SendAsAddress sendAsStoreAddress(std::string email, bool isVerified = true) {
    return SendAsAddress{.accountID = "ignored", .email = std::move(email), .isVerified = isVerified};
}

Emails emailsOf(const std::vector<SendAsAddress>& addresses) {
    Emails emails;
    for (const SendAsAddress& a : addresses) emails.push_back(a.email);
    return emails;
}

class SendAsStoreTest : public StoreFixture {
protected:
    // The three wrappers run the store functions inside the fixture's write and read, which hand
    // them the connection.
    void replace(const std::string& accountID, const std::vector<SendAsAddress>& list) {
        write([&](Connection& db) { SendAsStore::replace(db, accountID, list); });
    }
    std::vector<SendAsAddress> addresses(const std::optional<std::string>& accountID) {
        return read([&](Connection& db) { return SendAsStore::addresses(db, accountID); });
    }
    std::optional<SendAsAddress> fromAddress(const Draft& draft) {
        return read([&](Connection& db) { return SendAsStore::fromAddress(draft, db); });
    }
    void SetUp() override {
        addAccount("a1", "Ann@Example.com");
        addAccount("a2", "bob@example.com");
    }
};

TEST_F(SendAsStoreTest, ReplacesAListKeepingTheFirstOfACaseDuplicateAndItsPosition) {
    SendAsAddress first = sendAsStoreAddress("ann@example.com");
    first.displayName = "Ann";
    first.replyTo = "desk@example.com";
    first.isPrimary = true;
    first.isDefault = true;
    replace("a1", {sendAsStoreAddress("old@example.com")});
    replace("a1", {first, sendAsStoreAddress("ANN@example.com"), sendAsStoreAddress("work@example.com")});

    const auto stored = addresses("a1");
    ASSERT_EQ(emailsOf(stored), (Emails{"ann@example.com", "work@example.com"}));
    // The account is the one field adjusted before comparing, since replace overwrites it.
    SendAsAddress expected = first;
    expected.accountID = "a1";
    EXPECT_EQ(stored[0], expected);
    EXPECT_EQ(stored[1].accountID, "a1");
    EXPECT_EQ(stored[1].position, 2);
}

TEST_F(SendAsStoreTest, ListsOnlyVerifiedAddressesByAccountThenPosition) {
    // a2 is written before a1, so the joint list at the end starts with a0 only if the query
    // orders by account and not by insertion.
    replace("a2", {sendAsStoreAddress("b0@example.com"), sendAsStoreAddress("b1@example.com", false), sendAsStoreAddress("b2@example.com")});
    replace("a1", {sendAsStoreAddress("pending@example.com", false)});
    // An account whose rows are all unverified reads as empty, not as an error.
    EXPECT_EQ(addresses("a1"), std::vector<SendAsAddress>{});
    replace("a1", {sendAsStoreAddress("a0@example.com"), sendAsStoreAddress("pending@example.com", false)});
    EXPECT_EQ(emailsOf(addresses("a2")), (Emails{"b0@example.com", "b2@example.com"}));
    EXPECT_EQ(emailsOf(addresses(std::nullopt)), (Emails{"a0@example.com", "b0@example.com", "b2@example.com"}));
}

TEST_F(SendAsStoreTest, SendsADraftFromItsChosenAddressOrTheDefault) {
    SendAsAddress primary = sendAsStoreAddress("ann@example.com");
    primary.isPrimary = true;
    SendAsAddress alias = sendAsStoreAddress("Work@Example.com");
    replace("a1", {alias, primary, sendAsStoreAddress("unverified@example.com", false)});

    // Reduces the result to its address, so that a found sender and an absent one compare as plain
    // optionals.
    const auto from = [this](std::optional<std::string> fromEmail) {
        const auto found = fromAddress(Draft{.id = "d1", .accountID = "a1", .fromEmail = std::move(fromEmail)});
        return found ? std::optional<std::string>(found->email) : std::nullopt;
    };
    // The match ignores case, but the stored spelling is what comes back.
    EXPECT_EQ(from("work@EXAMPLE.com"), "Work@Example.com");
    EXPECT_EQ(from(std::nullopt), "ann@example.com");
    // The row exists but the verified query leaves it out, so this draft fares like the next one,
    // whose address was not stored at all.
    EXPECT_EQ(from("unverified@example.com"), "ann@example.com");
    EXPECT_EQ(from("gone@example.com"), "ann@example.com");
    // Nothing was written for a2, so there is no first address to fall back on.
    EXPECT_EQ(fromAddress(Draft{.id = "d2", .accountID = "a2"}), std::nullopt);
}

TEST(SendAsRules, PicksTheDefaultThenThePrimaryThenTheFirst) {
    const auto withFlags = [](std::string email, bool isPrimary, bool isDefault) {
        SendAsAddress a = sendAsStoreAddress(std::move(email));
        a.isPrimary = isPrimary;
        a.isDefault = isDefault;
        return a;
    };
    // In the first case a is primary and in front, yet b wins as the earliest default; the second
    // case has no default, so the earliest primary counts.
    const struct {
        const char* name;
        std::vector<SendAsAddress> list;
        std::optional<std::string> expected;
    } cases[] = {
        {"the first default", {withFlags("a", true, false), withFlags("b", false, true), withFlags("c", false, true)},
         "b"},
        {"the first primary", {withFlags("a", false, false), withFlags("b", true, false), withFlags("c", true, false)},
         "b"},
        {"the first of the list", {withFlags("a", false, false), withFlags("b", false, false)}, "a"},
        {"none of an empty list", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = SendAsRules::defaultAddress(c.list);
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen->email) : std::nullopt, c.expected);
    }
}

TEST(SendAsRules, RepliesFromTheAddressTheParentWasWrittenTo) {
    const auto bare = [](std::string email) { return MailAddress{.name = std::nullopt, .email = std::move(email)}; };
    const Emails candidates = {"Me@Example.com", "alias@example.com", "ME@example.com", "list@example.com",
                               "fwd1@example.com", "fwd2@example.com"};
    const struct {
        const char* name;
        ParentMail parent;
        std::optional<std::string> expected;
    } cases[] = {
        {"the sender first: the user's own mail from an alias",
         {.from = bare("ALIAS@example.com"), .to = {bare("me@example.com")}}, "alias@example.com"},
        {"then to, in order", {.from = bare("x@y"), .to = {bare("z@y"), bare("me@example.com")}}, "Me@Example.com"},
        {"then cc", {.from = bare("x@y"), .to = {bare("z@y")}, .cc = {bare("list@EXAMPLE.com")}}, "list@example.com"},
        {"then delivered-to, last first",
         {.from = bare("x@y"), .deliveredTo = {bare("fwd2@example.com"), bare("fwd1@example.com"), bare("z@y")}},
         "fwd1@example.com"},
        {"reply-to is not looked at", {.from = bare("x@y"), .replyTo = {bare("me@example.com")}}, std::nullopt},
        {"nothing matches", {.to = {bare("z@y")}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendAsRules::replyAddress(c.parent, candidates), c.expected);
    }
}

TEST(SendAsAddress, NamesItsMailAddressWithTheTrimmedDisplayName) {
    // Spaces and tabs are cut from both ends and a name with nothing left becomes absent, but the
    // last row shows a line break surviving.
    const struct {
        std::optional<std::string> displayName;
        std::optional<std::string> name;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {" \t\xE2\x80\x83 ", std::nullopt},
        {"\tAnn Example  ", "Ann Example"},
        {"Ann\n", "Ann\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayName.value_or("(none)"));
        SendAsAddress a = sendAsStoreAddress("Ann@Example.com");
        a.displayName = c.displayName;
        EXPECT_EQ(a.mailAddress(), (MailAddress{.name = c.name, .email = "Ann@Example.com"}));
    }
}

}  // namespace
}  // namespace velmo
