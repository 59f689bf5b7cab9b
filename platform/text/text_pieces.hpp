#pragma once
#include <string_view>
#include <vector>

namespace velmo {

// The text cut at every separator, empty pieces kept: n separators give n + 1 pieces.
inline std::vector<std::string_view> textPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

}  // namespace velmo
