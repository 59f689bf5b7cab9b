#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The lines of a "format=flowed" text part (RFC 3676), without line terminators: a trailing
// space marks a soft break, leading ">" marks the quote depth, and lines that a reader could
// mistake for quotes or "From " separators are space-stuffed. `width` counts user-perceived
// characters; words longer than a line are never split. Quoting deeper than the width makes
// longer pieces rather than more lines, so the marks never outweigh the text.
std::vector<std::string> flowedLines(std::string_view text, int width) noexcept;

}  // namespace velmo
