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

}  // namespace
}  // namespace velmo
