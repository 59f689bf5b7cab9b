/*
 * Checks the text of each kind of formatter in English and German: grouping, units, percentages
 * and spelled-out words, with the rounding at ties and the dropping of trailing zeros.
 */
#include "platform/format/number_formatter.hpp"

#include <gtest/gtest.h>

#include "platform/format/locale.hpp"

namespace velmo {
namespace {

// Built before main runs and dereferenced unchecked, so both names must be ones that Locale::named
// accepts.
const Locale kNumberEnglish = *Locale::named("en_US");
const Locale kNumberGerman = *Locale::named("de_DE");

TEST(NumberFormatter, GroupsIntegersAsTheLocaleDoes) {
    const auto english = NumberFormatter::integer(kNumberEnglish);
    const auto german = NumberFormatter::integer(kNumberGerman);
    // The explicit type picks the integer overload. A plain 0 is an int, which converts equally
    // well to int64_t and double, and the call would be ambiguous.
    EXPECT_EQ(english.string(std::int64_t{0}), "0");
    EXPECT_EQ(english.string(std::int64_t{1234567}), "1,234,567");
    EXPECT_EQ(english.string(std::int64_t{-1234}), "-1,234");
    EXPECT_EQ(german.string(std::int64_t{1234567}), "1.234.567");
    EXPECT_EQ(english.string(INT64_MAX), "9,223,372,036,854,775,807");
    EXPECT_EQ(english.string(2.5), "2");  // half to even
    EXPECT_EQ(english.string(3.5), "4");
}

TEST(NumberFormatter, WritesAmountsWithTheUnitsWord) {
    const struct {
        const char* name;
        NumberFormatter formatter;
        // A double, so every row goes through the double overload. 1.25 is exact in binary and
        // therefore a true tie at one digit, which half to even settles as 1.2.
        double value;
        const char* expected;
    } cases[] = {
        {"one minute, abbreviated", NumberFormatter::unit(NumberFormatter::Unit::minute, NumberFormatter::UnitWidth::abbreviated, kNumberEnglish), 1, "1 min"},
        {"59 minutes, abbreviated", NumberFormatter::unit(NumberFormatter::Unit::minute, NumberFormatter::UnitWidth::abbreviated, kNumberEnglish), 59, "59 min"},
        {"German minutes", NumberFormatter::unit(NumberFormatter::Unit::minute, NumberFormatter::UnitWidth::abbreviated, kNumberGerman), 5, "5 Min."},
        {"wide", NumberFormatter::unit(NumberFormatter::Unit::minute, NumberFormatter::UnitWidth::wide, kNumberEnglish), 2, "2 minutes"},
        {"fraction dropped", NumberFormatter::unit(NumberFormatter::Unit::megabyte, NumberFormatter::UnitWidth::abbreviated, kNumberEnglish, 1), 1.25, "1.2 MB"},
        {"trailing zero dropped", NumberFormatter::unit(NumberFormatter::Unit::megabyte, NumberFormatter::UnitWidth::abbreviated, kNumberEnglish, 1), 3.0, "3 MB"},
        {"German decimal comma", NumberFormatter::unit(NumberFormatter::Unit::kilobyte, NumberFormatter::UnitWidth::abbreviated, kNumberGerman, 1), 1234.5, "1.234,5 kB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.formatter.string(c.value), c.expected);
    }
}

TEST(NumberFormatter, WritesFractionsAsWholePercentages) {
    const auto english = NumberFormatter::percent(kNumberEnglish);
    EXPECT_EQ(english.string(0.0), "0%");
    EXPECT_EQ(english.string(0.42), "42%");
    // 0.999 scales to 99.9 and rounds up, so a fraction just short of one already reads as 100%.
    EXPECT_EQ(english.string(0.999), "100%");
    EXPECT_EQ(english.string(1.0), "100%");
    // German puts a no-break space (U+00A0) before the sign; an ordinary space would not match.
    EXPECT_EQ(NumberFormatter::percent(kNumberGerman).string(0.42), "42\u00a0%");
}

TEST(NumberFormatter, SpellsNumbersOutInTheLocalesWords) {
    EXPECT_EQ(NumberFormatter::spelledOut(kNumberEnglish).string(std::int64_t{0}), "zero");
    // Takes the double overload, while the zeros take the integer one; both end in the same
    // spell-out rules.
    EXPECT_EQ(NumberFormatter::spelledOut(kNumberEnglish).string(21.0), "twenty-one");
    EXPECT_EQ(NumberFormatter::spelledOut(kNumberGerman).string(std::int64_t{0}), "null");
}

}  // namespace
}  // namespace velmo
