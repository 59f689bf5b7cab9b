/*
 * Checks which spellings of a locale name are accepted, what canonical identifier they give, and
 * which region is read back from it.
 */
#include "platform/format/locale.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(Locale, CanonicalisesTheNamesItIsGiven) {
    const struct {
        const char* input;
        std::optional<std::string> expected;
    } cases[] = {
        {"en_US", "en_US"},
        {"de-DE", "de_DE"},
        {"de_DE.UTF-8", "de_DE"},
        {"de_DE.UTF-8@euro", "de_DE"},
        {"sr-Latn-RS", "sr_Latn_RS"},
        {"", std::nullopt},
        {"1234", std::nullopt},
        {"!!", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto locale = Locale::named(c.input);
        // Both sides are optionals, so a refused name compares as nullopt and cannot pass for an
        // empty identifier.
        EXPECT_EQ(locale ? std::optional(locale->identifier()) : std::nullopt, c.expected);
    }
}

TEST(Locale, NamesItsRegion) {
    const struct {
        const char* identifier;
        const char* region;
    } cases[] = {{"de_DE", "DE"}, {"sr-Latn-RS", "RS"}, {"fr", ""}, {"en_US_POSIX", "US"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Dereferenced unchecked, so every name in this table must be one that named accepts.
        EXPECT_EQ(Locale::named(c.identifier)->region(), c.region);
    }
}

}  // namespace
}  // namespace velmo
