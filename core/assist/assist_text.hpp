#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// Whether a text carries anything for the writing help: at least one character that is not white
// space or a line break. Texts are otherwise taken as they stand, never trimmed.
[[nodiscard]] bool holdsText(std::string_view text) noexcept;
// The same of an optional text: present and holding text.
[[nodiscard]] bool presentWithText(const std::optional<std::string>& text) noexcept;

}  // namespace velmo
