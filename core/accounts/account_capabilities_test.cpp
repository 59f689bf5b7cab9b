/*
 * Checks the set operations of AccountCapabilities through its raw values 1, 2 and 3, and that
 * equal sets hash alike.
 */
#include "core/accounts/account_capabilities.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(AccountCapabilities, CombinesAsASetOverItsRawValue) {
    const AccountCapabilities both{3};
    EXPECT_TRUE(both.contains(AccountCapabilities::add()));
    EXPECT_TRUE(both.contains(AccountCapabilities::reauthorize()));
    EXPECT_EQ(both, AccountCapabilities::add() | AccountCapabilities::reauthorize());
    // Limiting to adding, as the practice manager does, turns 3 into 1.
    EXPECT_EQ((both & AccountCapabilities::add()).rawValue, 1);
    // 1 and 2 share no bit, so their intersection is 0, the empty set.
    EXPECT_TRUE((AccountCapabilities::add() & AccountCapabilities::reauthorize()).isEmpty());

    AccountCapabilities edited = AccountCapabilities::none();
    edited.insert(AccountCapabilities::reauthorize());
    EXPECT_EQ(edited.rawValue, 2);
    edited.insert(AccountCapabilities::add());
    edited.remove(AccountCapabilities::reauthorize());
    EXPECT_EQ(edited, AccountCapabilities::add());
    // Removing an option that is already gone changes nothing: 1 & ~2 is still 1.
    edited.remove(AccountCapabilities::reauthorize());
    EXPECT_EQ(edited, AccountCapabilities::add());
    EXPECT_EQ(std::hash<AccountCapabilities>{}(both), std::hash<AccountCapabilities>{}(AccountCapabilities{3}));
}

}  // namespace
}  // namespace velmo
