#include "core/store/own_addresses.hpp"

#include <gtest/gtest.h>

#include "core/store/mail_records.hpp"
#include "core/store/send_as_address.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

class OwnAddressesTest : public StoreFixture {
protected:
    OwnAddresses own() {
        return read([](Connection& db) { return OwnAddresses::read(db); });
    }
};

TEST_F(OwnAddressesTest, AreTheAccountsAndTheirVerifiedSendAsAddressesInAnyLetterCase) {
    EXPECT_TRUE(own().empty()) << "no account: nobody's mail is the user's";

    addAccount("a1", "Ann@Example.com");
    addAccount("a2", "bob@example.org");
    write([](Connection& db) {
        MailRecords::insert(db, SendAsAddress{.accountID = "a1", .email = "Sales@Example.com", .isVerified = true});
        MailRecords::insert(db, SendAsAddress{.accountID = "a1", .email = "pending@example.com", .isVerified = false,
                                              .position = 1});
        MailRecords::insert(db, SendAsAddress{.accountID = "a2", .email = "desk@example.org", .isVerified = true});
    });
    const OwnAddresses addresses = own();
    EXPECT_FALSE(addresses.empty());
    const struct {
        const char* name;
        std::string_view email;
        bool isOwn;
    } cases[] = {
        {"an account's address", "ann@example.com", true},
        {"another account's address", "BOB@example.org", true},
        {"an alias in other letter case", "sales@EXAMPLE.COM", true},
        {"another account's alias", "desk@example.org", true},
        {"an alias Gmail has not verified", "pending@example.com", false},
        {"a stranger", "zoe@example.net", false},
        {"no address", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(addresses.contains(c.email), c.isOwn);
    }
    EXPECT_EQ(addresses.lowerCased(), (std::set<std::string>{"ann@example.com", "bob@example.org", "desk@example.org",
                                                             "sales@example.com"}));
    EXPECT_EQ(read([](Connection& db) { return SendAsStore::ownAddresses(db); }), addresses.lowerCased());
}

}  // namespace
}  // namespace velmo
