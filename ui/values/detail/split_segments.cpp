/*
 * Finds the outer non-empty segments by searching inwards from one end, so nothing is allocated;
 * the results are views into the caller's text and live no longer than it.
 */
#include "ui/values/detail/split_segments.hpp"

namespace velmo::detail {

std::optional<std::string_view> firstSegment(std::string_view text, char separator) noexcept {
    const std::size_t start = text.find_first_not_of(separator);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t end = text.find(separator, start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::optional<std::string_view> lastSegment(std::string_view text, char separator) noexcept {
    const std::size_t last = text.find_last_not_of(separator);
    if (last == std::string_view::npos) return std::nullopt;
    // In "a//b/" split at '/', last is 3 and before is 2, so one character from 3 on, "b", is
    // returned.
    const std::size_t before = text.rfind(separator, last);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    return text.substr(start, last + 1 - start);
}

}  // namespace velmo::detail
