#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace velmo {

// The text cut at every separator, empty fields kept: n separators give n + 1 fields.
inline std::vector<std::string_view> splitText(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

// The first field of `text` cut at `separator` that holds anything, so that leading separators
// (a name's spaces, an address's dots) are skipped; none when no field holds anything.
[[nodiscard]] inline std::optional<std::string_view> firstNonEmptyField(std::string_view text, char separator) noexcept {
    const std::size_t start = text.find_first_not_of(separator);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t end = text.find(separator, start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The last field of `text` cut at `separator` that holds anything, trailing separators skipped;
// none when no field holds anything.
[[nodiscard]] inline std::optional<std::string_view> lastNonEmptyField(std::string_view text, char separator) noexcept {
    const std::size_t last = text.find_last_not_of(separator);
    if (last == std::string_view::npos) return std::nullopt;
    const std::size_t before = text.rfind(separator, last);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    return text.substr(start, last + 1 - start);
}

}  // namespace velmo
