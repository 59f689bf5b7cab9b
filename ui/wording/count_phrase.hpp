#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

class Locale;

// A count and an English noun in the singular as one phrase: "1 thread", "0 threads",
// "1,234 threads". Only the number follows the locale; every count but exactly 1 adds "s".
// Any thread may call it.
[[nodiscard]] std::string countPhrase(std::int64_t count, std::string_view noun, const Locale& locale);
// A whole number as the locale writes it, grouping separators included: "4,000" in en_US.
[[nodiscard]] std::string wholeNumber(std::int64_t count, const Locale& locale);

}  // namespace velmo
