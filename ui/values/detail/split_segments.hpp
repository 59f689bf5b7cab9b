#pragma once
#include <optional>
#include <string_view>

namespace velmo::detail {

// The first and the last segment of `text` split at every `separator`, empty segments dropped;
// none when every segment is empty.
[[nodiscard]] std::optional<std::string_view> firstSegment(std::string_view text, char separator) noexcept;
[[nodiscard]] std::optional<std::string_view> lastSegment(std::string_view text, char separator) noexcept;

}  // namespace velmo::detail
