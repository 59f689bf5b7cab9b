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

}  // namespace velmo
