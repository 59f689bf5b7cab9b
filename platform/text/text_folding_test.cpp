/*
 * Feeds literal UTF-8 bytes to `folded` and `composed` and compares the exact bytes that come
 * back. The cases cover what folding removes, what it must leave alone, and how composition
 * differs from it.
 */
#include "platform/text/text_folding.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(TextFolding, IgnoresCaseDiacriticsAndWidth) {
    // Some literals are split after an escape because a following "b" or "e" would be read as
    // another hex digit of it.
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"ascii capitals", "Weekly Report", "weekly report"},
        {"composed accents", "\xC3\x9C" "bersicht f\xC3\xBCr M\xC3\xA4rz", "ubersicht fur marz"},
        {"a decomposed accent", "Cafe\xCC\x81", "cafe"},
        {"full-width letters and digits", "\xEF\xBC\xA1\xEF\xBD\x82\xEF\xBC\x91", "ab1"},
        {"sharp s folds to ss", "Stra\xC3\x9F" "e", "strasse"},
        {"dotted capital I", "\xC4\xB0stanbul", "istanbul"},
        {"greek final sigma folds like sigma", "\xCE\xA3\xCE\xBF\xCF\x82", "\xCF\x83\xCE\xBF\xCF\x83"},
        {"a superscript keeps its identity", "m\xC2\xB2", "m\xC2\xB2"},
        {"an ill-formed byte", "A\xFF", "a\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folded(c.text), c.expected);
    }
}

TEST(TextFolding, KeepsScriptsWithoutCaseAndHangulWhole) {
    const std::string hangul = "\xED\x95\x9C\xEA\xB8\x80";  // decomposes to jamo under NFD
    // The jamo survive mark removal, and the final composition restores the two original
    // syllables.
    EXPECT_EQ(folded(hangul), hangul);
    EXPECT_EQ(folded("\xE6\x97\xA5\xE6\x9C\xAC"), "\xE6\x97\xA5\xE6\x9C\xAC");
}

TEST(TextFolding, ComposesWithoutFolding) {
    // The decomposed and the composed spelling must give the same bytes, and the second case also
    // shows that composing again changes nothing.
    EXPECT_EQ(composed("Cafe\xCC\x81"), "Caf\xC3\xA9");
    EXPECT_EQ(composed("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(composed("\xEF\xBC\xA1 B"), "\xEF\xBC\xA1 B");  // width and case stay
    EXPECT_EQ(composed("A\xFF"), "A\xEF\xBF\xBD");
}

}  // namespace
}  // namespace velmo
