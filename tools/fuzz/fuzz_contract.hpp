#pragma once
// What every fuzz target checks besides "no crash": a broken contract stops the run the way a
// sanitizer finding does, with the failed condition printed above libFuzzer's report.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/text/utf8_text.hpp"

#define VELMO_FUZZ_EXPECT(condition)                                                                    \
    do {                                                                                                \
        if (!(condition)) {                                                                             \
            std::fprintf(stderr, "%s:%d: broken contract: %s\n", __FILE__, __LINE__, #condition);       \
            std::abort();                                                                               \
        }                                                                                               \
    } while (false)

namespace velmo::fuzz {

inline std::string_view text(const unsigned char* data, std::size_t size) noexcept {
    return {reinterpret_cast<const char*>(data), size};
}

// The input up to its first line feed and the rest after it, for targets that take two texts.
inline std::pair<std::string_view, std::string_view> firstLineAndRest(std::string_view input) noexcept {
    const std::size_t end = input.find('\n');
    if (end == std::string_view::npos) return {input, {}};
    return {input.substr(0, end), input.substr(end + 1)};
}

}  // namespace velmo::fuzz
