#include "platform/text/utf16_ranges.hpp"

#include <vector>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

ByteRange graphemeBytesOfUTF16Range(std::string_view text, std::size_t lower, std::size_t upper) {
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    ByteRange range{text.size(), text.size()};
    bool foundBegin = false;
    std::size_t units = 0;  // UTF-16 offset of the character starting at boundaries[i]
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const std::size_t start = boundaries[i];
        const std::size_t next = units + utf16Length(text.substr(start, boundaries[i + 1] - start));
        if (!foundBegin && lower < next) {
            range.begin = start;
            foundBegin = true;
            if (upper <= lower) {
                range.end = start;
                return range;
            }
        }
        if (foundBegin && upper <= next) {
            range.end = boundaries[i + 1];
            return range;
        }
        units = next;
    }
    return range;
}

}  // namespace velmo
