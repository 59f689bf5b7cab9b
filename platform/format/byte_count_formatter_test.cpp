#include "platform/format/byte_count_formatter.hpp"

#include <gtest/gtest.h>

#include "platform/format/locale.hpp"

namespace velmo {
namespace {

const Locale kBytesEnglish = *Locale::named("en_US");
const Locale kBytesGerman = *Locale::named("de_DE");

TEST(ByteCountFormatter, StepsByThousandsAndKeepsAboutThreeFigures) {
    const ByteCountFormatter english(kBytesEnglish, ByteCountFormatter::Zero::bytes);
    const ByteCountFormatter german(kBytesGerman, ByteCountFormatter::Zero::bytes);
    const struct {
        const char* name;
        std::int64_t count;
        std::string inEnglish;
        std::string inGerman;
    } cases[] = {
        {"one byte", 1, "1 byte", "1\u00a0Byte"},
        {"rounding up reaches the next unit", 999'999, "1 MB", "1 MB"},
        {"megabytes with one decimal", 2'040'000, "2 MB", "2 MB"},
        {"gigabytes with two decimals", 1'234'567'890, "1.23 GB", "1,23\u00a0GB"},
        {"the most negative count keeps its sign", INT64_MIN, "-9,223,372.04 TB", "-9.223.372,04 TB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(english.string(c.count), c.inEnglish);
        EXPECT_EQ(german.string(c.count), c.inGerman);
    }
}

TEST(ByteCountFormatter, SpellsZeroOutInTheChosenForm) {
    EXPECT_EQ(ByteCountFormatter(kBytesEnglish, ByteCountFormatter::Zero::bytes).string(0), "zero bytes");
    EXPECT_EQ(ByteCountFormatter(kBytesEnglish, ByteCountFormatter::Zero::kilobytes).string(0), "Zero kB");
    EXPECT_EQ(ByteCountFormatter(kBytesGerman, ByteCountFormatter::Zero::kilobytes).string(0), "Null kB");
    // Only zero is spelled out; every other count keeps its digits.
    EXPECT_EQ(ByteCountFormatter(kBytesEnglish, ByteCountFormatter::Zero::kilobytes).string(1), "1 byte");
}

}  // namespace
}  // namespace velmo
