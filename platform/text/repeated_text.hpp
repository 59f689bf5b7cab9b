#pragma once
#include <string>
#include <string_view>

namespace velmo {

// `text` written `count` times over (none for a count below one); long inputs in tests are built this way.
inline std::string repeatedText(std::string_view text, int count) {
    std::string out;
    if (count > 0) out.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

}  // namespace velmo
