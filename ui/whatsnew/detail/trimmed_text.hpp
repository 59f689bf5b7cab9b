#pragma once
#include <span>
#include <string_view>

namespace velmo::detail {

// The text without any of these at either end: the single bytes of `narrow` and the UTF-8
// sequences of `wide`.
[[nodiscard]] inline std::string_view trimmedOf(std::string_view text, std::string_view narrow,
                                                std::span<const std::string_view> wide) noexcept {
    bool trimmed = true;
    while (trimmed && !text.empty()) {
        trimmed = false;
        if (narrow.find(text.front()) != std::string_view::npos) {
            text.remove_prefix(1);
            trimmed = true;
        }
        if (!text.empty() && narrow.find(text.back()) != std::string_view::npos) {
            text.remove_suffix(1);
            trimmed = true;
        }
        for (const auto blank : wide) {
            if (text.starts_with(blank)) {
                text.remove_prefix(blank.size());
                trimmed = true;
            }
            if (text.ends_with(blank)) {
                text.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// The Unicode space separators beyond the ASCII blank, in UTF-8.
inline constexpr std::string_view kWideSpaces[] = {
    "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
    "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};

}  // namespace velmo::detail
