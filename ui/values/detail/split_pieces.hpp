#pragma once
#include <optional>
#include <string_view>

namespace velmo::detail {

// The first and the last piece of `text` split at every `separator`, empty pieces dropped; none
// when every piece is empty.
[[nodiscard]] std::optional<std::string_view> firstPiece(std::string_view text, char separator) noexcept;
[[nodiscard]] std::optional<std::string_view> lastPiece(std::string_view text, char separator) noexcept;

}  // namespace velmo::detail
