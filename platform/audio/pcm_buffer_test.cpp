/*
 * Checks that uneven channels are cut to one length and that reading past the last channel gives
 * an empty span.
 */
#include "platform/audio/pcm_buffer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

TEST(PcmBuffer, HoldsEqualChannelsCutToTheShortest) {
    const PcmBuffer buffer({{0.5f, -0.5f, 0.25f}, {1.0f, 0.0f}}, 16000);
    EXPECT_EQ(buffer.frameCount(), 2u);
    EXPECT_EQ(buffer.channelCount(), 2u);
    EXPECT_EQ(buffer.sampleRate(), 16000);
    EXPECT_EQ(std::vector<float>(buffer.channel(0).begin(), buffer.channel(0).end()),
              (std::vector<float>{0.5f, -0.5f}));
    EXPECT_EQ(buffer.channel(1).size(), 2u);
    EXPECT_TRUE(buffer.channel(2).empty());

    // A default buffer has no channels, so even index 0 lies past the end.
    const PcmBuffer none;
    EXPECT_EQ(none.frameCount(), 0u);
    EXPECT_EQ(none.channelCount(), 0u);
    EXPECT_TRUE(none.channel(0).empty());
}

}  // namespace
}  // namespace velmo
