// Plain text to "format=flowed" lines (RFC 3676), checked by reading the lines back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/content/flowed_lines.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

struct Paragraph {
    std::size_t depth = 0;
    std::string text;
    bool operator==(const Paragraph&) const = default;
};

std::size_t quoteDepth(std::string_view line) noexcept {
    std::size_t depth = 0;
    while (depth < line.size() && line[depth] == '>') ++depth;
    return depth;
}

// What the writer promises to keep of each line: its quote depth and its text without the
// space after the quote marks and without trailing spaces, "-- " at depth 0 as it stands.
std::vector<Paragraph> expectedParagraphs(std::string_view input) {
    const std::string normalized = velmo::unifiedLineBreaks(velmo::lossyUTF8(input));
    std::vector<Paragraph> paragraphs;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = normalized.find('\n', start);
        const std::string_view line =
            std::string_view(normalized).substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t depth = quoteDepth(line);
        std::string_view rest = line.substr(depth);
        if (depth > 0 && rest.starts_with(' ')) rest.remove_prefix(1);
        if (!(depth == 0 && line == "-- ")) {
            while (rest.ends_with(' ')) rest.remove_suffix(1);
        }
        paragraphs.push_back({depth, std::string(rest)});
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return paragraphs;
}

// RFC 3676 section 4.2 and 4.5: a line ending in a space flows into the next one; quote marks
// and one space after them, or the stuffing space of an unquoted line, are not text.
std::vector<Paragraph> readBack(const std::vector<std::string>& lines) {
    std::vector<Paragraph> paragraphs;
    Paragraph current;
    bool continuing = false;
    for (const std::string& line : lines) {
        VELMO_FUZZ_EXPECT(velmo::isValidUTF8(line));
        VELMO_FUZZ_EXPECT(line.find_first_of("\r\n") == std::string::npos);
        const std::size_t depth = quoteDepth(line);
        std::string_view rest = std::string_view(line).substr(depth);
        if (rest.starts_with(' ')) rest.remove_prefix(1);
        if (continuing) {
            VELMO_FUZZ_EXPECT(depth == current.depth);
        } else {
            current = {depth, {}};
        }
        current.text += rest;
        continuing = line.ends_with(' ') && line != "-- ";
        if (!continuing) paragraphs.push_back(std::move(current));
    }
    VELMO_FUZZ_EXPECT(!continuing);
    return paragraphs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The last two bytes also choose the width, so that texts from the tests stay whole.
    int width = 72;
    std::string_view text = velmo::fuzz::text(data, size);
    if (size >= 2) {
        std::int16_t chosen = 0;
        std::memcpy(&chosen, data + size - 2, sizeof chosen);
        width = chosen;
    }
    const std::vector<std::string> lines = velmo::flowedLines(text, width);
    VELMO_FUZZ_EXPECT(readBack(lines) == expectedParagraphs(text));
    return 0;
}
