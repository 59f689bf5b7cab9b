#include "core/assist/assist_input_size.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace velmo {
namespace {

TEST(AssistInputSize, SumsTheBlocksAndGoesOutUpToItsLimit) {
    const AssistInputSize atLimit{
        .workspaceNote = 1, .threadNote = 2, .thread = 3, .threadMessages = 0, .request = 4, .limit = 15, .spaceNote = 5};
    EXPECT_EQ(atLimit.total(), 15);
    EXPECT_FALSE(atLimit.isTooLong());

    auto oneMore = atLimit;
    oneMore.request += 1;
    EXPECT_TRUE(oneMore.isTooLong());

    auto defaultLimit = AssistInputSize{.request = 400000, .limit = 400000};
    EXPECT_FALSE(defaultLimit.isTooLong());
    defaultLimit.request = 400001;
    EXPECT_TRUE(defaultLimit.isTooLong());
}

TEST(AssistInputSize, NeverCountsTheThreadMessagesOrTheLimit) {
    const AssistInputSize size{
        .thread = 10, .threadMessages = std::numeric_limits<std::int64_t>::max(), .limit = 10};
    EXPECT_EQ(size.total(), 10);
    EXPECT_FALSE(size.isTooLong());
}

}  // namespace
}  // namespace velmo
