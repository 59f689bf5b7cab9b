#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// User-perceived characters of UTF-8 text: extended grapheme clusters (Unicode UAX #29), found
// with ICU's character break rules. An ill-formed sequence reads as the U+FFFD it stands for.
// Where the break rules cannot be had (or the text passes 2 GiB), code points stand in.

[[nodiscard]] std::size_t graphemeCount(std::string_view text) noexcept;

// Bytes taken by the first `count` characters; the whole text when it has no more than that.
[[nodiscard]] std::size_t graphemePrefixLength(std::string_view text, std::size_t count) noexcept;

// Byte offsets where characters begin, followed by the text's size: {0} for empty text.
[[nodiscard]] std::vector<std::size_t> graphemeBoundaries(std::string_view text);

// The text without its last character, as BackSpace leaves a typed text; empty stays empty.
[[nodiscard]] std::string_view withoutLastCharacter(std::string_view text);

// What one character (the bytes between two boundaries) is, judged by its first code point, the
// base its marks attach to. White space: the Unicode White_Space property, line breaks included.
// Letter or number: general category L or N, the letters and digits of every script.
[[nodiscard]] bool isWhitespaceCharacter(std::string_view character) noexcept;
[[nodiscard]] bool isLetterOrNumberCharacter(std::string_view character) noexcept;
// Letter: general category L alone, so digits end a word.
[[nodiscard]] bool isLetterCharacter(std::string_view character) noexcept;
// Punctuation: general category P (dashes, brackets, quotes, commas, full stops and the like).
[[nodiscard]] bool isPunctuationCharacter(std::string_view character) noexcept;

// The text cut at every white-space character (as above) and its pieces joined by one space: runs
// become one space, and none is left at either end.
[[nodiscard]] std::string singleSpaced(std::string_view text);
// As singleSpaced, with every control character (C0, DEL and C1) cut at too: a text that reads on
// one line and draws no control picture, as a snippet of mail does.
[[nodiscard]] std::string singleLine(std::string_view text);
// As singleSpaced, with `separator` between the pieces.
[[nodiscard]] std::string joinedWords(std::string_view text, std::string_view separator);

// True when no character of the text is other than white space (as above): empty text too.
[[nodiscard]] bool isBlankText(std::string_view text) noexcept;

}  // namespace velmo
