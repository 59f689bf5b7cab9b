/*
 * Pins the standard tuning values one by one, so that changing one has to be deliberate, and
 * checks the shape and freshness of the fake accounts' folder path.
 */
#include "core/sync/sync_configuration.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace velmo {
namespace {

TEST(SyncConfiguration, StandardHoldsTheApplicationsValues) {
    using namespace std::chrono_literals;
    const SyncConfiguration configuration = SyncConfiguration::standard("/data/velmo/attachments");
    EXPECT_EQ(configuration.inboxHeadCount, 200);
    EXPECT_EQ(configuration.newestBodyCount, 50);
    EXPECT_EQ(configuration.backfillPageSize, 500);
    // 90 days of 86,400 seconds each.
    EXPECT_EQ(configuration.unreadBodyWindow, 7'776'000s);
    EXPECT_EQ(configuration.resyncDays, 30);
    EXPECT_EQ(configuration.pollInterval, 4s);
    EXPECT_TRUE(configuration.createsAppLabels);
    EXPECT_EQ(configuration.attachmentsDirectory, std::filesystem::path("/data/velmo/attachments"));
    EXPECT_EQ(configuration.maxInlineImageBytes, 5'000'000);
    // Only checks that the two functions are set; neither is called.
    ASSERT_TRUE(configuration.now);
    ASSERT_TRUE(configuration.sleep);
    // No folder given stays no folder: standard puts no default in its place.
    EXPECT_EQ(SyncConfiguration::standard(std::nullopt).attachmentsDirectory, std::nullopt);
}

TEST(SyncConfiguration, FakeAccountsGetAFreshFolderInTheTemporaryFolder) {
    const std::filesystem::path first = SyncConfiguration::fakeAttachmentsDirectory();
    const std::filesystem::path second = SyncConfiguration::fakeAttachmentsDirectory();
    EXPECT_EQ(first.parent_path(), std::filesystem::temp_directory_path());
    const std::string name = first.filename().string();
    // A search from the back that starts at position 0 can match only there, so this tests the
    // prefix.
    EXPECT_EQ(name.rfind("velmo-fake-attachments-", 0), 0u);
    // A UUID in text form has 36 characters: 32 hex digits and 4 hyphens.
    EXPECT_EQ(name.size(), std::string("velmo-fake-attachments-").size() + 36);
    EXPECT_NE(first, second);
    EXPECT_FALSE(std::filesystem::exists(first));
}

}  // namespace
}  // namespace velmo
