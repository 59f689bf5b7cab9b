#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// Readable text of an HTML body: markup, scripts and styles dropped, block structure turned into
// line breaks, character references decoded, whitespace collapsed. Lines end in "\n", with no
// blank lines at either end and never two in a row.
std::string plainText(std::string_view html) noexcept;

// The text of `html` read again, when `storedText` is what an earlier reading of it made that
// left some named references as written (a reader that knew fewer names); none when the text
// reads the same now, or was not read from this HTML (a message's own plain-text part).
std::optional<std::string> plainTextReadAgain(std::string_view html, std::string_view storedText);

// The white-space rule of that text, for other readers of markup: within each line ("\n"
// separated) the words between runs of spaces, tabs and no-break spaces are joined by one space;
// runs of blank lines become one, and blank lines at either end go.
std::string tidyPlainText(std::string_view text);

// The text as HTML character data or a quoted attribute value: "&", "<", ">", '"' and "'" become
// character references, so no text can open markup.
std::string htmlEscaped(std::string_view text);

}  // namespace velmo
