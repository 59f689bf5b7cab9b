#pragma once
// Media types (RFC 2045 section 5.1) and header field names (RFC 5322 section 2.2) are US-ASCII,
// so ASCII case is all they need; other bytes are left as they came.
#include <algorithm>
#include <string>
#include <string_view>

namespace velmo::detail {

inline char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace velmo::detail
