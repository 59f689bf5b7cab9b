#include "platform/text/utf8_text.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(UTF8Text, RepairsEachMaximalSubpartWithOneReplacement) {
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
        std::string repaired;
        std::size_t utf16Units;
    } cases[] = {
        {"ascii", "plain", true, "plain", 5},
        {"two, three and four bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", true,
         "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", 4},
        {"a lone continuation byte", "a\x80" "b", false, "a\xEF\xBF\xBD" "b", 3},
        {"a truncated sequence is one replacement", "\xE2\x82", false, "\xEF\xBF\xBD", 1},
        {"an overlong form is one replacement per byte", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
        {"a surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUTF8(c.bytes), c.valid);
        EXPECT_EQ(lossyUTF8(c.bytes), c.repaired);
        // Counted in the units of the repaired text: the emoji needs a surrogate pair.
        EXPECT_EQ(utf16Length(c.bytes), c.utf16Units);
    }
}

TEST(UTF8Text, TrimsSpacesKeepingLineBreaksOrBoth) {
    const std::string text = "\xE2\x80\x83\t\r\n a b \xC2\xA0\n";  // em space, tab ... no-break space
    EXPECT_EQ(trimSpacesAndTabs(text), "\r\n a b \xC2\xA0\n");
    EXPECT_EQ(trimWhitespaceAndNewlines(text), "a b");
    EXPECT_EQ(trimWhitespaceAndNewlines("\xC2\x85x\x0B"), "x");
    EXPECT_EQ(trimWhitespaceAndNewlines("\xE2\x80\xA8x\xE2\x80\xA9"), "x");  // line and paragraph separators
    EXPECT_EQ(trimSpacesAndTabs(" \xFF "), "\xFF");  // an ill-formed byte stops the trim
}

TEST(UTF8Text, SplitsWordsAtEveryRunOfWhitespace) {
    const struct {
        const char* name;
        std::string_view text;
        std::vector<std::string_view> words;
    } cases[] = {
        {"empty", "", {}},
        {"blank", " \t\n\u2003", {}},
        {"runs and edges", "  a   b ", {"a", "b"}},
        {"line breaks and no-break spaces", "a\r\nb\u00A0c\u2028d", {"a", "b", "c", "d"}},
        {"an ill-formed byte stays in its word", "x\xFFy z", {"x\xFFy", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whitespaceSeparatedWords(c.text), c.words);
    }
}

TEST(UTF8Text, UnifiesLineBreaksAndLowerCasesFully) {
    EXPECT_EQ(unifiedLineBreaks("a\r\nb\rc\n\r\r\nd"), "a\nb\nc\n\n\nd");
    EXPECT_EQ(lowercased("List"), "list");
    EXPECT_EQ(lowercased("\xC3\x84RGER"), "\xC3\xA4rger");
    EXPECT_EQ(lowercased("\xC4\xB0"), "i\xCC\x87");  // U+0130 grows from two bytes to three
}

TEST(UTF8Text, UpperCasesFully) {
    EXPECT_EQ(uppercased("j/,1"), "J/,1");
    EXPECT_EQ(uppercased("\xC3\xA4rger"), "\xC3\x84RGER");
    EXPECT_EQ(uppercased("\xC3\x9F"), "SS");  // ß grows to two letters
}

TEST(UTF8Text, LowerCasesOnlyTheASCIILetters) {
    EXPECT_EQ(asciiLowercased("Ann@Example.COM"), "ann@example.com");
    EXPECT_EQ(asciiLowercased("\xC3\x84RGER@\xC3\x89" "cole.fr"), "\xC3\x84rger@\xC3\x89" "cole.fr");  // Ä and É stay
    EXPECT_EQ(asciiLowercased("\xFFZ"), "\xFFz");
}

TEST(UTF8Text, AppendsEachScalarAtTheEdgesOfItsLength) {
    std::string out;
    for (const std::uint32_t scalar : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        appendUTF8(out, scalar);
    }
    EXPECT_EQ(out, std::string("\0\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF", 20));
    EXPECT_TRUE(isValidUTF8(out));
}

}  // namespace
}  // namespace velmo
