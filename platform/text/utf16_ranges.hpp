#pragma once
#include <cstddef>
#include <string_view>

namespace velmo {

// Text editors count positions in UTF-16 code units; our text is UTF-8. These turn an editor's
// range into bytes of the text without ever cutting a user-perceived character.

// A stretch of UTF-8 text in bytes, begin..<end.
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

// The UTF-16 range lower..<upper widened to whole characters (extended grapheme clusters), in
// bytes: `begin` is where the character holding the unit at `lower` starts, `end` where the
// character holding the unit before `upper` ends; an empty range (upper not above lower) ends
// where it begins. Offsets at or past the text's UTF-16 length stand for its end.
[[nodiscard]] ByteRange graphemeBytesOfUTF16Range(std::string_view text, std::size_t lower, std::size_t upper);

// GTK's text views count positions in code points. An ill-formed sequence counts as the one
// U+FFFD per maximal subpart that lossyUTF8 makes of it, as `utf16Length` counts it.
[[nodiscard]] std::size_t codePointCount(std::string_view text) noexcept;
// The UTF-16 offset where the code point at index `codePoint` starts; the text's UTF-16 length
// when the index lies at or past its end.
[[nodiscard]] std::size_t utf16OffsetOfCodePoint(std::string_view text, std::size_t codePoint) noexcept;
// The code points taken by the first `characters` characters (extended grapheme clusters), all of
// the text's when it has no more characters than that.
[[nodiscard]] std::size_t codePointsOfCharacters(std::string_view text, std::size_t characters) noexcept;

}  // namespace velmo
