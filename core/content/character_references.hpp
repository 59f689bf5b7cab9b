#pragma once
// Character references as mail uses them: the numeric forms and a fixed table of 106 named ones
// (case-sensitive), plus the legacy forms without ";" of amp, lt, gt, quot, nbsp, copy and reg.
// Anything else, `&notin;` or `&LT;` included, passes through literally.
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// `text` with its references replaced. `inAttribute` applies the attribute rule: a legacy name
// followed by a letter, digit or "=" stays as written, so "?a=1&copy=2" in a link survives.
// Text without "&" comes back unchanged after one scan. Expects valid UTF-8 and keeps it so.
[[nodiscard]] std::string decodeCharacterReferences(std::string_view text, bool inAttribute);

// The character (UTF-8) of the reference `&name;` in the table above, for readers with rules of
// their own around it; none for a name outside the table.
[[nodiscard]] std::optional<std::string_view> namedCharacterReference(std::string_view name) noexcept;

}  // namespace velmo
