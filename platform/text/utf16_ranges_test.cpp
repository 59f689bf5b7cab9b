#include "platform/text/utf16_ranges.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(Utf16Ranges, WidensEditorOffsetsToWholeCharacters) {
    // "a", then "e" with a combining acute (two units, three bytes), then a face emoji (a surrogate
    // pair, four bytes), then CR LF and "z".
    const std::string text = "ae\xCC\x81\xF0\x9F\x98\x80\r\nz";
    const struct {
        const char* name;
        std::size_t lower;
        std::size_t upper;
        ByteRange bytes;
    } cases[] = {
        {"a caret before the first character", 0, 0, {0, 0}},
        {"a caret on the combining mark goes before its letter", 2, 2, {1, 1}},
        {"a caret between the surrogates goes before the emoji", 4, 4, {4, 4}},
        {"a caret between CR and LF goes before CR", 6, 6, {8, 8}},
        {"a caret at the end", 8, 8, {11, 11}},
        {"a caret past the end is the end", 40, 40, {11, 11}},
        {"a selection of the letter alone takes its mark", 1, 2, {1, 4}},
        {"a selection of one surrogate takes the pair", 3, 4, {4, 8}},
        {"a selection ending inside CR LF takes both", 0, 6, {0, 10}},
        {"a selection past the end stops at it", 7, 99, {10, 11}},
        {"an upper bound below the lower one is a caret", 2, 1, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graphemeBytesOfUTF16Range(text, c.lower, c.upper), c.bytes);
    }
    EXPECT_EQ(graphemeBytesOfUTF16Range("", 0, 3), (ByteRange{0, 0}));
}

TEST(Utf16Ranges, CountsCodePointsAsEditorsDo) {
    // A thumbs-up with a skin tone: one character of two code points, each a surrogate pair; then
    // "a" and "e" with a combining acute.
    const std::string text = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "ae\xCC\x81";
    EXPECT_EQ(codePointCount(text), 5u);
    EXPECT_EQ(codePointCount(""), 0u);
    EXPECT_EQ(codePointCount("\xC3"), 1u) << "a cut sequence is one replacement character";

    const struct {
        const char* name;
        std::size_t codePoint;
        std::size_t utf16;
    } offsets[] = {
        {"the start", 0, 0},
        {"after the first pair", 1, 2},
        {"after the emoji", 2, 4},
        {"the combining mark", 4, 6},
        {"the end", 5, 7},
        {"past the end is the end", 50, 7},
    };
    for (const auto& c : offsets) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16OffsetOfCodePoint(text, c.codePoint), c.utf16);
    }

    const struct {
        const char* name;
        std::size_t characters;
        std::size_t codePoints;
    } characters[] = {
        {"none", 0, 0},
        {"the emoji takes both its code points", 1, 2},
        {"the letter with its mark", 3, 5},
        {"past the end is all", 999, 5},
    };
    for (const auto& c : characters) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codePointsOfCharacters(text, c.characters), c.codePoints);
    }
}

}  // namespace
}  // namespace velmo
