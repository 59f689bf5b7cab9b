#pragma once
// The narrow forms the sanitiser writes attribute values in, and the near-white test of the
// mail's own page colour.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/renderer/renderer_theme.hpp"

namespace velmo::detail {

// The classes of a class attribute that may stay, in their order: of the first 64, those of at
// most 128 bytes that do not begin with the renderer's own "velmo".
[[nodiscard]] std::vector<std::string_view> filterClasses(std::string_view value);
// The words of a value split at every whitespace character, as class lists are read.
[[nodiscard]] std::vector<std::string_view> splitAtWhitespace(std::string_view value,
                                                            std::size_t maxWords = std::string_view::npos);
// An id, name or fragment: trimmed, 1 to 128 bytes, one word, not the renderer's own.
[[nodiscard]] std::optional<std::string_view> filterIdentifier(std::string_view value);
// A language tag's characters: 1 to 35 ASCII letters, digits and hyphens.
[[nodiscard]] bool filterLanguage(std::string_view value);
// A width or height: a number of up to 7 digits and points, in pixels ("600px" is "600") or "%".
[[nodiscard]] std::optional<std::string> filterLength(std::string_view value);
// A count such as colspan: 1 to 4 ASCII digits.
[[nodiscard]] bool isSmallNumber(std::string_view value);

// Opaque, with red, green and blue all at least 0.985 (252 of 255): a page colour the renderer's
// own background replaces.
[[nodiscard]] bool isNearWhite(const RendererColor& color);
// The body's style text without background declarations that are only a near-white colour.
[[nodiscard]] std::string removingWhiteBodyBackgrounds(std::string_view style);

}  // namespace velmo::detail
