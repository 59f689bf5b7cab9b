#include "platform/text/decimal_integer.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace velmo {
namespace {

TEST(DecimalInteger, ReadsASignAndDigitsOnly) {
    constexpr auto kLowest = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* text;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"-9223372036854775808", kLowest},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 1", std::nullopt},
        {"1.5", std::nullopt},
        {"+-1", std::nullopt},
        {"\xD9\xA3", std::nullopt},  // ARABIC-INDIC DIGIT THREE
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decimalInteger(c.text), c.expected);
    }
}

}  // namespace
}  // namespace velmo
