#include "core/content/flowed_lines.hpp"

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

#include <algorithm>
#include <optional>

namespace velmo {
namespace {

// Quoted pieces carry their depth; an unquoted piece that starts like a quote, a stuffed line or
// an mbox "From " separator is stuffed with one space (RFC 3676 section 4.4).
std::string stuffedLine(std::string_view piece, std::size_t depth) {
    std::string line;
    if (depth > 0) {
        line.assign(depth, '>');
        line += ' ';
    } else if (piece.starts_with(' ') || piece.starts_with('>') || piece.starts_with("From ")) {
        line += ' ';
    }
    line += piece;
    return line;
}

void flowedLine(std::string_view line, int width, std::vector<std::string>& out) {
    std::size_t depth = 0;
    while (depth < line.size() && line[depth] == '>') ++depth;
    std::string_view rest = line.substr(depth);
    if (depth > 0 && rest.starts_with(' ')) rest.remove_prefix(1);

    // The signature separator keeps its trailing space, or readers would not recognise it.
    if (depth == 0 && line == "-- ") {
        out.emplace_back(line);
        return;
    }
    while (rest.ends_with(' ')) rest.remove_suffix(1);
    if (rest.empty()) {
        out.emplace_back(depth, '>');
        return;
    }

    // Quote marks deeper than the width leave no room to wrap into; there the piece grows with the
    // depth, so that the marks repeated on every piece stay within a constant factor of the text
    // and deep quoting costs memory linear in the input, not in depth times length.
    const auto quoteDepth = static_cast<long long>(depth);
    const auto lineWidth = static_cast<long long>(width);
    const auto limit =
        static_cast<std::size_t>(std::max({lineWidth - quoteDepth - 2, 20LL, quoteDepth - lineWidth + 20}));
    const std::vector<std::size_t> at = graphemeBoundaries(rest);
    const std::size_t count = at.size() - 1;
    const auto isSpace = [&](std::size_t i) { return at[i + 1] - at[i] == 1 && rest[at[i]] == ' '; };
    std::size_t start = 0;
    // A piece of exactly "-- " would read as a signature separator, which never flows
    // (RFC 3676 section 4.3): the reader would end the paragraph there.
    const auto canBreakAfter = [&](std::size_t i) {
        return isSpace(i) && rest.substr(at[start], at[i + 1] - at[start]) != "-- ";
    };
    while (count - start > limit) {
        std::optional<std::size_t> breakAt;
        for (std::size_t i = start + limit; i-- > start;) {
            if (canBreakAfter(i)) {
                breakAt = i;
                break;
            }
        }
        // A word longer than the line is kept whole and broken after it instead.
        for (std::size_t i = start + limit; !breakAt && i < count; ++i) {
            if (canBreakAfter(i)) breakAt = i;
        }
        if (!breakAt || *breakAt == count - 1) break;
        out.push_back(stuffedLine(rest.substr(at[start], at[*breakAt + 1] - at[start]), depth));
        start = *breakAt + 1;
    }
    out.push_back(stuffedLine(rest.substr(at[start]), depth));
}

}  // namespace

std::vector<std::string> flowedLines(std::string_view text, int width) noexcept {
    const std::string normalized = unifiedLineBreaks(lossyUTF8(text));

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = normalized.find('\n', start);
        flowedLine(std::string_view(normalized).substr(start, end == std::string::npos ? std::string::npos : end - start),
                   width, lines);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace velmo
