#pragma once
#include <string_view>
#include <vector>

#include "ui/renderer/html_token.hpp"

namespace velmo {

// Whether a mail brings its own dark design, read from where HTML can declare one: the
// colour-scheme meta element, style elements' media conditions and text, and style attributes.
enum class MailColorScheme { lightOnly, ownDark };

namespace MailColorSchemeRule {

[[nodiscard]] MailColorScheme detect(const std::vector<HTMLToken>& tokens);
[[nodiscard]] MailColorScheme detect(std::string_view html);
// "light-dark(" anywhere, or a color-scheme property or prefers-color-scheme condition whose value
// holds "dark" within 64 bytes of its name. Linear in the text.
[[nodiscard]] bool declaresDark(std::string_view css);

}  // namespace MailColorSchemeRule

}  // namespace velmo
