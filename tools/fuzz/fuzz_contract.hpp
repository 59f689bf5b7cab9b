#pragma once
// What every fuzz target checks besides "no crash": a broken contract stops the run the way a
// sanitizer finding does, with the failed condition printed above libFuzzer's report.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/text/utf8_text.hpp"
#include "platform/url/url.hpp"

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

// Names that the parsers lower-case are ASCII-lower-cased at least.
inline bool hasUpperCaseASCII(std::string_view text) noexcept {
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z') return true;
    }
    return false;
}

// Whether a view handed back lies inside the text it was cut from.
inline bool isWithin(std::string_view part, std::string_view whole) noexcept {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

// A Url always holds printable ASCII text that parses back to itself.
inline void expectWholeUrl(const Url& url) {
    const auto reparsed = Url::parse(url.text());
    VELMO_FUZZ_EXPECT(reparsed && *reparsed == url);
    for (const char c : url.text()) VELMO_FUZZ_EXPECT(c > ' ' && c < 0x7F);
}

}  // namespace velmo::fuzz
