#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/sources/store_search_fetch.hpp"

namespace velmo {
namespace {

std::optional<std::string> excerptOf(const std::string& text, std::vector<std::string> terms) {
    return StoreSearchFetch::excerpt(text, terms);
}

TEST(StoreSearchExcerpt, TakesOnlyMatchesThatStartAWord) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> terms;
        std::optional<std::string> piece;
    } cases[] = {
        {"two letters only inside words", "the banana band plays", {"an"}, std::nullopt},
        {"a later word start is found", "banana an apple", {"an"}, "banana an apple"},
        {"one letter before a hyphen", "see x-ray now", {"x"}, "see x-ray now"},
        {"one letter before a letter", "xylophone only", {"x"}, std::nullopt},
        {"one letter ending the text", "plan b", {"b"}, "plan b"},
        {"a surrogate half before the match", "\xF0\x9F\x98\x80word here", {"word"}, std::nullopt},
        {"case and accents are ignored", "Le CAF\xC3\x89 ouvre", {"cafe"}, "Le CAF\xC3\x89 ouvre"},
        {"an upper-case term in plain text", "the Budget is set", {"BUDGET"}, "the Budget is set"},
        {"the earliest match over all terms", "alpha beta", {"beta", "alpha"}, "alpha beta"},
        {"no terms", "anything", {}, std::nullopt},
        {"no text", "", {"word"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(excerptOf(c.text, c.terms), c.piece);
    }
}

TEST(StoreSearchExcerpt, CutsAWindowAtWhiteSpaceAroundTheMatch) {
    // A match at 10: the window starts at the text's start.
    EXPECT_EQ(excerptOf("abc defgh word tail", {"word"}), "abc defgh word tail");

    // A match at 100 with no white space in units 59 to 98: the piece starts at the match.
    const std::string noSpaceBefore = std::string(58, 'x') + " " + std::string(40, 'y') + " word tail";
    EXPECT_EQ(excerptOf(noSpaceBefore, {"word"}), "…word tail");

    // A space inside the 40 units before the match: the piece starts after the first such space.
    const std::string spaceBefore = std::string(70, 'x') + " lead in word tail";
    EXPECT_EQ(excerptOf(spaceBefore, {"word"}), "…lead in word tail");

    // A long tail is cut at the last white space within 110 units of the match's end.
    std::string longTail = "word";
    for (int i = 0; i < 20; ++i) longTail += " abcdefghi";
    EXPECT_EQ(excerptOf(longTail, {"word"}), longTail.substr(0, 114) + "…");

    // Line breaks and runs of spaces come out as single spaces.
    EXPECT_EQ(excerptOf("word\n\n  next\t\tline \r\n end", {"word"}), "word next line end");
}

TEST(StoreSearchExcerpt, CountsOffsetsInUTF16Units) {
    // Each emoji is two units (four bytes): the match is at unit 41, and the space at unit 1 lies
    // within the 40 units looked at before it.
    std::string emoji;
    for (int i = 0; i < 19; ++i) emoji += "\xF0\x9F\x98\x80";
    EXPECT_EQ(excerptOf("a " + emoji + " word", {"word"}), "…" + emoji + " word");
}

}  // namespace
}  // namespace velmo
