#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Text reaches us (in mail, in URLs) as bytes that merely claim to be UTF-8; these helpers read
// it code point by code point without ever failing on a bad sequence.

bool isValidUTF8(std::string_view bytes) noexcept;

// Each ill-formed sequence becomes one U+FFFD per maximal subpart (Unicode section 3.9, the
// practice every browser follows); valid input comes back unchanged.
std::string lossyUTF8(std::string_view bytes);

// Appends the UTF-8 bytes of a Unicode scalar value: at most U+10FFFF and not a surrogate, which
// callers check, since what a reference to one should become is theirs to say.
void appendUTF8(std::string& out, std::uint32_t scalar);

// The text's length in UTF-16 code units, where interface texts count their offsets; an ill-formed
// sequence counts as the one U+FFFD per maximal subpart that lossyUTF8 makes of it.
std::size_t utf16Length(std::string_view bytes) noexcept;

// "Whitespace and line breaks": the space separators (Zs), tab, U+000A to U+000D, U+0085 and the
// line and paragraph separators U+2028 and U+2029, every White_Space character of Unicode.
std::string_view trimWhitespaceAndNewlines(std::string_view text) noexcept;
// The words of a text: the runs between its whitespace and line breaks (as above), none empty.
[[nodiscard]] std::vector<std::string_view> whitespaceSeparatedWords(std::string_view text);
// "Spaces and tabs": the space separators (Zs) and tab, so line breaks survive.
std::string_view trimSpacesAndTabs(std::string_view text) noexcept;

// "\r\n" and every lone "\r" become "\n", the one line break the text rules split at.
std::string unifiedLineBreaks(std::string_view text);

// Full Unicode lower-casing in the root locale, as header names and values compare.
std::string lowercased(std::string_view text);
// Full Unicode upper-casing in the root locale, as key hints show a typed character.
std::string uppercased(std::string_view text);

// Only the letters A to Z become a to z; every other byte, non-ASCII capitals included, stays.
// SQLite's built-in lower() folds exactly these, so text lowered here compares as SQL's does.
std::string asciiLowercased(std::string_view text);

}  // namespace velmo
