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

}  // namespace velmo
