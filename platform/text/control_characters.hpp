#pragma once
#include <string_view>

namespace velmo {

// Whether typed text holds a character that prints nothing: a control character (Unicode general
// category Cc) or a format character (Cf) other than the two joiners, which emoji and some scripts
// need. Keys that type such text (Tab, Return, Escape as text) must not reach a query or a field;
// keys that type no text at all (arrows, function keys) give empty text and are dropped by the
// caller for that reason alone. Ill-formed UTF-8 counts as a control character.
[[nodiscard]] bool hasControlCharacters(std::string_view text) noexcept;

}  // namespace velmo
