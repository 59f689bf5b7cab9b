/*
 * Pins down the two listing orders: the direct comparison, which treats case variants as
 * equivalent, and the byte order of sort keys, where case settles ties. The numeric cases need
 * ICU's collation data, because the code point fallback puts "label 10" before "label 2".
 */
#include "platform/text/text_collation.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(TextCollation, ComparesDigitRunsAsNumbersAndIgnoresCase) {
    const struct {
        const char* name;
        std::string a, b;
        std::weak_ordering expected;
    } cases[] = {
        {"numbers by value", "Label 2", "Label 10", std::weak_ordering::less},
        {"leading digits by value", "9 lives", "10 lives", std::weak_ordering::less},
        {"letters before later letters", "alpha", "Beta", std::weak_ordering::less},
        {"case alone is no difference", "Receipts", "receipts", std::weak_ordering::equivalent},
        {"an accent is a difference", "Arger", "\xC3\x84rger", std::weak_ordering::less},
        {"a prefix comes first", "News", "Newsletters", std::weak_ordering::less},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compareLocalizedStandard(c.a, c.b), c.expected);
        // Swapping the arguments must mirror the result: `0 <=> less` is greater, and equivalent
        // stays equivalent.
        EXPECT_EQ(compareLocalizedStandard(c.b, c.a), 0 <=> c.expected);
    }
}

TEST(TextCollation, StableSortKeepsEquivalentNamesInPlace) {
    std::vector<std::string> names = {"project 10", "Project 9", "news", "project 9", "News"};
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return compareLocalizedStandard(a, b) < 0; });
    // "news" and "News" keep their input order, as do the two spellings of project 9, while
    // "project 10" moves from first to last because 10 exceeds 9.
    EXPECT_EQ(names, (std::vector<std::string>{"news", "News", "Project 9", "project 9", "project 10"}));
}

TEST(TextCollation, NameSortKeysLetCaseDecideOnlyTies) {
    const struct {
        const char* name;
        std::string first, second;
    } cases[] = {
        {"numbers by value", "x2", "x10"},
        {"letters before case", "apple", "Banana"},
        {"lower case first on a tie", "work", "Work"},
        {"a longer name beats a case difference", "Work", "works"},
        {"accents before case", "Resume", "r\xC3\xA9sum\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Strings compare as plain bytes here, so the order has to come from the keys themselves.
        // "Resume" precedes its accented lower-case form because the accent is weighed before the
        // capital.
        EXPECT_LT(nameSortKey(c.first), nameSortKey(c.second));
    }
    EXPECT_EQ(nameSortKey("Project 9"), nameSortKey("Project 9"));
}

}  // namespace
}  // namespace velmo
