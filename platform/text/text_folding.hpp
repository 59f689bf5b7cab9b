#pragma once
#include <string>
#include <string_view>

namespace velmo {

// The form in which texts are compared without regard to letter case, diacritics and character
// width, the same in every locale: two texts match so when their folded forms are equal, and one
// begins with the other so when its folded form begins with the other's. Full-width and
// half-width forms become their ordinary characters, marks (Mn) are dropped after canonical
// decomposition, letters are case-folded (Unicode default folding) and the result is composed
// again (NFC). An ill-formed sequence reads as U+FFFD.
[[nodiscard]] std::string folded(std::string_view text);

// Canonical composition (NFC), letter case and marks kept: texts that Unicode calls canonically
// equivalent ("é" as one code point, or "e" and a combining accent) come out byte for byte equal.
// An ill-formed sequence reads as U+FFFD.
[[nodiscard]] std::string composed(std::string_view text);

}  // namespace velmo
