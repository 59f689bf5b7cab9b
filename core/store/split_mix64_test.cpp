#include "core/store/split_mix64.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace velmo {
namespace {

TEST(SplitMix64, GivesThePublishedOutputsForSeedZero) {
    SplitMix64 random{0};
    for (const std::uint64_t expected :
         {0xe220a8397b1dcdafULL, 0x6e789e6aa1b965f4ULL, 0x06c45d188009454fULL, 0xf88bb8a8724c81ecULL,
          0x1b39896a51a8749bULL}) {
        EXPECT_EQ(random.next(), expected);
    }
    EXPECT_EQ(random.state, 5 * 0x9e3779b97f4a7c15ULL);
}

TEST(SplitMix64, DerivesRemaindersAndFractionsFromTheFullOutput) {
    // The first output of seed 0 is 0xe220a8397b1dcdaf.
    const struct {
        const char* name;
        std::uint64_t modulus;
        std::uint64_t expected;
    } cases[] = {
        {"mod 8 is the low 3 bits", 8, 0x7},
        {"mod 16 is the low 4 bits", 16, 0xf},
        {"mod 100, no rejection", 100, 0xe220a8397b1dcdafULL % 100},
        {"mod 7,200,001", 7'200'001, 0xe220a8397b1dcdafULL % 7'200'001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitMix64 random{0};
        EXPECT_EQ(random.next(c.modulus), c.expected);
    }
    SplitMix64 random{0};
    EXPECT_EQ(random.fraction(), static_cast<double>(0xe220a8397b1dcdafULL >> 11) / 9007199254740992.0);
}

}  // namespace
}  // namespace velmo
