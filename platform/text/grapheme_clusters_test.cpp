#include "platform/text/grapheme_clusters.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmo {
namespace {

// "e" and a combining acute accent; a family of three joined by zero-width joiners.
const std::string kDecomposedE = "e\xCC\x81";
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";

TEST(GraphemeClusters, CountsUserPerceivedCharacters) {
    const struct {
        const char* name;
        std::string text;
        std::size_t count;
    } cases[] = {
        {"empty", "", 0},
        {"ascii", "abc", 3},
        {"CR LF is one character", "a\r\nb", 3},
        {"a lone CR", "a\rb", 3},
        {"a mark joins the ascii letter before it", "ab" + kDecomposedE, 3},
        {"joined emoji", "x" + kFamily + "y", 3},
        {"a flag of two regional indicators", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},
        {"an ill-formed byte", "a\xFF" "b", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graphemeCount(c.text), c.count);
        EXPECT_EQ(graphemeBoundaries(c.text).size(), c.count + 1);
    }
}

TEST(GraphemeClusters, PrefixNeverSplitsACharacter) {
    const std::string text = "ab" + kDecomposedE + kFamily + "\r\nz";
    const struct {
        std::size_t count;
        std::size_t length;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2 + kDecomposedE.size()}, {4, 2 + kDecomposedE.size() + kFamily.size()},
                 {5, text.size() - 1}, {6, text.size()}, {60, text.size()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(graphemePrefixLength(text, c.count), c.length);
    }
    EXPECT_EQ(graphemePrefixLength("ab\r\ncd", 3), 4u);
}

TEST(GraphemeClusters, BoundariesRunFromZeroToTheSize) {
    const std::string text = "a" + kDecomposedE + "b";
    EXPECT_EQ(graphemeBoundaries(text), (std::vector<std::size_t>{0, 1, 1 + kDecomposedE.size(), text.size()}));
    EXPECT_EQ(graphemeBoundaries(""), std::vector<std::size_t>{0});
}

TEST(GraphemeClusters, WithoutLastCharacterDropsAWholeCharacter) {
    EXPECT_EQ(withoutLastCharacter("ok👍🏽"), "ok");
    EXPECT_EQ(withoutLastCharacter("a" + kDecomposedE), "a");
    EXPECT_EQ(withoutLastCharacter("a"), "");
    EXPECT_EQ(withoutLastCharacter(""), "");
}

TEST(GraphemeClusters, ClassifiesACharacterByItsBase) {
    const struct {
        const char* name;
        std::string character;
        bool whitespace;
        bool letterOrNumber;
        bool letter;
    } cases[] = {
        {"ascii letter", "a", false, true, true},
        {"ascii digit", "7", false, true, false},
        {"a letter with a combining accent", kDecomposedE, false, true, true},
        {"arabic-indic digit", "\xD9\xA3", false, true, false},
        {"superscript two (No)", "\xC2\xB2", false, true, false},
        {"han ideograph", "\xE6\x97\xA5", false, true, true},
        {"space", " ", true, false, false},
        {"CR LF", "\r\n", true, false, false},
        {"no-break space", "\xC2\xA0", true, false, false},
        {"line separator", "\xE2\x80\xA8", true, false, false},
        {"next line", "\xC2\x85", true, false, false},
        {"ideographic space", "\xE3\x80\x80", true, false, false},
        {"zero-width space is no white space", "\xE2\x80\x8B", false, false, false},
        {"hyphen", "-", false, false, false},
        {"double quote", "\"", false, false, false},
        {"emoji", "\xF0\x9F\x98\x80", false, false, false},
        {"an ill-formed byte", "\xFF", false, false, false},
        {"empty", "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isWhitespaceCharacter(c.character), c.whitespace);
        EXPECT_EQ(isLetterOrNumberCharacter(c.character), c.letterOrNumber);
        EXPECT_EQ(isLetterCharacter(c.character), c.letter);
    }
}

TEST(GraphemeClusters, SingleSpacesEveryRunOfWhiteSpace) {
    const struct {
        const char* name;
        std::string text, expected;
    } cases[] = {
        {"runs and ends", "  Ann \t\n Lee  ", "Ann Lee"},
        {"other white space", "a\xC2\xA0\xE3\x80\x80" "b\r\nc\xE2\x80\xA8" "d", "a b c d"},
        {"zero-width space is kept", "a\xE2\x80\x8B" "b", "a\xE2\x80\x8B" "b"},
        {"characters kept whole", " " + kFamily + "  " + kDecomposedE + " ", kFamily + " " + kDecomposedE},
        {"only white space", " \n\t", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(singleSpaced(c.text), c.expected);
    }
    EXPECT_EQ(joinedWords(" Client \t Work\n", "-"), "Client-Work");
}

TEST(GraphemeClusters, ASingleLineTakesControlCharactersForSpaces) {
    const struct {
        const char* name;
        std::string text, expected;
    } cases[] = {
        {"a line break at the end", "the invoice below.\r\n", "the invoice below."},
        {"line breaks inside", "Hi Ann,\r\n\r\nThanks\nfor\x0B" "it", "Hi Ann, Thanks for it"},
        {"other controls", "a\x01" "b\x1B[0m\x7F" "c\xC2\x85" "d\xC2\x9F" "e", "a b [0m c d e"},
        {"a control between spaces", "a \x07 b", "a b"},
        {"marks stay with their letter", kDecomposedE + "\x08" + kFamily, kDecomposedE + " " + kFamily},
        {"plain text unchanged", "Quarterly numbers", "Quarterly numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(singleLine(c.text), c.expected);
    }
}

TEST(GraphemeClusters, BlankTextHoldsOnlyWhiteSpaceCharacters) {
    const struct {
        const char* name;
        std::string text;
        bool blank;
    } cases[] = {
        {"empty", "", true},
        {"spaces, tabs and line breaks", "  \t\r\n\xE2\x80\xA8", true},
        // A mark on a space makes one character whose base is white space.
        {"a space carrying a mark", " \xCC\x81", true},
        {"a letter among spaces", "  a ", false},
        {"zero-width space is no white space", "\xE2\x80\x8B", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isBlankText(c.text), c.blank);
    }
}

}  // namespace
}  // namespace velmo
