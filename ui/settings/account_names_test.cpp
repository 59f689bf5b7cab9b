/*
 * Checks the order of the sources for a name, stored entry before own name before empty text, and
 * the trimming and key form of what is stored.
 */
#include "ui/settings/account_names.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(AccountNames, StoredTrimmedUnderTheNormalizedAddressAndSharedAcrossLetterCase) {
    SyncedSettings settings;
    const AccountSummary ann{.id = "1", .email = " Ann@Example.com", .shortName = "Own"};
    EXPECT_EQ(storedShortName(settings, ann), "Own");
    EXPECT_EQ(storedShortName(settings, AccountSummary{.id = "2", .email = "cy@example.com"}), "");

    storeShortName(settings, "  Work \n", ann);
    EXPECT_EQ(settings.accountNames, (std::map<std::string, std::string>{{"ann@example.com", "Work"}}));
    // This account has no name of its own, so the text can only come from the stored entry.
    EXPECT_EQ(storedShortName(settings, AccountSummary{.id = "3", .email = "ANN@example.COM"}), "Work");
}

}  // namespace
}  // namespace velmo
