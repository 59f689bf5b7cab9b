#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "ui/renderer/renderer_theme.hpp"

namespace velmo {

// One colour of the CSS named-colour table: its lower-case name and six hexadecimal digits.
struct NamedCSSColor {
    std::string_view name;
    std::string_view hex;
};

// The 148 named colours of CSS Color 4, sorted by name; "transparent" and "currentcolor" are not
// colours a mail can be adapted from, so they are not here.
[[nodiscard]] std::span<const NamedCSSColor> namedCSSColors() noexcept;
// The six hexadecimal digits of a lower-case colour name, or nothing.
[[nodiscard]] std::optional<std::string_view> namedCSSColorHex(std::string_view lowercasedName) noexcept;

// A CSS colour value: a hexadecimal colour, a name, or an rgb(a) or hsl(a) function. Nothing when
// the text is no colour this reader understands.
[[nodiscard]] std::optional<RendererColor> parseCSSColor(std::string_view text);
// A legacy color or bgcolor attribute: a name, or 3 or 6 hexadecimal digits with an optional "#";
// never with an alpha.
[[nodiscard]] std::optional<RendererColor> parseColorAttribute(std::string_view text);

}  // namespace velmo
