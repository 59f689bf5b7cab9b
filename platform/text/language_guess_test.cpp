/*
 * Runs the detector over sample paragraphs read from the source tree and over short literals. The
 * paragraphs show the code and confidence of clear, mixed and damaged text, while the literals
 * cover input that yields no guess.
 */
#include "platform/text/language_guess.hpp"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

std::string paragraph(std::string_view name) {
    // A file that cannot be opened reads as an empty string, for which there is no guess, so a
    // missing sample fails at ASSERT_TRUE.
    std::ifstream file(sourceTreePath("testdata/ondevice/" + std::string(name)), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(LanguageGuess, NamesTheLanguageOfAParagraphConfidently) {
    const struct { const char* file; const char* code; } cases[] = {
        {"english-paragraph.txt", "en"}, {"german-paragraph.txt", "de"}, {"french-paragraph.txt", "fr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto guess = mostLikelyLanguage(paragraph(c.file));
        ASSERT_TRUE(guess);
        EXPECT_EQ(guess->code, c.code);
        EXPECT_GE(guess->confidence, 0.9);
    }
}

TEST(LanguageGuess, PlacesTextWithoutEnoughWordsNowhere) {
    for (const std::string_view text : {"", "Ok", "12:30", "!!! ???"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(mostLikelyLanguage(text));
    }
}

TEST(LanguageGuess, HalfAndHalfTextGetsOnlyItsShare) {
    const auto guess = mostLikelyLanguage(paragraph("english-paragraph.txt") + " " + paragraph("german-paragraph.txt"));
    ASSERT_TRUE(guess);
    // The lower bound also rules out the 0 that an unreliable result gets.
    EXPECT_GT(guess->confidence, 0.3);
    EXPECT_LT(guess->confidence, 0.7);
}

TEST(LanguageGuess, ReadsTheWellFormedTextBeforeABadByte) {
    // 0xC3 opens a two-byte sequence, but 0x28 cannot continue it, so detection runs again on the
    // paragraph alone.
    const auto guess = mostLikelyLanguage(paragraph("german-paragraph.txt") + "\xC3\x28 tail");
    ASSERT_TRUE(guess);
    EXPECT_EQ(guess->code, "de");
    // With the bad byte first the well-formed prefix is empty, leaving nothing to detect.
    EXPECT_FALSE(mostLikelyLanguage("\xFF" + paragraph("german-paragraph.txt")));
}

}  // namespace
}  // namespace velmo
