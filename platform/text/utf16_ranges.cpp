/*
 * Converts between UTF-8 bytes, UTF-16 units, code points and whole characters by walking the text
 * from its start. The code point functions share one decoding loop, which a callback can stop
 * early. The range function instead steps over grapheme boundaries while keeping a running UTF-16
 * offset. Nothing is kept between calls, so each one costs a new walk.
 */
#include "platform/text/utf16_ranges.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Calls `each` with the UTF-16 length of every code point in order until it returns false.
template <class Each>
void forEachCodePoint(std::string_view text, Each each) noexcept {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        // One sequence at a time, so offsets stay inside int32 whatever the text's size.
        const auto window = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - i, 4));
        std::int32_t offset = 0;
        UChar32 c;
        // An ill-formed sequence makes `c` negative but still moves `offset` forward, so the loop
        // always ends. It then counts as one unit, the length of U+FFFD.
        U8_NEXT(data + i, offset, window, c);
        i += static_cast<std::size_t>(offset);
        if (!each(c < 0 ? std::size_t{1} : static_cast<std::size_t>(U16_LENGTH(c)))) return;
    }
}

}  // namespace

std::size_t codePointCount(std::string_view text) noexcept {
    std::size_t count = 0;
    forEachCodePoint(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::size_t utf16OffsetOfCodePoint(std::string_view text, std::size_t codePoint) noexcept {
    std::size_t units = 0;
    std::size_t seen = 0;
    forEachCodePoint(text, [&](std::size_t length) {
        // Testing before adding makes index 0 give offset 0. If the text starts with a surrogate
        // pair, index 1 stops at the second code point with 2 units.
        if (seen == codePoint) return false;
        ++seen;
        units += length;
        return true;
    });
    return units;
}

std::size_t codePointsOfCharacters(std::string_view text, std::size_t characters) noexcept {
    return codePointCount(text.substr(0, graphemePrefixLength(text, characters)));
}

ByteRange graphemeBytesOfUTF16Range(std::string_view text, std::size_t lower, std::size_t upper) {
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    // Starting at the end gives the right answer when `lower` lies past the last character or the
    // text is empty.
    ByteRange range{text.size(), text.size()};
    bool foundBegin = false;
    std::size_t units = 0;  // UTF-16 offset of the character starting at boundaries[i]
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const std::size_t start = boundaries[i];
        const std::size_t next = units + utf16Length(text.substr(start, boundaries[i + 1] - start));
        // The first character ending beyond `lower` is the one that holds it. In "a" plus an
        // emoji, `lower` 2 is inside the pair: "a" ends at unit 1, the emoji at 3, so the range
        // begins at byte 1.
        if (!foundBegin && lower < next) {
            range.begin = start;
            foundBegin = true;
            // This has to come before the test of `upper` below, which a caret would also pass,
            // widening it to a whole character.
            if (upper <= lower) {
                range.end = start;
                return range;
            }
        }
        // Not an else branch, since one character can hold both ends of the range.
        if (foundBegin && upper <= next) {
            range.end = boundaries[i + 1];
            return range;
        }
        units = next;
    }
    // Reached when `upper` lies past the text or no character holds `lower`; `end` is still the
    // text's size.
    return range;
}

}  // namespace velmo
